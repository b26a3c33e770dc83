#include "Format_BPX.h"

#include "BpxBmpRows.h"
#include "BpxHeader.h"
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

void setImageFields(TBMPHeader& header, const BpxBmpRows& rows) {
    header.File.fileSize = BMP_PIXELS_OFFSET_8BIT + rows.ImageBytes();
    header.Info.width = static_cast<std::int32_t>(rows.picture.width);
    header.Info.height = static_cast<std::int32_t>(rows.picture.height);
    header.Info.sizeImage = rows.ImageBytes();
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
    const BpxHeaderCheck check = ReadBpxHeader(file);
    if (!check)
        return false;
    const BpxBmpRows rows(check.header);
    TBMPHeader header;
    {
        std::lock_guard<std::mutex> lock(headerMutex);
        setImageFields(BMPHeader, rows);
        header = BMPHeader;
    }

    Stream.SetPosition(0);
    Stream.Reserve(header.File.fileSize);
    WriteHeaders(Stream, header.File, header.Info);
    Stream.WriteBuffer(Palette.data(), sizeof(TPalette));
    // In the BMP's order, the bottom row first.
    for (std::uint32_t k = 0; k < rows.picture.height; ++k) {
        file.SetPosition(rows.SourceOffset(k));
        Stream.CopyFrom(file, rows.picture.width);
        Stream.WriteZeros(rows.padding);
    }
    Stream.SetPosition(0);
    return true;
}

TBMPHeader BMPHeaderFor(const BpxHeader& image) {
    std::lock_guard<std::mutex> lock(headerMutex);
    TBMPHeader header = BMPHeader;
    setImageFields(header, BpxBmpRows(image));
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
