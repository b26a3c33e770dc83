/*
 * Runs the two sheet commands, one packing images into a sheet and the other writing a sheet's
 * frames as files. Both turn the command line into a request or plan, print the faults that come
 * back on standard error, and reduce the outcome to status 0 or 1.
 */
#include "SheetCommand.h"

#include "Arguments.h"
#include "PackSheet.h"
#include "SplitSheet.h"

#include <cstdio>
#include <thread>

namespace {

enum SheetStatus { Written = 0, NotWritten = 1 };

void printError(const std::string& message) {
    std::fprintf(stderr, "bpxconv: %s\n", message.c_str());
}

unsigned jobsOf(const ConvertOptions& options) {
    if (options.jobs)
        return options.jobs;
    // hardware_concurrency may return 0 when the count is unknown; at least one job is needed.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

int PackSheetCommand(const ConvertOptions& options, const ConversionSettings& settings,
                     const std::function<void()>& warnOfNoPalette) {
    SheetInputs inputs = ListSheetInputs(options.inputs, options.recursive);
    for (const std::string& fault : inputs.faults)
        printError(fault);
    // Checked after the loop, so one run names every faulty input before giving up.
    if (!inputs.faults.empty())
        return NotWritten;
    PackRequest request;
    request.images = std::move(inputs.images);
    request.sheet = options.packSheet;
    request.columns = options.columns;
    request.padding = options.padding.value_or(1);
    request.background = options.background.value_or(0);
    request.version = OSTREVAN_VERSION;
    PackResult result = PackSheet(request, settings);
    if (result.written && !settings.palette)
        warnOfNoPalette();
    for (const std::string& fault : result.faults)
        printError(fault);
    return result.written ? Written : NotWritten;
}

int SplitSheetCommand(const ConvertOptions& options, const ConversionSettings& settings,
                      const std::function<void()>& warnOfNoPalette) {
    SplitPlan plan = PlanSplit(options.splitSheet, options.output, settings);
    // WriteSplit has not run yet, so a refused plan writes no frame.
    if (!plan.fault.empty()) {
        printError(plan.fault);
        return NotWritten;
    }
    if (plan.withoutPalette)
        warnOfNoPalette();
    int status = Written;
    for (const ConversionResult& result : WriteSplit(plan, settings, jobsOf(options))) {
        // A failed frame does not end the loop: the rest are still checked and each failure is
        // printed.
        if (result.converted)
            continue;
        printError(result.message);
        status = NotWritten;
    }
    return status;
}
