/*
 * Describes the inputs in order, one line for each, as text or as JSON. Whatever goes wrong with a
 * file, whether found in its content or thrown while reading it, ends up as a FileInfo with an
 * empty format and a reason. One bad file therefore does not stop the rest, but it makes the exit
 * status 1.
 */
#include "InfoCommand.h"

#include "Arguments.h"
#include "FileInfo.h"
#include "ReportLines.h"

namespace {

std::string indicesText(const FileInfo& info) {
    std::string text = std::to_string(info.indicesUsed) +
                       (info.indicesUsed == 1 ? " index used" : " indices used");
    // The lowest and highest index are empty when the image has no pixels, so they are read only
    // for a count of at least 1; a count of 0 gives just "0 indices used".
    if (info.indicesUsed == 1)
        text += " (" + std::to_string(*info.lowestIndex) + ")";
    else if (info.indicesUsed > 1)
        text += " (" + std::to_string(*info.lowestIndex) + "-" +
                std::to_string(*info.highestIndex) + ")";
    return text;
}

std::string sizeText(const FileInfo& info) {
    return info.format + " " + std::to_string(info.width) + " x " + std::to_string(info.height);
}

// "unit.bpx: BPX 64 x 48, 23 indices used (0-201)",
// "tree.png: PNG 64 x 48, 8-bit indexed, colour table of 16".
std::string textLine(const std::string& file, const FileInfo& info) {
    if (info.format.empty())
        return file + ": " + info.reason;
    if (info.format == "BPX")
        return file + ": " + sizeText(info) + ", " + indicesText(info);
    return file + ": " + sizeText(info) + ", " + std::to_string(info.bitDepth) + "-bit " +
           info.colourType + ", " +
           (info.colourTableLength ? "colour table of " + std::to_string(info.colourTableLength)
                                   : std::string("no colour table"));
}

std::string jsonIndex(const std::optional<std::uint8_t>& index) {
    // Without a value the bare JSON word null is written, as for both indices of a BPX image
    // without pixels.
    return index ? std::to_string(*index) : "null";
}

std::string jsonLine(const std::string& file, const FileInfo& info) {
    std::string line = "{\"file\": " + JsonString(file);
    if (info.format.empty())
        return line + ", \"error\": " + JsonString(info.reason) + "}";
    line += ", \"format\": " + JsonString(info.format) +
            ", \"width\": " + std::to_string(info.width) +
            ", \"height\": " + std::to_string(info.height);
    if (info.format == "BPX")
        return line + ", \"indicesUsed\": " + std::to_string(info.indicesUsed) +
               ", \"lowestIndex\": " + jsonIndex(info.lowestIndex) +
               ", \"highestIndex\": " + jsonIndex(info.highestIndex) + "}";
    return line + ", \"bitDepth\": " + std::to_string(info.bitDepth) +
           ", \"colourType\": " + JsonString(info.colourType) +
           ", \"colourTableLength\": " + std::to_string(info.colourTableLength) + "}";
}

} // namespace

int InfoCommand(const ConvertOptions& options) {
    ReportLines report;
    int status = 0;
    for (const std::string& file : options.inputs) {
        FileInfo info;
        try {
            info = ReadFileInfo(file);
        } catch (...) {
            // The exception left `info` unassigned, so its format is still empty and the line
            // below reports a failure.
            info.reason = FileFault(file);
            // Cuts the name and the two characters after it: 7 for "a.bmp". This relies on
            // FileFault's text beginning with the name exactly as given.
            info.reason.erase(0, file.size() + 2); // the file is named by the line
        }
        if (info.format.empty())
            status = 1;
        report.Line(options.json ? jsonLine(file, info) : textLine(file, info));
    }
    // A report that does not finish properly gives 1 even when every file was described.
    return report.Finish() ? status : 1;
}
