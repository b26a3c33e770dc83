#include "FileInfo.h"

#include "BmpPictureHeader.h"
#include "BpxHeader.h"
#include "FileStream.h"
#include "IndexCounts.h"
#include "PictureReader.h"
#include "PngSignature.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace {

enum class Signature { None, Png, Bmp };

Signature signatureOf(const std::uint8_t* start, std::size_t held) {
    if (StartsWithPngSignature(start, held))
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

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// "the IDAT chunk", or "a chunk" when its type is not four letters.
std::string chunkName(const std::uint8_t* type) {
    const bool letters = std::all_of(type, type + 4, [](std::uint8_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    return letters ? "the " + std::string(type, type + 4) + " chunk" : std::string("a chunk");
}

[[noreturn]] void brokenPng(const std::string& why) {
    throw EPictureFault("not a readable PNG picture: " + why);
}

// The PNG reader stops where the pixels begin, after the colour table; the
// whole file is walked chunk by chunk, by the chunks' lengths alone (nothing
// is decompressed, CRCs are not checked): a chunk that runs past the end of
// the file, no IDAT chunk or no IEND chunk at the end of the walk breaks the
// picture. Bytes after IEND are no part of it, as for every PNG reader. The
// file is read in blocks, so a small picture costs one read.
void walkPngChunks(TFileStream& file) {
    constexpr std::size_t HeaderBytes = 8, CrcBytes = 4;
    constexpr std::uint32_t LongestChunk = 0x7FFFFFFF;
    const std::uint64_t size = file.Size();
    std::vector<std::uint8_t> block(std::min<std::uint64_t>(std::uint64_t(1) << 16, size));
    std::uint64_t blockStart = 0, blockEnd = 0; // the file's bytes the block holds
    bool haveData = false;
    for (std::uint64_t at = PngSignature.size();;) {
        if (at + HeaderBytes > size)
            brokenPng("the file is truncated: it ends before its IEND chunk");
        if (at < blockStart || at + HeaderBytes > blockEnd) {
            file.SetPosition(at);
            blockStart = at;
            blockEnd =
                at + file.Read(block.data(), std::min<std::uint64_t>(block.size(), size - at));
            if (at + HeaderBytes > blockEnd) // the file shrank meanwhile
                brokenPng("the file is truncated: it ends before its IEND chunk");
        }
        const std::uint8_t* header = block.data() + (at - blockStart);
        const std::uint32_t length = bigEndian32(header);
        const std::uint8_t* type = header + 4;
        if (length > LongestChunk)
            brokenPng("the length of " + chunkName(type) + " at byte " + std::to_string(at) +
                      " is out of range");
        const std::uint64_t end = at + HeaderBytes + length + CrcBytes;
        if (end > size)
            brokenPng("the file is truncated: " + chunkName(type) + " at byte " +
                      std::to_string(at) + " runs past the end of the file");
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (name == "IEND") {
            if (!haveData)
                brokenPng("it has no IDAT chunk");
            return;
        }
        haveData = haveData || name == "IDAT";
        at = end;
    }
}

// The picture as the PNG reader takes it; bit depth and colour type from
// its first chunk, which that reader has checked.
void describePng(TFileStream& file, const std::string& fileName, const std::uint8_t (&start)[26],
                 FileInfo& info) {
    std::unique_ptr<PictureReader> picture = OpenPicture(fileName);
    walkPngChunks(file);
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
            describePng(file, fileName, start, info);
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
