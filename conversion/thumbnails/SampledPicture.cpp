/*
 * Builds a thumbnail's indices from a BPX file while holding a single source row in memory.
 * SamplePicture calls sample, which checks the header, fits the size, works out the source column
 * for each thumbnail column once, then seeks to each picked row and copies the picked pixels.
 * Stream errors are turned into BadPicture on the way out, while a BadPicture thrown by sample
 * itself passes through unchanged.
 */
#include "SampledPicture.h"

#include "BpxHeader.h"
#include "Exceptions.h"
#include "FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The reasons the file stream gives, as the thumbnail service shows them:
// with the file's name and the system's word for the fault.
std::string openFault(const EFOpenError& error) {
    // 0: a file of a kind that is refused (a named pipe, a device)
    if (error.ErrorCode == 0 || error.ErrorCode == EISDIR)
        return "not a regular file";
    return std::string("cannot be opened (") + std::strerror(error.ErrorCode) + ")";
}

std::string readFault(const EReadError& error) {
    // 0: the file ended before the rows its size promised (it shrank)
    if (error.ErrorCode == 0)
        return "ends early";
    return std::string("cannot be read (") + std::strerror(error.ErrorCode) + ")";
}

// Call this only for a failed check: whatever is not ShorterThanHeader gets the size mismatch
// text.
const char* headerFault(BpxFault fault) {
    return fault == BpxFault::ShorterThanHeader
               ? "not a BPX image (shorter than its header)"
               : "not a BPX image (its size does not match its header)";
}

// The source coordinate under the centre of thumbnail pixel `at` of `count`.
std::uint32_t pickedSource(std::uint32_t at, std::uint32_t count, std::uint32_t sourceCount) {
    // The centre lies at (at + 1/2) * sourceCount / count, doubled here to stay in whole numbers.
    // From 8 source pixels to 2, the picks are 1 * 8 / 4 = 2 and 3 * 8 / 4 = 6. The result stays
    // below sourceCount, and equal counts give back `at` itself.
    return static_cast<std::uint32_t>((2 * std::uint64_t(at) + 1) * sourceCount / (2 * count));
}

// Rounds to nearest by adding half the divisor: side 200 of a 300 x 200 picture at maxSide 128
// gives (51200 + 300) / 600 = 85. The floor of 1 keeps a very thin picture from losing a side.
std::uint32_t scaled(std::uint32_t side, std::uint32_t maxSide, std::uint32_t longer) {
    std::uint64_t rounded = (2 * std::uint64_t(side) * maxSide + longer) / (2 * longer);
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(rounded, 1));
}

} // namespace

ThumbnailSize FitThumbnail(std::uint32_t width, std::uint32_t height, std::uint32_t maxSide) {
    std::uint32_t longer = std::max(width, height);
    // This return also covers a picture of 0 x 0, so scaled never divides by zero.
    if (longer <= maxSide)
        return {width, height};
    return {scaled(width, maxSide, longer), scaled(height, maxSide, longer)};
}

namespace {

SampledPicture sample(const std::string& fileName, std::uint32_t maxSide) {
    TFileStream file(fileName, TFileStream::Mode::OpenRead);
    const BpxHeaderCheck check = ReadBpxHeader(file);
    if (!check)
        throw BadPicture(fileName + ": " + headerFault(check.fault));
    const BpxHeader& header = check.header;
    // Must come before the sampling: a 0 x 1000 picture at maxSide 256 would be given width 1, and
    // columns[0] would then index an empty row.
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
        file.SetPosition(header.RowOffset(pickedSource(y, size.height, header.height)));
        file.ReadBuffer(row.data(), row.size());
        std::uint8_t* out = picture.indices.data() + std::size_t(y) * size.width;
        for (std::uint32_t x = 0; x < size.width; ++x)
            out[x] = row[columns[x]];
    }
    return picture;
}

} // namespace

SampledPicture SamplePicture(const std::string& fileName, std::uint32_t maxSide) {
    try {
        return sample(fileName, maxSide);
    } catch (const EFOpenError& error) {
        throw BadPicture(fileName + ": " + openFault(error));
    } catch (const EReadError& error) {
        throw BadPicture(fileName + ": " + readFault(error));
    }
}
