#pragma once
// TStream: a seekable byte stream. Positions and sizes are 64-bit, so the
// largest image the program meets (over 4 GB as a BMP) fits.

#include <cstddef>
#include <cstdint>

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to count bytes at the position; returns how many were read.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes count bytes at the position; returns how many were written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::uint64_t Size() const = 0;

    std::uint64_t Position() const { return position_; }
    // Any position is allowed, also beyond the end; a later write fills the gap.
    virtual void SetPosition(std::uint64_t position) { position_ = position; }

    // All or nothing: EReadError / EWriteError when the count is not met.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    // Appends count bytes of zero.
    void WriteZeros(std::size_t count);

    // Copies count bytes from source's position to this stream's position.
    // A memory stream reads them straight into its own storage.
    virtual void CopyFrom(TStream& source, std::uint64_t count);

    // A hint that the stream is about to hold `size` bytes in all, so that a
    // stream kept in memory can allocate once. Never changes the size.
    virtual void Reserve(std::uint64_t /*size*/) {}

protected:
    std::uint64_t position_ = 0;
};
