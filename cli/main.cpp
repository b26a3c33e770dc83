// bpxconv: converts BPX images into the BMP files the viewer saves or into
// indexed PNG files, and BMP or PNG pictures back into BPX images, many at
// once. See bpxconv.1.

#include "Arguments.h"
#include "BatchRunner.h"
#include "Conversions.h"
#include "DryRun.h"
#include "Exceptions.h"
#include "FileSystem.h"
#include "Format_BPX.h"
#include "InfoCommand.h"
#include "InputTree.h"
#include "InterruptCleanup.h"
#include "OutputPlan.h"
#include "PaletteFile.h"
#include "ProgressLine.h"
#include "RankCommand.h"
#include "SheetCommand.h"
#include "StreamFailure.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

// UsageError also stands for a palette file that cannot be read: nothing is
// converted then.
enum ExitStatus { AllConverted = 0, SomeFailed = 1, UsageError = 2 };

void printError(const std::string& message) {
    std::fprintf(stderr, "bpxconv: %s\n", message.c_str());
}

int usageError(const std::string& message) {
    printError(message);
    std::fprintf(stderr, "%s\n", UsageLine);
    return UsageError;
}

// The default palette, then PALETTE over it in the format its name and
// content give. Empty, or what is wrong. `havePalette`: either was read.
std::string loadPalettes(const ConvertOptions& options, bool& havePalette) {
    havePalette = false;
    try {
        havePalette = Format_BPX::Initialization();
    } catch (const EReadError& e) { // an open error names the file, a read error does not
        return std::string(Format_BPX::DefaultPaletteName) + ": " +
               StreamFailure("cannot read file", e, e.Message().c_str());
    } catch (const Exception& e) {
        return e.Message();
    }
    if (options.palette.empty())
        return {};
    havePalette = true;
    PaletteReadOptions read;
    read.blueFirst = options.paletteBlueFirst;
    read.vga6 = options.vga6;
    return ReadPaletteFile(options.palette, read, Palette).reason;
}

// Text the user asked for: a failed write (a full disk, a closed pipe) is a
// failure, not a silent success.
int printToStandardOutput(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printError(std::string("standard output: ") + std::strerror(errno));
        return SomeFailed;
    }
    return AllConverted;
}

unsigned defaultJobs() {
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

// Said once a run, at the first file it concerns.
void warnOfNoPalette() {
    printError(std::string("warning: no palette (neither ") + Format_BPX::DefaultPaletteName +
               " nor -p): the colours come from an all-black palette");
}

// --dry-run: each conversion as INPUT -> OUTPUT on standard output, in input
// order; the failures found without converting on standard error.
int printPlan(const OutputPlan& plan) {
    bool allPlanned = true;
    int writeError = 0; // the first failed write on standard output
    for (const PlannedFile& file : plan.files) {
        ConversionResult check = CheckPlanned(file);
        if (!check.converted) {
            allPlanned = false;
            printError(check.message);
            continue;
        }
        // Flushed at once, in order with the messages when both go to one place.
        if ((std::fputs(PlanLine(file).c_str(), stdout) < 0 || std::fflush(stdout) != 0) &&
            writeError == 0)
            writeError = errno ? errno : EIO;
    }
    if (writeError != 0) {
        printError(std::string("standard output: ") + std::strerror(writeError));
        return SomeFailed;
    }
    return allPlanned ? AllConverted : SomeFailed;
}

// The engine's settings from the command line, with the palette read.
ConversionSettings settingsOf(const ConvertOptions& options, bool havePalette) {
    ConversionSettings settings;
    if (havePalette)
        settings.palette = Palette;
    settings.transparent = options.transparent;
    settings.nearest = options.nearest;
    settings.keepIndices = options.keepIndices;
    settings.mapping = options.mapping;
    settings.syncToDisk = options.syncToDisk;
    return settings;
}

int convertAll(const OutputPlan& plan, const ConvertOptions& options, bool havePalette) {
    const std::vector<PlannedFile>& files = plan.files;
    ProgressLine progress(files.size(), files.size() > 1 && ::isatty(STDERR_FILENO));
    bool allConverted = true;
    const ConversionSettings settings = settingsOf(options, havePalette);
    BatchCallbacks callbacks;
    bool warned = false;
    callbacks.convert = [&](std::size_t i) { return ConvertPlanned(files[i], settings); };
    callbacks.report = [&](std::size_t, const ConversionResult& result) {
        if (result.withoutPalette && !warned) {
            warned = true;
            progress.Clear();
            warnOfNoPalette();
        }
        if (result.converted)
            return;
        allConverted = false;
        progress.Clear();
        // The option that mends it, which the engine does not know.
        printError(result.message + (result.partlyTransparent ? " without --alpha-threshold" : ""));
    };
    callbacks.progress = [&](std::size_t done, std::uint64_t bytes) {
        progress.Update(done, bytes);
    };
    RunBatch(files.size(), options.jobs ? options.jobs : defaultJobs(), callbacks);
    progress.Finish();
    return allConverted ? AllConverted : SomeFailed;
}

int run(const std::vector<std::string>& args) {
    ParsedArguments parsed = ParseArguments(args);
    switch (parsed.action) {
    case ParsedArguments::Action::ShowHelp:
    case ParsedArguments::Action::ShowVersion:
        return printToStandardOutput(parsed.text);
    case ParsedArguments::Action::UsageError:
        return usageError(parsed.text);
    case ParsedArguments::Action::RankPalettes:
        return RankPalettesCommand(parsed.options);
    case ParsedArguments::Action::ShowInfo:
        return InfoCommand(parsed.options);
    case ParsedArguments::Action::Convert:
    case ParsedArguments::Action::PackSheet:
    case ParsedArguments::Action::SplitSheet:
        break;
    }
    const ConvertOptions& options = parsed.options;
    bool havePalette = false;
    if (std::string fault = loadPalettes(options, havePalette); !fault.empty()) {
        // A fault of a data file, not of the command line: the usage line
        // would not help.
        printError(fault);
        return UsageError;
    }
    if (parsed.action == ParsedArguments::Action::PackSheet)
        return PackSheetCommand(options, settingsOf(options, havePalette), warnOfNoPalette);
    if (parsed.action == ParsedArguments::Action::SplitSheet)
        return SplitSheetCommand(options, settingsOf(options, havePalette), warnOfNoPalette);
    if (!options.paletteOut.empty()) {
        PaletteFileResult written =
            options.paletteFormat
                ? WritePaletteFile(options.paletteOut, Palette, *options.paletteFormat,
                                   options.syncToDisk)
                : WritePaletteFile(options.paletteOut, Palette, options.syncToDisk);
        if (!written.Ok())
            printError(written.reason);
        return written.Ok() ? AllConverted : SomeFailed;
    }
    InputList inputs = ListInputs(options.inputs, options.recursive, options.to);
    if (!inputs.usageError.empty())
        return usageError(inputs.usageError);
    OutputPlan plan = PlanOutputs(inputs, options.to, options.output);
    if (!plan.usageError.empty())
        return usageError(plan.usageError);
    if (options.dryRun)
        return printPlan(plan);
    int status = convertAll(plan, options, havePalette);
    Format_BPX::Finalization();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit then fails the write, which is reported and cleaned
    // up, instead of killing the program with a half-written file.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl-C, a terminal that closes or a kill leaves no temporary file.
    RemoveTempFilesOnInterrupt();
    return run(std::vector<std::string>(argv, argv + argc));
}
