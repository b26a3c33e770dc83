/*
 * Takes paths apart as text, without touching the disk, and looks the extension up in a table.
 * Only '/' separates folders.
 */
#include "PaletteFileName.h"

#include <cctype>

namespace {

struct FormatByExtension {
    const char* extension; // lower case, without the dot
    PaletteFileFormat format;
};

constexpr FormatByExtension formats[] = {
    {"pal", PaletteFileFormat::Pal}, {"gpl", PaletteFileFormat::Gimp},
    {"act", PaletteFileFormat::Act}, {"png", PaletteFileFormat::Png},
    {"bmp", PaletteFileFormat::Bmp},
};

std::size_t nameStart(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

std::string LowerCaseExtension(const std::string& path) {
    std::size_t dot = path.rfind('.');
    // A dot before the file name belongs to a folder: "a.b/c" has no extension. A bare ".pal" has
    // the extension "pal".
    if (dot == std::string::npos || dot < nameStart(path))
        return {};
    std::string extension = path.substr(dot + 1);
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::optional<PaletteFileFormat> PaletteFormatByName(const std::string& path) {
    std::string extension = LowerCaseExtension(path);
    for (const FormatByExtension& f : formats)
        if (extension == f.extension)
            return f.format;
    return std::nullopt;
}

std::string NameStem(const std::string& path) {
    std::string name = path.substr(nameStart(path));
    // Cuts at the last dot, so "a.b.pal" gives "a.b"; without a dot rfind returns npos and the
    // whole name stays.
    return name.substr(0, name.rfind('.'));
}
