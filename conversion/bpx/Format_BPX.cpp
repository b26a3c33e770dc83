#include "Format_BPX.h"

#include "FileStream.h"
#include "FileSystem.h"
#include "PaletteFormats.h"
#include "Stream.h"

#include <algorithm>
#include <mutex>
#include <vector>

TPalette Palette{};
TBMPHeader BMPHeader{};

namespace {

// Conversions may run on several threads at once (bpxconv -j): each sets the
// template's per-image fields and takes its own copy under this lock.
std::mutex headerMutex;

struct BpxSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads the 4-byte header; false when the file cannot be a BPX image
// (shorter than its header, or a size other than 4 + width × height).
bool readBpxSize(TFileStream& file, BpxSize& size) {
    std::uint64_t fileSize = file.Size();
    std::uint8_t header[4];
    if (fileSize < sizeof header || file.Read(header, sizeof header) != sizeof header)
        return false;
    size.width = header[0] | (header[1] << 8);
    size.height = header[2] | (header[3] << 8);
    return fileSize == 4 + std::uint64_t(size.width) * size.height;
}

void setImageFields(TBMPHeader& header, const BpxSize& size) {
    std::uint32_t rowBytes = (size.width + 3) & ~3u;
    std::uint32_t imageBytes = rowBytes * size.height; // at most 65536 × 65535: fits
    header.File.fileSize = BMP_PIXELS_OFFSET_8BIT + imageBytes;
    header.Info.width = static_cast<std::int32_t>(size.width);
    header.Info.height = static_cast<std::int32_t>(size.height);
    header.Info.sizeImage = imageBytes;
}

// Appends what follows in the file until its end or until `bytes` holds
// `limit` bytes.
void readOnUpTo(TFileStream& file, std::vector<std::uint8_t>& bytes, std::size_t limit) {
    std::size_t held = bytes.size();
    while (held < limit) {
        bytes.resize(std::min(limit, held + 4096));
        std::size_t got = file.Read(bytes.data() + held, bytes.size() - held);
        held += got;
        if (got == 0)
            break;
    }
    bytes.resize(held);
}

} // namespace

bool LoadPalette(const std::string& FileName, bool Reverse, TPalette& Dest) {
    if (!FileExists(FileName))
        return false;
    TFileStream file(FileName, TFileStream::Mode::OpenRead);
    std::vector<std::uint8_t> bytes(PalFileSize);
    // A file that ends early is not an error: what it holds is used.
    const std::size_t held = file.Read(bytes.data(), bytes.size());
    bytes.resize(held);
    if (BeginsLikeSignedPalette(bytes)) {
        readOnUpTo(file, bytes, MaxSignedPaletteBytes + 1);
        if (std::optional<PaletteColours> colours = ParseSignedPalette(bytes)) {
            PutColours(*colours, Reverse, Dest);
            return true;
        }
    }
    PutRawTriples(std::span(bytes).first(held), Reverse, Dest);
    return true;
}

bool BPXToBMP(const std::string& FileName, TStream& Stream) {
    TFileStream file(FileName, TFileStream::Mode::OpenRead);
    BpxSize size;
    if (!readBpxSize(file, size))
        return false;
    TBMPHeader header;
    {
        std::lock_guard<std::mutex> lock(headerMutex);
        setImageFields(BMPHeader, size);
        header = BMPHeader;
    }

    const std::uint32_t padding = (4 - size.width % 4) % 4;
    Stream.SetPosition(0);
    Stream.Reserve(header.File.fileSize);
    WriteHeaders(Stream, header.File, header.Info);
    Stream.WriteBuffer(Palette.data(), sizeof(TPalette));
    // The BMP stores the bottom row first: read the file's rows from its end.
    for (std::uint32_t k = 1; k <= size.height; ++k) {
        file.SetPosition(4 + std::uint64_t(size.height - k) * size.width);
        Stream.CopyFrom(file, size.width);
        Stream.WriteZeros(padding);
    }
    Stream.SetPosition(0);
    return true;
}

TBMPHeader BMPHeaderFor(std::uint32_t width, std::uint32_t height) {
    std::lock_guard<std::mutex> lock(headerMutex);
    TBMPHeader header = BMPHeader;
    setImageFields(header, {width, height});
    return header;
}

namespace Format_BPX {

namespace {

void fillHeaderTemplate() {
    BMPHeader = TBMPHeader{};
    BMPHeader.File.signature = {'B', 'M'};
    BMPHeader.File.pixelOffset = BMP_PIXELS_OFFSET_8BIT;
    BMPHeader.Info.size = BMP_INFOHDR_SIZE;
    BMPHeader.Info.planes = 1;
    BMPHeader.Info.bitCount = 8;
    BMPHeader.Info.compression = 0;
    BMPHeader.Info.sizeImage = 0;
}

} // namespace

bool Initialization() {
    Palette = TPalette{};
    bool found = false;
    try {
        found = LoadPalette(FindPathIgnoringCase("", DefaultPaletteName), true, Palette);
    } catch (...) {
        // The caller may report the error and go on: conversions still need
        // a complete header template.
        fillHeaderTemplate();
        throw;
    }
    fillHeaderTemplate();
    return found;
}

void Finalization() {}

} // namespace Format_BPX
