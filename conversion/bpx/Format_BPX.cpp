#include "Format_BPX.h"

#include "BpxBmpRows.h"
#include "BpxBmpWriter.h"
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

// Conversions may run on several threads at once (bpxconv -j): each takes
// its own copy of the template under this lock.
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
    return BPXToBMP(FileName, Stream, Palette);
}

bool BPXToBMP(const std::string& FileName, TStream& Stream, const TPalette& palette) {
    TFileStream file(FileName, TFileStream::Mode::OpenRead);
    const BpxHeaderCheck check = ReadBpxHeader(file);
    if (!check)
        return false;
    const BpxBmpWriter bmp(check.header, palette, BmpColoursAll);

    // An empty memory stream (the viewer's) takes the whole image at once,
    // zero bytes that the rows are read into; any other stream is written on.
    auto* memory = dynamic_cast<TMemoryStream*>(&Stream);
    const bool inPlace = memory != nullptr && memory->Size() == 0 && bmp.Rows().ImageBytes() != 0;
    Stream.SetPosition(0);
    if (inPlace)
        memory->SetSize(bmp.FileSize());
    else
        Stream.Reserve(bmp.FileSize());
    bmp.WriteHeaders(Stream);
    if (inPlace)
        bmp.ReadRowsInPlace(file, memory->Memory() + Stream.Position());
    else
        bmp.CopyRows(file, Stream);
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
