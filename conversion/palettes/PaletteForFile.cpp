#include "PaletteForFile.h"

#include "Exceptions.h"
#include "FileSystem.h"
#include "Paths.h"

namespace {

std::string defaultPaletteIn(const std::string& folder) {
    return FindPathIgnoringCase(folder, Format_BPX::DefaultPaletteName);
}

} // namespace

std::string FindPaletteForFile(const std::string& bpxPath) {
    std::string file = AbsolutePath(bpxPath);
    if (file == "/")
        return {}; // a folder, and nothing is above it
    std::string folder = NearestFolderWhere(ParentFolder(file), [](const std::string& level) {
        return FileExists(defaultPaletteIn(level));
    });
    return folder.empty() ? std::string() : defaultPaletteIn(folder);
}

TPalette GreyRamp() {
    TPalette ramp{};
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        auto grey = static_cast<std::uint8_t>(i);
        ramp[i] = {grey, grey, grey, 0};
    }
    return ramp;
}

TPalette PaletteForFile(const std::string& bpxPath) {
    std::string file;
    try {
        file = FindPaletteForFile(bpxPath);
        TPalette palette{};
        if (!file.empty() && LoadPalette(file, true, palette))
            return palette;
    } catch (const Exception&) {
        // An unreadable palette, or a current directory that is gone: the
        // shapes in grey are still better than no picture.
    }
    return GreyRamp();
}
