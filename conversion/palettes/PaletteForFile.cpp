#include "PaletteForFile.h"

#include "Exceptions.h"
#include "FileSystem.h"
#include "Paths.h"

std::string FindPaletteForFile(const std::string& bpxPath) {
    std::string folder = AbsolutePath(bpxPath);
    while (folder != "/") {
        std::size_t slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
        std::string palette = FindPathIgnoringCase(folder, Format_BPX::DefaultPaletteName);
        if (FileExists(palette))
            return palette;
    }
    return {};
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
