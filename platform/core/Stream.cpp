/*
 * Builds the all-or-nothing and bulk operations on the virtual Read and Write, moving long runs
 * through fixed-size chunks.
 */
#include "Stream.h"

#include "Exceptions.h"

#include <algorithm>
#include <array>
#include <cerrno>

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    // Cleared first so that a short write that sets no errno is not reported with a stale one.
    errno = 0;
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(errno); // as the failed write left it
}

void TStream::WriteZeros(std::size_t count) {
    static const std::array<std::uint8_t, 4096> zeros{};
    while (count > 0) {
        std::size_t chunk = std::min(count, zeros.size());
        WriteBuffer(zeros.data(), chunk);
        count -= chunk;
    }
}

void TStream::CopyFrom(TStream& source, std::uint64_t count) {
    std::array<std::uint8_t, 64 * 1024> buffer;
    while (count > 0) {
        std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
        // A source that ends early throws here, with the earlier chunks already written to this
        // stream.
        source.ReadBuffer(buffer.data(), chunk);
        WriteBuffer(buffer.data(), chunk);
        count -= chunk;
    }
}
