// Items done on several threads: each item exactly once, whatever the
// number of threads asked for, and on the calling thread when no other is
// asked for.

#include "ParallelItems.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace parallel_items_test {

struct ItemsCase {
    const char* name;
    std::size_t count;
    unsigned threads;
};

void PrintTo(const ItemsCase& c, std::ostream* os) {
    *os << c.name;
}

const ItemsCase itemsCases[] = {
    {"no_items", 0, 4},      {"one_thread", 50, 1},          {"more_threads_than_items", 3, 8},
    {"many_items", 1000, 4}, {"no_thread_asked_for", 20, 0},
};

class RunningItems : public ::testing::TestWithParam<ItemsCase> {
protected:
    // How often each item was done.
    std::unique_ptr<std::atomic<int>[]> counts =
        std::make_unique<std::atomic<int>[]>(GetParam().count);
    void expectEachDoneOnce() {
        for (std::size_t i = 0; i < GetParam().count; ++i)
            EXPECT_EQ(counts[i], 1) << "item " << i;
    }
};

TEST_P(RunningItems, RunParallelDoesEachItemOnce) {
    const ItemsCase& c = GetParam();
    RunParallel(c.count, c.threads, [&](std::size_t i) { ++counts[i]; });
    expectEachDoneOnce();
}

TEST_P(RunningItems, ThreadsAndTheCallersShareDoEachItemOnce) {
    const ItemsCase& c = GetParam();
    {
        ParallelItems items(c.count, c.threads, [&](std::size_t i) { ++counts[i]; });
        EXPECT_LE(items.Threads(), std::min<std::size_t>(c.threads, c.count));
        items.TakeShare();
    } // the threads are waited for
    expectEachDoneOnce();
}

INSTANTIATE_TEST_SUITE_P(Counts, RunningItems, ::testing::ValuesIn(itemsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The threads each item ran on.
struct ThreadsSeen {
    std::mutex mutex;
    std::set<std::thread::id> ids;
    void Add() {
        std::lock_guard<std::mutex> lock(mutex);
        ids.insert(std::this_thread::get_id());
    }
};

TEST(ParallelItems, WithoutThreadsTheCallingThreadDoesEveryItem) {
    ThreadsSeen seen;
    ParallelItems items(10, 0, [&](std::size_t) { seen.Add(); });
    EXPECT_EQ(items.Threads(), 0u);
    items.TakeShare();
    EXPECT_EQ(seen.ids, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(RunParallel, OneThreadIsTheCallingThread) {
    ThreadsSeen seen;
    RunParallel(10, 1, [&](std::size_t) { seen.Add(); });
    EXPECT_EQ(seen.ids, std::set<std::thread::id>{std::this_thread::get_id()});
}

} // namespace parallel_items_test
