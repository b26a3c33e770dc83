/*
 * Ranks the palettes of one folder for each input picture and prints the lists as text or JSON.
 * The palettes are read once, before any input, and a fault there ends the run with status 2. Each
 * input is then counted, ranked and printed by itself, so one that fails sets status 1 without
 * stopping the others. Messages and lists share one ReportLines, whose Finish can still turn
 * success into failure.
 */
#include "RankCommand.h"

#include "Arguments.h"
#include "BpxInput.h"
#include "Exceptions.h"
#include "FileStream.h"
#include "FolderPalettes.h"
#include "PaletteRanking.h"
#include "ReportLines.h"

namespace {

enum RankStatus { AllRanked = 0, SomeNotRanked = 1, FolderFault = 2 };

// The folder's palettes; each file left out is named as such.
FolderPalettes readFolderPalettes(const ConvertOptions& options, ReportLines& report) {
    PaletteReadOptions read;
    read.blueFirst = options.paletteBlueFirst;
    read.vga6 = options.vga6;
    FolderPalettes found = ReadFolderPalettes(options.rankPalettes, read);
    for (const std::string& reason : found.leftOut)
        report.Error("warning: left out: " + reason);
    return found;
}

// Each `palette` in `ranked` is an index into found.names, so the ranking must have been made from
// this same `found`. Ranks are printed from 1.
void printRanking(const std::string& input, const std::vector<RankedPalette>& ranked,
                  const FolderPalettes& found, const ConvertOptions& options, bool first,
                  ReportLines& report) {
    if (options.json) {
        std::string line = "{\"file\": " + JsonString(input) + ", \"palettes\": [";
        for (std::size_t i = 0; i < ranked.size(); ++i)
            line += std::string(i ? ", " : "") + "{\"rank\": " + std::to_string(i + 1) +
                    ", \"name\": " + JsonString(found.names[ranked[i].palette]) +
                    ", \"score\": " + ScoreText(ranked[i].score) + "}";
        report.Line(line + "]}");
        return;
    }
    // Several files: each list under its file's name, a blank line between.
    if (options.inputs.size() > 1)
        report.Line((first ? "" : "\n") + input + ":");
    for (std::size_t i = 0; i < ranked.size(); ++i)
        report.Line(std::to_string(i + 1) + " " + found.names[ranked[i].palette] + " " +
                    ScoreText(ranked[i].score));
}

// The counts of one input, or false after naming its fault.
bool countInput(const std::string& input, NeighbourCounts& counts, ReportLines& report) {
    try {
        TFileStream file(input, TFileStream::Mode::OpenRead);
        if (CountNeighbours(file, counts))
            return true;
        report.Error(input + ": " + NotBpxImage);
    } catch (...) {
        // FileFault rethrows the exception being handled, so it has to be called inside this catch
        // block.
        report.Error(FileFault(input));
    }
    return false;
}

} // namespace

int RankPalettesCommand(const ConvertOptions& options) {
    ReportLines report;
    const FolderPalettes found = readFolderPalettes(options, report);
    if (!found.fault.empty()) {
        report.Error(found.fault);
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
        // Cleared only after a list is printed, so a first input that fails leaves no blank line
        // at the top.
        first = false;
    }
    return report.Finish() ? status : SomeNotRanked;
}
