#pragma once
// Counts the memory allocations of the whole process (malloc and everything
// built on it, operator new included) while a benchmark runs. Counting is
// off in sanitizer builds, which bring their own allocator: -1 then.

#include <cstdint>

struct AllocationCount {
    std::int64_t calls = 0;
    std::int64_t largest = 0; // bytes of the largest single allocation
};

void ResetAllocationCount();
AllocationCount CurrentAllocationCount();
