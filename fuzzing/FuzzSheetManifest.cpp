// ParseManifest on any bytes: no crash, no endless or deep recursion; what
// it accepts has frames of at least 1 x 1 whose names stay inside their
// folder and name files of their own, and written out again it reads back
// the same.

#include "FuzzInput.h"

#include "SheetManifest.h"

#include <filesystem>
#include <set>

namespace {

bool sameFrames(const SheetManifest& a, const SheetManifest& b) {
    if (a.frames.size() != b.frames.size())
        return false;
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const SheetFrame &x = a.frames[i], &y = b.frames[i];
        if (x.name != y.name || x.x != y.x || x.y != y.y || x.width != y.width ||
            x.height != y.height)
            return false;
    }
    return a.image == b.image && a.palette == b.palette && a.background == b.background;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ManifestRead read = ParseManifest(text);
    FUZZ_CHECK(read.manifest.has_value() != !read.fault.empty());
    if (!read.manifest)
        return 0;
    const SheetManifest& manifest = *read.manifest;
    FUZZ_CHECK(!manifest.frames.empty());
    FUZZ_CHECK(FrameNameFault(manifest.image).empty());
    std::set<std::string> files;
    for (const SheetFrame& frame : manifest.frames) {
        FUZZ_CHECK(frame.width > 0 && frame.height > 0);
        FUZZ_CHECK(FrameNameFault(frame.name).empty());
        const std::filesystem::path normal = std::filesystem::path(frame.name).lexically_normal();
        FUZZ_CHECK(!normal.is_absolute() && *normal.begin() != "..");
        FUZZ_CHECK(files.insert(normal.generic_string()).second);
    }
    ManifestRead again = ParseManifest(ManifestText(manifest));
    FUZZ_CHECK(again.manifest && sameFrames(*again.manifest, manifest));
    return 0;
}
