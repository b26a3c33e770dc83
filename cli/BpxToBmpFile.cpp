#include "BpxToBmpFile.h"

#include "BmpLayout.h"
#include "BpxHeader.h"
#include "DeferredOutputFile.h"
#include "FileStream.h"
#include "Format_BPX.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <vector>

namespace {

const std::array<std::uint8_t, 3> kZeros{}; // the most padding a row needs

// Collects pieces of the output and hands them to the system IOV_MAX at a
// time. The memory of a piece must stay valid until the next Flush.
class GatherWriter {
public:
    explicit GatherWriter(DeferredOutputFile& out) : out_(out) { pieces_.reserve(IOV_MAX); }

    void Add(const void* data, std::size_t count) {
        if (count == 0)
            return;
        pieces_.push_back({const_cast<void*>(data), count});
        if (pieces_.size() == IOV_MAX)
            Flush();
    }
    void Flush() {
        if (!pieces_.empty())
            out_.WriteGather(pieces_.data(), static_cast<int>(pieces_.size()));
        pieces_.clear();
    }

private:
    DeferredOutputFile& out_;
    std::vector<iovec> pieces_;
};

// Memory for a block of rows: a large block on huge pages where the system
// gives them (only a hint), a small one as any memory.
class RowBlock {
public:
    explicit RowBlock(std::size_t size) {
        constexpr std::size_t kHugePage = 2 * 1024 * 1024;
        const bool large = size > kHugePage / 2;
        const std::size_t alignment = large ? kHugePage : alignof(std::max_align_t);
        const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
        bytes_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(alignment, rounded)));
        if (!bytes_)
            throw std::bad_alloc();
        if (large)
            ::madvise(bytes_.get(), rounded, MADV_HUGEPAGE);
    }
    std::uint8_t* Data() { return bytes_.get(); }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> bytes_;
};

// The header of a BPX image; nullopt when the file's size does not match it.
std::optional<BpxHeader> readHeader(TFileStream& file) {
    std::uint8_t bytes[BpxHeader::Size];
    std::uint64_t size = file.Size();
    if (size < BpxHeader::Size || file.Read(bytes, sizeof bytes) != sizeof bytes)
        return std::nullopt;
    BpxHeader header = BpxHeader::FromBytes(bytes);
    if (size != header.FileSize())
        return std::nullopt;
    return header;
}

std::string emptyImage(const BpxHeader& image) {
    return "no picture to save (width " + std::to_string(image.width) + ", height " +
           std::to_string(image.height) + ")";
}

// The file and information headers as BPXToBMP writes them, with the colour
// count of the viewer's saved file (the converter leaves it at 0, "all").
struct EncodedHeaders {
    std::array<std::uint8_t, BMP_FILEHDR_SIZE> file;
    std::array<std::uint8_t, BMP_INFOHDR_SIZE> info;
};

EncodedHeaders savedFileHeaders(const BpxHeader& image) {
    TBMPHeader header = BMPHeaderFor(image.width, image.height);
    header.Info.clrUsed = BMP_COLOURS_8BIT;
    return {EncodeFileHeader(header.File), EncodeInfoHeader(header.Info)};
}

// The rows from the bottom one up, each followed by its padding, read a
// block at a time from the end of the file.
void writeRowsBottomUp(TFileStream& file, const BpxHeader& image, GatherWriter& writer) {
    const std::size_t width = image.width;
    const std::size_t padding = BmpRowStride(width, 8) - width;
    const std::uint32_t rowsPerBlock = static_cast<std::uint32_t>(
        std::clamp<std::size_t>(BpxRowBlockBytes / width, 1, image.height));
    RowBlock block(rowsPerBlock * width);
    for (std::uint32_t end = image.height; end > 0;) {
        std::uint32_t start = end > rowsPerBlock ? end - rowsPerBlock : 0;
        file.SetPosition(image.RowOffset(start));
        file.ReadBuffer(block.Data(), (end - start) * width);
        for (std::uint32_t row = end; row-- > start;) {
            writer.Add(block.Data() + (row - start) * width, width);
            writer.Add(kZeros.data(), padding);
        }
        writer.Flush(); // before the block is read over
        end = start;
    }
}

} // namespace

std::string WriteBpxAsBmp(const std::string& input, DeferredOutputFile& out) {
    TFileStream file(input, TFileStream::Mode::OpenRead);
    std::optional<BpxHeader> image = readHeader(file);
    if (!image)
        return "not a BPX image (its size does not match its header)";
    if (image->width == 0 || image->height == 0)
        return emptyImage(*image);
    const EncodedHeaders headers = savedFileHeaders(*image);
    out.SetPosition(0);
    GatherWriter writer(out);
    writer.Add(headers.file.data(), headers.file.size());
    writer.Add(headers.info.data(), headers.info.size());
    writer.Add(Palette.data(), sizeof(TPalette));
    writeRowsBottomUp(file, *image, writer);
    return {};
}
