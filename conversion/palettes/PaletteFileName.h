#pragma once
// Which palette format a file name gives, by its extension.

#include <optional>
#include <string>

enum class PaletteFileFormat {
    Pal,  // .pal: JASC-PAL, RIFF or raw triples, as the viewer reads them
    Gimp, // .gpl
    Act,  // .act
    Png,  // .png: a picture's colour table; written as a swatch picture
    Bmp,  // .bmp: a picture's colour table; read only
};

// The format the extension of `path` names, letter case ignored; none for a
// name without one or with another.
std::optional<PaletteFileFormat> PaletteFormatByName(const std::string& path);

// The extension of the file name in lower case, without the dot; empty when
// it has none.
std::string LowerCaseExtension(const std::string& path);

// The file name without its folder and its extension.
std::string NameStem(const std::string& path);
