#include "SavePicture.h"

#include "Bitmap.h"
#include "Format_BPX.h"
#include "PictureCodecs.h"
#include "ReplacingFileStream.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <filesystem>

namespace {

bool hasExtension(const std::string& fileName, std::string_view extension) {
    std::string actual = std::filesystem::path(fileName).extension().string();
    return std::ranges::equal(actual, extension, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// The picture's own colours, which are those of the palette in effect: a
// colour-table entry has a palette entry's layout.
TPalette paletteOf(const TBitmap& picture) {
    return std::bit_cast<TPalette>(picture.ColourTable());
}

// The same writer as bpxconv's, given the same rows top row first and the
// same colours, makes the same bytes.
void writePng(const TBitmap& picture, TStream& out) {
    PngIndexedWriter writer(out, static_cast<std::uint32_t>(picture.Width()),
                            static_cast<std::uint32_t>(picture.Height()), paletteOf(picture),
                            std::nullopt);
    for (int y = 0; y < picture.Height(); ++y)
        writer.WriteRow(picture.ScanLine(y));
    writer.Finish();
}

} // namespace

SavedFormat SavedFormatFor(const std::string& fileName, int fileType) {
    if (hasExtension(fileName, ".png"))
        return SavedFormat::Png;
    if (hasExtension(fileName, ".bmp"))
        return SavedFormat::Bmp;
    return fileType == PngFileType ? SavedFormat::Png : SavedFormat::Bmp;
}

void SavePicture(const TBitmap& picture, const std::string& fileName, SavedFormat format) {
    if (format == SavedFormat::Bmp) {
        picture.SaveToFile(fileName);
        return;
    }
    TReplacingFileStream file(fileName);
    writePng(picture, file);
    file.Commit(true);
}
