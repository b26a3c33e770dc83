#pragma once
// Runs a batch of conversions on several threads and hands their results
// back on the calling thread, in the order of the batch, whatever order they
// finish in: what is reported does not depend on the number of threads.

#include "ConvertFile.h"

#include <cstddef>
#include <functional>

struct BatchCallbacks {
    // Converts item i; runs on a worker thread.
    std::function<ConversionResult(std::size_t i)> convert;
    // Item i is done, and so is every item before it.
    std::function<void(std::size_t i, const ConversionResult&)> report;
    // Now and then, and after each report: how many items are done, and the
    // bytes written by them.
    std::function<void(std::size_t done, std::uint64_t bytes)> progress;
};

// Converts items 0 .. count-1 on up to `threads` threads; returns when all
// are reported.
void RunBatch(std::size_t count, unsigned threads, const BatchCallbacks& callbacks);
