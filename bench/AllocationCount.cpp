/*
 * Replaces the process's C allocation functions with ones that record each request and pass it on
 * to glibc. Two atomic counters, shared by all threads, hold the number of calls and the largest
 * request since the last reset. A request is recorded before it is forwarded, so one that fails
 * counts too. Sanitizer builds compile two stubs instead.
 */
#include "AllocationCount.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREVAN_NO_MALLOC_COUNT
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OSTREVAN_NO_MALLOC_COUNT
#endif

#ifdef OSTREVAN_NO_MALLOC_COUNT

void ResetAllocationCount() {}
AllocationCount CurrentAllocationCount() {
    return {-1, -1};
}

#else

namespace {

std::atomic<std::int64_t> calls{0};
std::atomic<std::int64_t> largest{0};

void note(std::size_t size) {
    calls.fetch_add(1, std::memory_order_relaxed);
    auto bytes = static_cast<std::int64_t>(size);
    std::int64_t seen = largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once another thread has stored more: 300
    // against 100 gives up if 500 arrives first.
    while (bytes > seen && !largest.compare_exchange_weak(seen, bytes))
        ;
}

} // namespace

// glibc's own entry points, under the names it exports for this purpose.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    note(size);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    note(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* memory, std::size_t size) {
    note(size);
    return __libc_realloc(memory, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    note(size);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    note(size);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
    note(size);
    *memory = __libc_memalign(alignment, size);
    // Null for a size of 0 still counts as success.
    return *memory != nullptr || size == 0 ? 0 : 12; // ENOMEM
}
}

void ResetAllocationCount() {
    calls = 0;
    largest = 0;
}

AllocationCount CurrentAllocationCount() {
    return {calls.load(), largest.load()};
}

#endif
