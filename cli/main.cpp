// bpxconv: converts BPX images into the BMP files the viewer saves, many at
// once. See bpxconv.1.

#include "Arguments.h"
#include "BatchRunner.h"
#include "ConvertFile.h"
#include "Exceptions.h"
#include "FileSystem.h"
#include "Format_BPX.h"
#include "InterruptCleanup.h"
#include "OutputPlan.h"
#include "ProgressLine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

enum ExitStatus { AllConverted = 0, SomeFailed = 1, UsageError = 2 };

void printError(const std::string& message) {
    std::fprintf(stderr, "bpxconv: %s\n", message.c_str());
}

int usageError(const std::string& message) {
    printError(message);
    std::fprintf(stderr, "%s\n", UsageLine);
    return UsageError;
}

// The default palette, then PALETTE over it as the viewer's palette list
// reads it. Empty, or what is wrong.
std::string loadPalettes(const ConvertOptions& options) {
    try {
        Format_BPX::Initialization();
        if (options.palette.empty())
            return {};
        if (DirectoryExists(options.palette))
            return options.palette + ": a folder, not a palette file";
        if (!LoadPalette(options.palette, !options.paletteBlueFirst, Palette))
            return options.palette + ": no such palette file";
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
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

int convertAll(const OutputPlan& plan, const ConvertOptions& options) {
    const std::vector<PlannedFile>& files = plan.files;
    ProgressLine progress(files.size(), files.size() > 1 && ::isatty(STDERR_FILENO));
    bool allConverted = true;
    BatchCallbacks callbacks;
    callbacks.convert = [&](std::size_t i) {
        const PlannedFile& file = files[i];
        if (!file.refusal.empty())
            return Failed(file.input, file.refusal);
        return ConvertFile(file.input, file.output, options.syncToDisk);
    };
    callbacks.report = [&](std::size_t, const ConversionResult& result) {
        if (result.converted)
            return;
        allConverted = false;
        progress.Clear();
        printError(result.message);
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
    case ParsedArguments::Action::Convert:
        break;
    }
    const ConvertOptions& options = parsed.options;
    if (std::string fault = loadPalettes(options); !fault.empty())
        return usageError(fault);
    OutputPlan plan = PlanOutputs(options.inputs, options.output);
    if (!plan.usageError.empty())
        return usageError(plan.usageError);
    int status = convertAll(plan, options);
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
