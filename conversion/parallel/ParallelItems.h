#pragma once
// Items 0 .. count-1 done on several threads, each item once, taken in
// order from a shared counter as threads come free: a long item does not
// hold up the short ones behind it. A thread that cannot be started (the
// system's limit) leaves its share to the others and to the calling thread.

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

class ParallelItems {
public:
    // Starts up to `threads` threads (no more than there are items), which
    // take items until none is left; the calling thread goes on meanwhile.
    ParallelItems(std::size_t count, unsigned threads, std::function<void(std::size_t)> work);
    // Waits for the threads.
    ~ParallelItems() = default;
    ParallelItems(const ParallelItems&) = delete;
    ParallelItems& operator=(const ParallelItems&) = delete;

    // Takes items on the calling thread until none is left: its share, or
    // all of them when no thread could be started.
    void TakeShare();
    // The threads started.
    std::size_t Threads() const { return threads_.size(); }

private:
    const std::size_t count_;
    const std::function<void(std::size_t)> work_;
    std::atomic<std::size_t> next_{0};
    std::vector<std::jthread> threads_; // last: joined before the rest goes
};

// Does every item on up to `threads` threads, the calling thread one of
// them; returns when all are done.
void RunParallel(std::size_t count, unsigned threads, std::function<void(std::size_t)> work);
