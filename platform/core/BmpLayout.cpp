#include "BmpLayout.h"

#include "Stream.h"

#include <algorithm>

namespace {

// A cursor over a byte array that puts and takes little-endian fields.
template <std::size_t N> class LittleEndianBytes {
public:
    explicit LittleEndianBytes(std::array<std::uint8_t, N>& bytes) : bytes_(bytes) {}
    void put(std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    std::uint32_t take(int width) {
        std::uint32_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= std::uint32_t(bytes_[at_++]) << (8 * i);
        return value;
    }

private:
    std::array<std::uint8_t, N>& bytes_;
    std::size_t at_ = 0;
};

} // namespace

std::array<std::uint8_t, BMP_FILEHDR_SIZE> EncodeFileHeader(const BitmapFileHeader& h) {
    std::array<std::uint8_t, BMP_FILEHDR_SIZE> bytes{};
    LittleEndianBytes out(bytes);
    out.put(h.signature[0], 1);
    out.put(h.signature[1], 1);
    out.put(h.fileSize, 4);
    out.put(h.reserved1, 2);
    out.put(h.reserved2, 2);
    out.put(h.pixelOffset, 4);
    return bytes;
}

std::array<std::uint8_t, BMP_INFOHDR_SIZE> EncodeInfoHeader(const BitmapInfoHeader& h) {
    std::array<std::uint8_t, BMP_INFOHDR_SIZE> bytes{};
    LittleEndianBytes out(bytes);
    out.put(h.size, 4);
    out.put(static_cast<std::uint32_t>(h.width), 4);
    out.put(static_cast<std::uint32_t>(h.height), 4);
    out.put(h.planes, 2);
    out.put(h.bitCount, 2);
    out.put(h.compression, 4);
    out.put(h.sizeImage, 4);
    out.put(static_cast<std::uint32_t>(h.xPelsPerMeter), 4);
    out.put(static_cast<std::uint32_t>(h.yPelsPerMeter), 4);
    out.put(h.clrUsed, 4);
    out.put(h.clrImportant, 4);
    return bytes;
}

BitmapFileHeader DecodeFileHeader(const std::array<std::uint8_t, BMP_FILEHDR_SIZE>& bytes) {
    auto copy = bytes;
    LittleEndianBytes in(copy);
    BitmapFileHeader h;
    h.signature[0] = static_cast<std::uint8_t>(in.take(1));
    h.signature[1] = static_cast<std::uint8_t>(in.take(1));
    h.fileSize = in.take(4);
    h.reserved1 = static_cast<std::uint16_t>(in.take(2));
    h.reserved2 = static_cast<std::uint16_t>(in.take(2));
    h.pixelOffset = in.take(4);
    return h;
}

BitmapInfoHeader DecodeInfoHeader(const std::array<std::uint8_t, BMP_INFOHDR_SIZE>& bytes) {
    auto copy = bytes;
    LittleEndianBytes in(copy);
    BitmapInfoHeader h;
    h.size = in.take(4);
    h.width = static_cast<std::int32_t>(in.take(4));
    h.height = static_cast<std::int32_t>(in.take(4));
    h.planes = static_cast<std::uint16_t>(in.take(2));
    h.bitCount = static_cast<std::uint16_t>(in.take(2));
    h.compression = in.take(4);
    h.sizeImage = in.take(4);
    h.xPelsPerMeter = static_cast<std::int32_t>(in.take(4));
    h.yPelsPerMeter = static_cast<std::int32_t>(in.take(4));
    h.clrUsed = in.take(4);
    h.clrImportant = in.take(4);
    return h;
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
    std::size_t count = std::min<std::size_t>(bytes.size() / 4, table.size());
    for (std::size_t i = 0; i < count; ++i)
        table[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
    return table;
}

void WriteHeaders(TStream& stream, const BitmapFileHeader& file, const BitmapInfoHeader& info) {
    auto fileBytes = EncodeFileHeader(file);
    auto infoBytes = EncodeInfoHeader(info);
    stream.WriteBuffer(fileBytes.data(), fileBytes.size());
    stream.WriteBuffer(infoBytes.data(), infoBytes.size());
}
