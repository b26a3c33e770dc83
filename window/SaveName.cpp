#include "SaveName.h"

#include "cases.h"

namespace {

// Byte length of the first `count` characters of UTF-8 text. A byte that does
// not start a valid sequence counts as one character, so any name works.
std::size_t prefixBytes(const std::string& text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t chars = 0; chars < count && at < text.size(); ++chars) {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        bool whole = at + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80;
        at += whole ? length : 1;
    }
    return at;
}

} // namespace

std::string SuggestedSaveName(const std::string& imagePath) {
    std::size_t nameStart = static_cast<std::size_t>(LastCharPos(imagePath, PathSeparator));
    std::string name = imagePath.substr(nameStart);
    name.resize(prefixBytes(name, SaveNameMaxChars));
    std::size_t dot = name.find('.');
    std::string stem = dot == std::string::npos ? std::string() : name.substr(0, dot + 1);
    return stem + "bmp";
}

std::string WithDefaultExtension(const std::string& fileName) {
    std::size_t slash = fileName.find_last_of(PathSeparator);
    std::size_t dot = fileName.find('.', slash == std::string::npos ? 0 : slash + 1);
    return dot == std::string::npos ? fileName + ".bmp" : fileName;
}
