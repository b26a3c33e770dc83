/*
 * Has Pillow open the PNG in a Python script and parses the printed text back into a DecodedPng,
 * the palette and the pixels travelling as hex.
 */
#include "PillowPng.h"

#include "Python.h"

#include <sstream>

namespace {

Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    // "ff00" gives the bytes 255 and 0; an odd digit at the end is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

std::optional<DecodedPng> decodeWithPillow(const std::string& png) {
    const char* script = R"(import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
print(im.mode, im.size[0], im.size[1])
print(bytes(im.getpalette()).hex())
print(im.tobytes().hex())
print(im.info.get('transparency'))
)";
    PythonRun run = runPython(script, {png});
    // An image without a palette ends here too: getpalette() gives None and the script raises.
    if (run.status != 0)
        return std::nullopt;
    std::istringstream lines(run.output);
    DecodedPng decoded;
    std::string palette, indices;
    lines >> decoded.mode >> decoded.width >> decoded.height >> palette >> indices >>
        decoded.transparency;
    decoded.palette = fromHex(palette);
    decoded.indices = fromHex(indices);
    return decoded;
}
