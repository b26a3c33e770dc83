/*
 * Translates BMP headers and colour tables between structs and the bytes of the file. Small
 * cursors step through a byte array, so the order of the put and take calls is itself the file
 * layout. Decoding copes with every known kind of information header by padding it with zeros to
 * the largest size and letting the size field decide which fields are read. WriteHeaders joins the
 * two encoders and sends their bytes to a stream.
 */
#include "BmpLayout.h"

#include "LittleEndian.h"
#include "Stream.h"

#include <algorithm>
#include <utility>

namespace {

// Cursors over a byte array that put or take little-endian fields in turn.
class FieldWriter {
public:
    explicit FieldWriter(std::uint8_t* bytes) : at_(bytes) {}
    void put8(std::uint8_t value) { *at_++ = value; }
    void put16(std::uint16_t value) { WriteU16LE(advance(2), value); }
    void put32(std::uint32_t value) { WriteU32LE(advance(4), value); }
    void putSigned32(std::int32_t value) { WriteI32LE(advance(4), value); }

private:
    // Returns the old position and moves past the field in one step. Nothing checks the end of the
    // array, so the widths put must add up to no more than its size.
    std::uint8_t* advance(int width) { return std::exchange(at_, at_ + width); }
    std::uint8_t* at_;
};

class FieldReader {
public:
    explicit FieldReader(const std::uint8_t* bytes) : at_(bytes) {}
    std::uint8_t take8() { return *at_++; }
    std::uint16_t take16() { return ReadU16LE(advance(2)); }
    std::uint32_t take32() { return ReadU32LE(advance(4)); }
    std::int32_t takeSigned32() { return ReadI32LE(advance(4)); }

private:
    const std::uint8_t* advance(int width) { return std::exchange(at_, at_ + width); }
    const std::uint8_t* at_;
};

} // namespace

std::array<std::uint8_t, BMP_FILEHDR_SIZE> EncodeFileHeader(const BitmapFileHeader& h) {
    std::array<std::uint8_t, BMP_FILEHDR_SIZE> bytes{};
    // The fields fill the array exactly: 1 + 1 + 4 + 2 + 2 + 4 = 14 bytes. Adding or reordering a
    // call shifts every field after it.
    FieldWriter out(bytes.data());
    out.put8(h.signature[0]);
    out.put8(h.signature[1]);
    out.put32(h.fileSize);
    out.put16(h.reserved1);
    out.put16(h.reserved2);
    out.put32(h.pixelOffset);
    return bytes;
}

std::array<std::uint8_t, BMP_INFOHDR_SIZE> EncodeInfoHeader(const BitmapInfoHeader& h) {
    std::array<std::uint8_t, BMP_INFOHDR_SIZE> bytes{};
    FieldWriter out(bytes.data());
    out.put32(h.size);
    out.putSigned32(h.width);
    out.putSigned32(h.height);
    out.put16(h.planes);
    out.put16(h.bitCount);
    out.put32(h.compression);
    out.put32(h.sizeImage);
    out.putSigned32(h.xPelsPerMeter);
    out.putSigned32(h.yPelsPerMeter);
    out.put32(h.clrUsed);
    out.put32(h.clrImportant);
    return bytes;
}

// The signature is only copied out here; comparing it with BMP_SIGNATURE is left to the caller.
BitmapFileHeader DecodeFileHeader(const std::array<std::uint8_t, BMP_FILEHDR_SIZE>& bytes) {
    FieldReader in(bytes.data());
    BitmapFileHeader h;
    h.signature[0] = in.take8();
    h.signature[1] = in.take8();
    h.fileSize = in.take32();
    h.reserved1 = in.take16();
    h.reserved2 = in.take16();
    h.pixelOffset = in.take32();
    return h;
}

bool IsKnownInfoHeaderSize(std::uint32_t size) {
    switch (size) {
    case BMP_COREHDR_SIZE:
    case BMP_INFOHDR_SIZE:
    case BMP_MASKEDHDR_SIZE:
    case BMP_ALPHAHDR_SIZE:
    case BMP_V4HDR_SIZE:
    case BMP_V5HDR_SIZE:
        return true;
    default:
        return false;
    }
}

BmpInfoFields DecodeInfoHeader(std::span<const std::uint8_t> bytes) {
    // At most 56 bytes are taken below, so the reads stay inside this array however short the
    // input is.
    std::array<std::uint8_t, BMP_LARGEST_INFOHDR_SIZE> whole{}; // fields past `bytes` read 0
    std::copy_n(bytes.begin(), std::min(bytes.size(), whole.size()), whole.begin());
    FieldReader in(whole.data());
    BmpInfoFields f;
    BitmapInfoHeader& h = f.info;
    h.size = in.take32();
    bool core = h.size == BMP_COREHDR_SIZE; // 16-bit sizes, and no more fields
    // Only the chosen branch runs, so the cursor moves 2 or 4 bytes. A core width of 65535 stays
    // positive because it is widened from an unsigned value.
    h.width = core ? in.take16() : in.takeSigned32();
    h.height = core ? in.take16() : in.takeSigned32();
    h.planes = in.take16();
    h.bitCount = in.take16();
    if (core)
        return f; // uncompressed, all 2^bitCount colours
    h.compression = in.take32();
    h.sizeImage = in.take32();
    h.xPelsPerMeter = in.takeSigned32();
    h.yPelsPerMeter = in.takeSigned32();
    h.clrUsed = in.take32();
    h.clrImportant = in.take32();
    // The calls inside braces run left to right, which gives red, green, blue. The masks follow
    // the 40 common bytes: three end at byte 52, the alpha mask at 56.
    if (h.size >= BMP_MASKEDHDR_SIZE)
        f.masks = {in.take32(), in.take32(), in.take32(), 0};
    if (h.size >= BMP_ALPHAHDR_SIZE)
        f.masks[3] = in.take32();
    return f;
}

std::uint32_t BmpColourCount(const BitmapInfoHeader& info) {
    // For 8 bits, a clrUsed of 16 gives 16, while 0 or 300 gives 256. bitCount must be below 32
    // for the shift to be defined.
    std::uint32_t all = 1u << info.bitCount;
    return info.clrUsed != 0 && info.clrUsed < all ? info.clrUsed : all;
}

RgbQuad DecodeColourEntry(const std::uint8_t* bytes, std::uint32_t entryBytes) {
    // A 3-byte entry has no fourth byte: bytes[3] would belong to the next entry or lie past the
    // table's end.
    return {bytes[0], bytes[1], bytes[2], entryBytes == 4 ? bytes[3] : std::uint8_t(0)};
}

std::array<std::uint8_t, BMP_COLOUR_TABLE_8BIT> EncodeColourTable(const BmpColourTable& table) {
    std::array<std::uint8_t, BMP_COLOUR_TABLE_8BIT> bytes{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const RgbQuad& c = table[i];
        bytes[4 * i] = c.Blue;
        bytes[4 * i + 1] = c.Green;
        bytes[4 * i + 2] = c.Red;
        bytes[4 * i + 3] = c.Reserved;
    }
    return bytes;
}

BmpColourTable DecodeColourTable(std::span<const std::uint8_t> bytes) {
    BmpColourTable table{};
    // A trailing partial entry is dropped, so 10 bytes give 2 entries; the upper limit keeps
    // longer input from overrunning the table.
    std::size_t count = std::min<std::size_t>(bytes.size() / 4, table.size());
    for (std::size_t i = 0; i < count; ++i)
        table[i] = DecodeColourEntry(&bytes[4 * i], 4);
    return table;
}

void WriteHeaders(TStream& stream, const BitmapFileHeader& file, const BitmapInfoHeader& info) {
    auto fileBytes = EncodeFileHeader(file);
    auto infoBytes = EncodeInfoHeader(info);
    stream.WriteBuffer(fileBytes.data(), fileBytes.size());
    stream.WriteBuffer(infoBytes.data(), infoBytes.size());
}
