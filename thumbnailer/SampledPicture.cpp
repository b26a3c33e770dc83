/*
 * Shrinks a BPX file by picking one source pixel for each thumbnail pixel, without blending, so
 * the result still holds palette indices. SamplePicture checks the file's size against its header,
 * gets the dimensions from FitThumbnail, then reads through ReadOnlyFile just the rows that
 * pickedSource chooses. Problems found on the way are thrown as BadPicture.
 */
#include "SampledPicture.h"

#include "BpxHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out. Opened without blocking, so that a
// named pipe is refused at once instead of waiting for a writer.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& name)
        : name_(name), fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        // When this throws, the destructor does not run, so close never sees a negative
        // descriptor.
        if (fd_ < 0)
            fail("cannot be opened");
    }
    ~ReadOnlyFile() { ::close(fd_); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    std::uint64_t size() const {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            fail("cannot be read");
        if (!S_ISREG(st.st_mode))
            throw BadPicture(name_ + ": not a regular file");
        return static_cast<std::uint64_t>(st.st_size);
    }

    // Reads exactly count bytes at offset.
    void readAt(void* buffer, std::size_t count, std::uint64_t offset) const {
        auto* at = static_cast<std::uint8_t*>(buffer);
        while (count > 0) {
            // pread may return fewer bytes than asked for, so the loop advances by what it got.
            // Zero means the end of the file, for example when it shrank after size() was taken.
            ssize_t got = ::pread(fd_, at, count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                fail("cannot be read");
            if (got == 0)
                throw BadPicture(name_ + ": ends early");
            at += got;
            offset += std::uint64_t(got);
            count -= std::size_t(got);
        }
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw BadPicture(name_ + ": " + what + " (" + std::strerror(errno) + ")");
    }

    std::string name_;
    int fd_;
};

// The source coordinate under the centre of thumbnail pixel `at` of `count`.
std::uint32_t pickedSource(std::uint32_t at, std::uint32_t count, std::uint32_t sourceCount) {
    // Picking 4 of 10 gives 1, 3, 6 and 8. The result stays below sourceCount for at < count, and
    // equals `at` when both counts are the same. The 64-bit product cannot overflow.
    return static_cast<std::uint32_t>((2 * std::uint64_t(at) + 1) * sourceCount / (2 * count));
}

std::uint32_t scaled(std::uint32_t side, std::uint32_t maxSide, std::uint32_t longer) {
    // Rounds side * maxSide / longer to the nearest: 100 of 1000 at maxSide 128 is 12.8, so 26600
    // / 2000 gives 13. A very thin picture would round to 0 and keeps one pixel instead.
    std::uint64_t rounded = (2 * std::uint64_t(side) * maxSide + longer) / (2 * longer);
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(rounded, 1));
}

} // namespace

ThumbnailSize FitThumbnail(std::uint32_t width, std::uint32_t height, std::uint32_t maxSide) {
    std::uint32_t longer = std::max(width, height);
    // Never enlarges. Past this line longer is above maxSide, hence not zero, and scaled can
    // divide by it.
    if (longer <= maxSide)
        return {width, height};
    return {scaled(width, maxSide, longer), scaled(height, maxSide, longer)};
}

SampledPicture SamplePicture(const std::string& fileName, std::uint32_t maxSide) {
    ReadOnlyFile file(fileName);
    std::uint64_t fileSize = file.size();
    std::uint8_t headerBytes[BpxHeader::Size];
    if (fileSize < BpxHeader::Size)
        throw BadPicture(fileName + ": not a BPX image (shorter than its header)");
    file.readAt(headerBytes, sizeof headerBytes, 0);
    BpxHeader header = BpxHeader::FromBytes(headerBytes);
    if (header.FileSize() != fileSize)
        throw BadPicture(fileName + ": not a BPX image (its size does not match its header)");
    if (header.PixelCount() == 0)
        throw BadPicture(fileName + ": the BPX image holds no pixel");

    ThumbnailSize size = FitThumbnail(header.width, header.height, maxSide);
    SampledPicture picture{size.width, size.height, {}};
    picture.indices.resize(std::size_t(size.width) * size.height);
    std::vector<std::uint8_t> row(header.width);
    std::vector<std::uint32_t> columns(size.width);
    for (std::uint32_t x = 0; x < size.width; ++x)
        columns[x] = pickedSource(x, size.width, header.width);
    for (std::uint32_t y = 0; y < size.height; ++y) {
        // One whole source row is held at a time, so memory depends on the width and not on the
        // file's size.
        file.readAt(row.data(), row.size(),
                    header.RowOffset(pickedSource(y, size.height, header.height)));
        std::uint8_t* out = picture.indices.data() + std::size_t(y) * size.width;
        for (std::uint32_t x = 0; x < size.width; ++x)
            out[x] = row[columns[x]];
    }
    return picture;
}
