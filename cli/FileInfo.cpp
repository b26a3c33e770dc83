#include "FileInfo.h"

#include "BmpPictureHeader.h"
#include "BpxHeader.h"
#include "FileStream.h"
#include "IndexCounts.h"
#include "PictureReader.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

enum class Signature { None, Png, Bmp };

Signature signatureOf(const std::uint8_t* start, std::size_t held) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (held >= sizeof png && std::memcmp(start, png, sizeof png) == 0)
        return Signature::Png;
    if (held >= 2 && start[0] == 'B' && start[1] == 'M')
        return Signature::Bmp;
    return Signature::None;
}

// Every pixel of the BPX image counted by index.
void describeBpx(TFileStream& file, const BpxHeader& header, FileInfo& info) {
    info.format = "BPX";
    info.width = header.width;
    info.height = header.height;
    IndexCounter counter;
    std::vector<std::uint8_t> chunk(std::size_t(1) << 20);
    file.SetPosition(BpxHeader::Size);
    for (std::uint64_t left = header.PixelCount(); left > 0;) {
        const std::size_t count = std::size_t(std::min<std::uint64_t>(left, chunk.size()));
        file.ReadBuffer(chunk.data(), count);
        counter.Add({chunk.data(), count});
        left -= count;
    }
    const IndexCounts counts = counter.Counts();
    for (unsigned index = 0; index < 256; ++index) {
        if (counts[index] == 0)
            continue;
        ++info.indicesUsed;
        if (!info.lowestIndex)
            info.lowestIndex = std::uint8_t(index);
        info.highestIndex = std::uint8_t(index);
    }
}

void describeBmp(TFileStream& file, FileInfo& info) {
    const BmpPictureHeader header = ReadBmpPictureHeader(file);
    info.format = "BMP";
    info.width = header.width;
    info.height = header.height;
    info.bitDepth = header.bitCount;
    info.colourType = header.Indexed() ? "indexed" : header.masks[3] != 0 ? "RGBA" : "RGB";
    info.colourTableLength = header.colourTable.size();
}

const char* pngColourType(std::uint8_t code) {
    switch (code) {
    case 0:
        return "grey";
    case 2:
        return "RGB";
    case 3:
        return "indexed";
    case 4:
        return "grey+alpha";
    default:
        return "RGBA";
    }
}

// The picture as the PNG reader takes it; bit depth and colour type from
// its first chunk, which that reader has checked.
void describePng(const std::string& fileName, const std::uint8_t (&start)[26], FileInfo& info) {
    std::unique_ptr<PictureReader> picture = OpenPicture(fileName);
    info.format = "PNG";
    info.width = picture->Layout().width;
    info.height = picture->Layout().height;
    info.bitDepth = start[24];
    info.colourType = pngColourType(start[25]);
    info.colourTableLength = picture->Layout().colourTable.size();
}

} // namespace

FileInfo ReadFileInfo(const std::string& fileName) {
    FileInfo info;
    TFileStream file(fileName, TFileStream::Mode::OpenRead);
    std::uint8_t start[26] = {};
    const std::size_t held = file.Read(start, sizeof start);
    const BpxHeaderCheck bpx = CheckBpxHeader({start, std::min<std::size_t>(held, 4)}, file.Size());
    try {
        switch (signatureOf(start, held)) {
        case Signature::Png:
            describePng(fileName, start, info);
            return info;
        case Signature::Bmp:
            file.SetPosition(0);
            describeBmp(file, info);
            return info;
        case Signature::None:
            break;
        }
    } catch (const EPictureFault& e) {
        if (!bpx) { // a BPX image may begin like a picture by chance
            info.reason = e.Message();
            return info;
        }
    }
    if (bpx)
        describeBpx(file, bpx.header, info);
    else if (file.Size() == 0)
        info.reason = "the file is empty";
    else
        info.reason = "neither a BPX image (its size does not match its header) nor a BMP or "
                      "PNG picture";
    return info;
}
