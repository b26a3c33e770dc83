#include "RankCommand.h"

#include "Arguments.h"
#include "BpxInput.h"
#include "Exceptions.h"
#include "FileStream.h"
#include "FolderContents.h"
#include "PaletteFile.h"
#include "PaletteRanking.h"
#include "ReportLines.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

enum RankStatus { AllRanked = 0, SomeNotRanked = 1, FolderFault = 2 };

struct FolderPalettes {
    std::vector<std::string> names;
    std::vector<TPalette> palettes;
};

// Every file of the folder that the palette reader accepts, in the order of
// the viewer's palette list; the others are named as left out. Empty, with
// `fault` set, when the folder cannot be read.
FolderPalettes readFolderPalettes(const ConvertOptions& options, ReportLines& report,
                                  std::string& fault) {
    FolderPalettes found;
    const std::string& folder = options.rankPalettes;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        fault = folder + ": not a folder";
        return found;
    }
    FolderContents contents;
    try {
        contents = ReadFolder(folder);
    } catch (const Exception& e) {
        fault = folder + ": cannot read folder: " + e.Message();
        return found;
    }
    PaletteReadOptions read;
    read.blueFirst = options.paletteBlueFirst;
    read.vga6 = options.vga6;
    for (const std::string& name : contents.files) {
        TPalette palette{};
        PaletteFileResult result =
            ReadPaletteFile((std::filesystem::path(folder) / name).string(), read, palette);
        if (!result.Ok()) {
            report.Error("warning: left out: " + result.reason);
            continue;
        }
        found.names.push_back(name);
        found.palettes.push_back(palette);
    }
    if (found.palettes.empty())
        fault = folder + ": no palette files";
    return found;
}

std::string scoreText(double score) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", score);
    return text;
}

void printRanking(const std::string& input, const std::vector<RankedPalette>& ranked,
                  const FolderPalettes& found, const ConvertOptions& options, bool first,
                  ReportLines& report) {
    if (options.json) {
        std::string line = "{\"file\": " + JsonString(input) + ", \"palettes\": [";
        for (std::size_t i = 0; i < ranked.size(); ++i)
            line += std::string(i ? ", " : "") + "{\"rank\": " + std::to_string(i + 1) +
                    ", \"name\": " + JsonString(found.names[ranked[i].palette]) +
                    ", \"score\": " + scoreText(ranked[i].score) + "}";
        report.Line(line + "]}");
        return;
    }
    // Several files: each list under its file's name, a blank line between.
    if (options.inputs.size() > 1)
        report.Line((first ? "" : "\n") + input + ":");
    for (std::size_t i = 0; i < ranked.size(); ++i)
        report.Line(std::to_string(i + 1) + " " + found.names[ranked[i].palette] + " " +
                    scoreText(ranked[i].score));
}

// The counts of one input, or false after naming its fault.
bool countInput(const std::string& input, NeighbourCounts& counts, ReportLines& report) {
    try {
        TFileStream file(input, TFileStream::Mode::OpenRead);
        if (CountNeighbours(file, counts))
            return true;
        report.Error(input + ": " + NotBpxImage);
    } catch (...) {
        report.Error(FileFault(input));
    }
    return false;
}

} // namespace

int RankPalettesCommand(const ConvertOptions& options) {
    ReportLines report;
    std::string fault;
    const FolderPalettes found = readFolderPalettes(options, report, fault);
    if (!fault.empty()) {
        report.Error(fault);
        return FolderFault;
    }
    int status = AllRanked;
    bool first = true;
    for (const std::string& input : options.inputs) {
        NeighbourCounts counts;
        if (!countInput(input, counts, report)) {
            status = SomeNotRanked;
            continue;
        }
        printRanking(input, RankPalettes(counts, found.palettes), found, options, first, report);
        first = false;
    }
    return report.Finish() ? status : SomeNotRanked;
}
