/*
 * Keeps the stream's position in the object and not in the descriptor: each transfer names its own
 * offset. Small writes gather in pending_, one unbroken run of bytes that starts at pendingStart_,
 * and reach the file through Flush and WriteOut. Reads, scattered reads and gathered writes flush
 * first, so they act on a file that holds the earlier writes. A failed flush, read or gathered
 * write throws with the errno, while a large direct Write returns 0 and Close returns false.
 */
#include "FileStream.h"

#include "Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kWriteBufferSize = 256 * 1024;

// Opens without blocking (a named pipe would otherwise wait for a writer)
// and accepts nothing but a regular file: a folder opens on Linux too.
// Sets errno on failure: EISDIR for a folder, 0 for another kind of file.
int openRegularFileForReading(const std::string& fileName) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno
                : S_ISREG(st.st_mode) ? -1
                : S_ISDIR(st.st_mode) ? EISDIR
                                      : 0;
    // Here -1 marks a regular file. Closing may change errno, so the reason is put back after it.
    if (error >= 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

TFileStream::TFileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
    if (mode == Mode::OpenRead) {
        fd_ = fileName.empty() ? -1 : openRegularFileForReading(fileName);
        if (fd_ < 0)
            throw EFOpenError(fileName, fileName.empty() ? ENOENT : errno);
    } else {
        fd_ = fileName.empty()
                  ? -1
                  : ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw EFCreateError(fileName, fileName.empty() ? ENOENT : errno);
    }
}

TFileStream::TFileStream(int fd, std::string fileName) : fd_(fd), fileName_(std::move(fileName)) {}

// The result of Close is dropped here, because a destructor must not throw; a last write that
// fails is only seen by code that flushes or closes first.
TFileStream::~TFileStream() {
    Close();
}

bool TFileStream::Close() {
    if (fd_ < 0)
        return true;
    bool ok = true;
    try {
        Flush();
    } catch (const EWriteError&) {
        ok = false;
    }
    if (::close(fd_) != 0)
        ok = false;
    // The descriptor is given up even when close fails: its number may already belong to another
    // file, and a second Close must do nothing.
    fd_ = -1;
    return ok;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    Flush();
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(position_ + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) // the position stays: nothing of this read counts
            throw EReadError(errno);
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    position_ += done;
    return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    if (count == 0)
        return 0;
    // The buffer can hold one unbroken run only. With 100 bytes pending from offset 0, a write at
    // 100 joins them, and one at 40 sends them out first.
    if (!pending_.empty() && position_ != pendingStart_ + pending_.size())
        Flush();
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    if (pending_.empty())
        pendingStart_ = position_;
    // With 262000 bytes pending, 200 more would pass 262144: the old ones go out and the 200 start
    // a new run. A block of 262144 bytes or more skips the copy into the buffer.
    if (pending_.size() + count > kWriteBufferSize) {
        Flush();
        if (count >= kWriteBufferSize) {
            if (!WriteOut(in, count, position_))
                return 0;
            position_ += count;
            return count;
        }
        pendingStart_ = position_;
    }
    if (pending_.capacity() < kWriteBufferSize)
        pending_.reserve(kWriteBufferSize);
    pending_.insert(pending_.end(), in, in + count);
    position_ += count;
    return count;
}

void TFileStream::Flush() {
    if (pending_.empty())
        return;
    bool ok = WriteOut(pending_.data(), pending_.size(), pendingStart_);
    // Cleared after a failure too, so the lost bytes are not tried again by the next Flush or by
    // Close.
    pending_.clear();
    if (!ok)
        throw EWriteError(lastError_);
}

bool TFileStream::WriteOut(const std::uint8_t* data, std::size_t count, std::uint64_t offset) {
    while (count > 0) {
        ssize_t n = ::pwrite(fd_, data, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as an I/O error; otherwise the loop might never end.
        if (n <= 0) {
            lastError_ = n < 0 ? errno : EIO;
            errno = lastError_; // for the caller of Write, which returns short
            return false;
        }
        data += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

void TFileStream::WriteGather(const iovec* pieces, int count) {
    Flush();
    // The system may take fewer bytes than asked: go on from where it stopped,
    // never changing the caller's pieces.
    while (count > 0) {
        if (pieces[0].iov_len == 0) {
            ++pieces;
            --count;
            continue;
        }
        ssize_t n = ::pwritev(fd_, pieces, std::min(count, IOV_MAX), static_cast<off_t>(position_));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError(n < 0 ? errno : EIO);
        position_ += static_cast<std::uint64_t>(n);
        auto done = static_cast<std::size_t>(n);
        // Pieces of 10 and 20 bytes with 15 taken: the first is passed over, done becomes 5, and
        // WriteOut sends the other 15 bytes.
        while (count > 0 && done >= pieces[0].iov_len) {
            done -= pieces[0].iov_len;
            ++pieces;
            --count;
        }
        if (done > 0) { // the rest of a piece cut short
            const auto* rest = static_cast<const std::uint8_t*>(pieces[0].iov_base) + done;
            std::size_t left = pieces[0].iov_len - done;
            if (!WriteOut(rest, left, position_))
                throw EWriteError(lastError_);
            position_ += left;
            ++pieces;
            --count;
        }
    }
}

void TFileStream::ReadScatter(const iovec* pieces, int count) {
    Flush();
    std::vector<iovec> left(pieces, pieces + count); // cut as the reads go on
    iovec* next = left.data();
    while (count > 0) {
        if (next->iov_len == 0) {
            ++next;
            --count;
            continue;
        }
        ssize_t n = ::preadv(fd_, next, std::min(count, IOV_MAX), static_cast<off_t>(position_));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError(errno);
        if (n == 0)
            throw EReadError();
        position_ += static_cast<std::uint64_t>(n);
        // The copied pieces are cut in place: of 10 and 20 bytes with 15 read, the first is used
        // up and the second keeps 15, starting 5 further on.
        for (auto done = static_cast<std::size_t>(n); done > 0;) {
            const std::size_t taken = std::min(done, next->iov_len);
            next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + taken;
            next->iov_len -= taken;
            done -= taken;
            if (next->iov_len == 0) {
                ++next;
                --count;
            }
        }
    }
}

bool TFileStream::HoleSpans(std::uint64_t offset, std::uint64_t count) const {
    struct stat st {};
    if (count == 0 || ::fstat(fd_, &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) < offset + count)
        return false;
    // Finds the first stored byte from offset on; the span is a hole when that lies at or past its
    // end. For 4096 bytes at 0, data at 8192 gives true, data at 2048 false.
    const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) // ENXIO: nothing but a hole up to the end
        return errno == ENXIO;
    return static_cast<std::uint64_t>(data) >= offset + count;
}

std::uint64_t TFileStream::Size() const {
    struct stat st {};
    std::uint64_t onDisk = ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (pending_.empty())
        return onDisk;
    // Pending bytes may overlap the file: 20 at offset 90 of a 100-byte file give 110, at offset
    // 40 still 100.
    return std::max<std::uint64_t>(onDisk, pendingStart_ + pending_.size());
}
