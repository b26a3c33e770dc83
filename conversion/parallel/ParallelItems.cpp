/*
 * Spreads numbered items over helper threads and the caller, all of them looping in TakeShare,
 * where one atomic increment hands each number to a single thread.
 */
#include "ParallelItems.h"

#include <algorithm>
#include <system_error>

ParallelItems::ParallelItems(std::size_t count, unsigned threads,
                             std::function<void(std::size_t)> work)
    : count_(count), work_(std::move(work)) {
    for (std::size_t t = 0; t < threads && t < count; ++t) {
        try {
            threads_.emplace_back([this] { TakeShare(); });
        } catch (const std::system_error&) {
            break; // go on with the threads there are
        }
    }
}

void ParallelItems::TakeShare() {
    for (std::size_t i = next_++; i < count_; i = next_++)
        work_(i);
}

void RunParallel(std::size_t count, unsigned threads, std::function<void(std::size_t)> work) {
    // The caller is one of the threads: 8 threads for 3 items start 2 helpers. With 0 the test
    // keeps all - 1 from wrapping.
    const std::size_t all = std::min<std::size_t>(threads, count);
    ParallelItems items(count, static_cast<unsigned>(all > 0 ? all - 1 : 0), std::move(work));
    // Helpers may still be busy when this returns; the destructor of `items` waits for them.
    items.TakeShare();
}
