#include "MemoryStream.h"

#include "Exceptions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::uint64_t checkedEnd(std::uint64_t position, std::uint64_t count) {
    if (count > std::numeric_limits<std::uint64_t>::max() - position)
        throw EOutOfMemory("Out of memory while expanding memory stream");
    return position + count;
}

// A stream of many megabytes (a large picture on its way to the screen) is
// filled once from end to end: large pages make that one fault in 512 and
// the open of a picture about as fast as copying its bytes. Only a hint.
void preferLargePages(void* memory, std::uint64_t size) {
    constexpr std::uint64_t largeStream = std::uint64_t(32) << 20;
    if (size < largeStream)
        return;
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    auto start = reinterpret_cast<std::uintptr_t>(memory);
    std::uintptr_t first = (start + pageSize - 1) / pageSize * pageSize;
    std::uintptr_t end = (start + static_cast<std::uintptr_t>(size)) / pageSize * pageSize;
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

} // namespace

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    if (position_ >= size_ || count == 0)
        return 0;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - position_));
    std::memcpy(buffer, data_.get() + position_, n);
    position_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0)
        return 0;
    std::uint64_t end = checkedEnd(position_, count);
    std::memcpy(PrepareWrite(end), buffer, count);
    position_ = end;
    return count;
}

void TMemoryStream::CopyFrom(TStream& source, std::uint64_t count) {
    if (count == 0)
        return;
    std::uint64_t end = checkedEnd(position_, count);
    if (end > std::numeric_limits<std::size_t>::max())
        throw EOutOfMemory("Out of memory while expanding memory stream");
    std::uint64_t oldSize = size_;
    std::uint8_t* target = PrepareWrite(end);
    try {
        source.ReadBuffer(target, static_cast<std::size_t>(count));
    } catch (...) {
        size_ = std::max(oldSize, position_); // nothing of the failed copy counts
        throw;
    }
    position_ = end;
}

void TMemoryStream::Reserve(std::uint64_t size) {
    if (size > capacity_)
        SetCapacity(size);
}

void TMemoryStream::SetSize(std::uint64_t size) {
    if (data_ == nullptr && size != 0) {
        AllocateZeroed(size);
        size_ = size;
        return;
    }
    if (size > capacity_)
        SetCapacity(size);
    if (size > size_)
        std::memset(data_.get() + size_, 0, static_cast<std::size_t>(size - size_));
    size_ = size;
}

void TMemoryStream::Clear() {
    data_.reset();
    size_ = capacity_ = 0;
    position_ = 0;
}

MallocBuffer TMemoryStream::Release() {
    // Growing leaves up to half the size unused; a picture kept for long
    // should not carry it. Shrinking a large block moves no bytes.
    // A shrink that fails keeps the larger block, which serves as well.
    if (capacity_ > size_ && size_ != 0) {
        if (void* trimmed = std::realloc(data_.get(), static_cast<std::size_t>(size_))) {
            data_.release();
            data_.reset(static_cast<std::uint8_t*>(trimmed));
        }
    }
    MallocBuffer memory = std::move(data_);
    Clear();
    return memory;
}

std::uint8_t* TMemoryStream::PrepareWrite(std::uint64_t end) {
    if (end > capacity_) {
        // Grow geometrically so that many small writes stay linear in cost.
        std::uint64_t grown = capacity_ + capacity_ / 2;
        SetCapacity(std::max<std::uint64_t>({end, grown, 256}));
    }
    if (position_ > size_)
        std::memset(data_.get() + size_, 0, static_cast<std::size_t>(position_ - size_));
    size_ = std::max(size_, end);
    return data_.get() + position_;
}

// calloc writes no zeros over fresh pages from the system, which are zero.
void TMemoryStream::AllocateZeroed(std::uint64_t size) {
    void* memory = size <= std::numeric_limits<std::size_t>::max()
                       ? std::calloc(static_cast<std::size_t>(size), 1)
                       : nullptr;
    if (memory == nullptr)
        throw EOutOfMemory("Out of memory while expanding memory stream to " +
                           std::to_string(size) + " bytes");
    data_.reset(static_cast<std::uint8_t*>(memory));
    capacity_ = size;
    preferLargePages(data_.get(), capacity_);
}

void TMemoryStream::SetCapacity(std::uint64_t capacity) {
    if (capacity > std::numeric_limits<std::size_t>::max())
        throw EOutOfMemory("Out of memory while expanding memory stream");
    void* grown = std::realloc(data_.get(), static_cast<std::size_t>(capacity));
    if (grown == nullptr)
        throw EOutOfMemory("Out of memory while expanding memory stream to " +
                           std::to_string(capacity) + " bytes");
    data_.release();
    data_.reset(static_cast<std::uint8_t*>(grown));
    capacity_ = capacity;
    preferLargePages(data_.get(), capacity_);
}
