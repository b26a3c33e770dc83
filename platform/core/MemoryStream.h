#pragma once
// TMemoryStream: a stream held in memory that grows as it is written.
// Writing beyond the end extends it, with zero bytes in any gap.

#include "MallocBuffer.h"
#include "Stream.h"

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Size() const override { return size_; }
    void CopyFrom(TStream& source, std::uint64_t count) override;
    void Reserve(std::uint64_t size) override;

    // Sets the size; new bytes are zero. The position stays where it was.
    // An empty stream takes memory that the system gives as zeros, so a
    // large one costs nothing until written.
    void SetSize(std::uint64_t size);
    void Clear();

    const std::uint8_t* Memory() const { return data_.get(); }
    std::uint8_t* Memory() { return data_.get(); }

    // Hands over the stream's memory, Size() bytes, trimmed to that size, and
    // leaves the stream empty at position 0. Null when the stream is empty.
    MallocBuffer Release();

private:
    // Makes room for `end` bytes, zero-filling from the old size up to the
    // current position, and returns the write address at the position.
    std::uint8_t* PrepareWrite(std::uint64_t end);
    void SetCapacity(std::uint64_t capacity);
    void AllocateZeroed(std::uint64_t size);

    MallocBuffer data_;
    std::uint64_t size_ = 0;
    std::uint64_t capacity_ = 0;
};
