/*
 * Turns a BPX file into an indexed PNG by copying its index bytes one row at a time, without
 * mapping them.
 */
#include "PictureCodecs.h"

#include "BpxHeader.h"
#include "FileStream.h"

#include <vector>

bool BPXToPNG(const std::string& fileName, TStream& out, const TPalette& palette,
              std::optional<std::uint8_t> transparent) {
    TFileStream file(fileName, TFileStream::Mode::OpenRead);
    const BpxHeaderCheck check = ReadBpxHeader(file);
    if (!check)
        return false;
    const BpxHeader& header = check.header;

    PngIndexedWriter writer(out, header.width, header.height, palette, transparent);
    std::vector<std::uint8_t> row(header.width); // one row at a time: memory stays flat
    for (std::uint32_t y = 0; y < header.height; ++y) {
        // Relies on ReadBpxHeader having left the file at the first index; the rows follow one
        // another without padding.
        file.ReadBuffer(row.data(), row.size());
        writer.WriteRow(row.data());
    }
    writer.Finish();
    return true;
}
