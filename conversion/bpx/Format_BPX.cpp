#include "Format_BPX.h"

#include "BpxBmpRows.h"
#include "BpxHeader.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "MemoryStream.h"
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

// The pixel rows straight into their places in `pixels`, which the caller
// filled with zeros: a block of rows is one read, scattered to the rows in
// the BMP's order, and the padding stays as it is. A block that the file
// holds as a hole (a sparse file) is not read at all: its pixels are zero
// already, and memory never written costs nothing until it is looked at.
void readRowsInPlace(TFileStream& file, const BpxBmpRows& rows, std::uint8_t* pixels) {
    const std::uint32_t height = rows.picture.height;
    const std::size_t width = rows.picture.width;
    const std::uint32_t perBlock = rows.RowsPerBlock();
    std::vector<iovec> pieces(perBlock);
    for (std::uint32_t k = 0; k < height;) {
        const std::uint32_t count = std::min(perBlock, height - k);
        const std::uint64_t offset = rows.SourceOffset(k + count - 1);
        if (!file.HoleSpans(offset, std::uint64_t(count) * width)) {
            // The block's top row first, as the file holds them.
            for (std::uint32_t i = 0; i < count; ++i)
                pieces[i] = {pixels + std::uint64_t(k + count - 1 - i) * rows.stride, width};
            file.SetPosition(offset);
            file.ReadScatter(pieces.data(), static_cast<int>(count));
        }
        k += count;
    }
}

// Row by row into any stream, each row followed by its padding.
void copyRows(TFileStream& file, const BpxBmpRows& rows, TStream& stream) {
    // In the BMP's order, the bottom row first.
    for (std::uint32_t k = 0; k < rows.picture.height; ++k) {
        file.SetPosition(rows.SourceOffset(k));
        stream.CopyFrom(file, rows.picture.width);
        stream.WriteZeros(rows.padding);
    }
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

    // An empty memory stream (the viewer's) takes the whole image at once,
    // zero bytes that the rows are read into; any other stream is written on.
    auto* memory = dynamic_cast<TMemoryStream*>(&Stream);
    const bool inPlace = memory != nullptr && memory->Size() == 0 && rows.ImageBytes() != 0;
    Stream.SetPosition(0);
    if (inPlace)
        memory->SetSize(header.File.fileSize);
    else
        Stream.Reserve(header.File.fileSize);
    WriteHeaders(Stream, header.File, header.Info);
    Stream.WriteBuffer(Palette.data(), sizeof(TPalette));
    if (inPlace)
        readRowsInPlace(file, rows, memory->Memory() + Stream.Position());
    else
        copyRows(file, rows, Stream);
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
