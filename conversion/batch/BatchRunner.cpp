#include "BatchRunner.h"

#include "ParallelItems.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kProgressInterval{100};

class Batch {
public:
    Batch(std::size_t count, const BatchCallbacks& callbacks)
        : callbacks_(callbacks), results_(count) {}

    // Converts item i, on whichever thread takes it. Only the last item
    // wakes the reporter, which otherwise looks in every progress interval:
    // waking it for each of a thousand small files cost more than converting
    // them.
    void Convert(std::size_t i) {
        ConversionResult result = convertSafely(i);
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bytes_ += result.bytesWritten;
            last = ++done_ == results_.size();
            results_[i] = std::move(result);
        }
        if (last)
            finished_.notify_one();
    }

    // Reports results in order as they come in, until the last one.
    void ReportAll() {
        std::size_t reported = 0;
        while (reported < results_.size()) {
            std::vector<ConversionResult> ready;
            std::size_t done = 0;
            std::uint64_t bytes = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                finished_.wait_for(lock, kProgressInterval,
                                   [&] { return results_[reported].has_value(); });
                for (std::size_t i = reported; i < results_.size() && results_[i]; ++i) {
                    ready.push_back(std::move(*results_[i]));
                    results_[i].reset();
                }
                done = done_;
                bytes = bytes_;
            }
            for (const ConversionResult& result : ready)
                callbacks_.report(reported++, result);
            callbacks_.progress(done, bytes);
        }
    }

private:
    ConversionResult convertSafely(std::size_t i) {
        try {
            return callbacks_.convert(i);
        } catch (const std::exception& e) {
            return {false, e.what(), 0};
        }
    }

    const BatchCallbacks& callbacks_;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::vector<std::optional<ConversionResult>> results_; // done but not yet reported
    std::size_t done_ = 0;
    std::uint64_t bytes_ = 0;
};

} // namespace

void RunBatch(std::size_t count, unsigned threads, const BatchCallbacks& callbacks) {
    Batch batch(count, callbacks);
    // The calling thread reports while the workers convert; it converts too
    // only when no worker could be started.
    ParallelItems workers(count, threads, [&batch](std::size_t i) { batch.Convert(i); });
    if (workers.Threads() == 0)
        workers.TakeShare();
    batch.ReportAll();
}
