#include "PictureCodecs.h"

#include "FileStream.h"

#include <vector>

bool BPXToPNG(const std::string& fileName, TStream& out, const TPalette& palette,
              std::optional<std::uint8_t> transparent) {
    TFileStream file(fileName, TFileStream::Mode::OpenRead);
    std::uint64_t fileSize = file.Size();
    std::uint8_t header[4];
    if (fileSize < sizeof header || file.Read(header, sizeof header) != sizeof header)
        return false;
    std::uint32_t width = header[0] | (header[1] << 8);
    std::uint32_t height = header[2] | (header[3] << 8);
    if (fileSize != 4 + std::uint64_t(width) * height)
        return false;

    PngIndexedWriter writer(out, width, height, palette, transparent);
    std::vector<std::uint8_t> row(width); // one row at a time: memory stays flat
    for (std::uint32_t y = 0; y < height; ++y) {
        file.ReadBuffer(row.data(), row.size());
        writer.WriteRow(row.data());
    }
    writer.Finish();
    return true;
}
