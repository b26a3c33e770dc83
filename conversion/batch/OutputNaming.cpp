#include "OutputNaming.h"

std::string OutputFileName(const std::string& inputPath, OutputFormat format) {
    std::string name = inputPath.substr(inputPath.rfind('/') + 1); // npos + 1 is 0
    // Leading dots belong to the name (".bpx" is a hidden file with no
    // extension), so the extension's dot comes after the first other character.
    std::size_t nameStart = name.find_first_not_of('.');
    std::size_t dot = name.rfind('.');
    if (nameStart != std::string::npos && dot != std::string::npos && dot > nameStart)
        name.resize(dot);
    return name + "." + ExtensionOf(format);
}
