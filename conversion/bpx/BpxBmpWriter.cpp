#include "BpxBmpWriter.h"

#include "FileStream.h"
#include "Stream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace {

const std::array<std::uint8_t, 3> kZeros{}; // the most padding a row needs

// Collects pieces of the output and hands them on IOV_MAX at a time. The
// memory of a piece must stay valid until the next Flush.
class GatherWriter {
public:
    explicit GatherWriter(const BpxBmpWriter::GatherWrite& write) : write_(write) {
        pieces_.reserve(IOV_MAX);
    }

    void Add(const void* data, std::size_t count) {
        if (count == 0)
            return;
        pieces_.push_back({const_cast<void*>(data), count});
        if (pieces_.size() == IOV_MAX)
            Flush();
    }
    void Flush() {
        if (!pieces_.empty())
            write_(pieces_.data(), static_cast<int>(pieces_.size()));
        pieces_.clear();
    }

private:
    const BpxBmpWriter::GatherWrite& write_;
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

} // namespace

BpxBmpWriter::BpxBmpWriter(const BpxHeader& picture, const TPalette& palette,
                           std::uint32_t coloursUsed)
    : rows_(picture), palette_(palette) {
    TBMPHeader header = BMPHeaderFor(picture);
    header.Info.clrUsed = coloursUsed;
    fileSize_ = header.File.fileSize;
    fileHeader_ = EncodeFileHeader(header.File);
    infoHeader_ = EncodeInfoHeader(header.Info);
}

void BpxBmpWriter::WriteHeaders(TStream& out) const {
    out.WriteBuffer(fileHeader_.data(), fileHeader_.size());
    out.WriteBuffer(infoHeader_.data(), infoHeader_.size());
    out.WriteBuffer(palette_.data(), sizeof(TPalette));
}

void BpxBmpWriter::CopyRows(TFileStream& bpx, TStream& out) const {
    // In the BMP's order, the bottom row first.
    for (std::uint32_t k = 0; k < rows_.picture.height; ++k) {
        bpx.SetPosition(rows_.SourceOffset(k));
        out.CopyFrom(bpx, rows_.picture.width);
        out.WriteZeros(rows_.padding);
    }
}

void BpxBmpWriter::ReadRowsInPlace(TFileStream& bpx, std::uint8_t* pixels) const {
    const std::uint32_t height = rows_.picture.height;
    const std::size_t width = rows_.picture.width;
    const std::uint32_t perBlock = rows_.RowsPerBlock();
    std::vector<iovec> pieces(perBlock);
    for (std::uint32_t k = 0; k < height;) {
        const std::uint32_t count = std::min(perBlock, height - k);
        const std::uint64_t offset = rows_.SourceOffset(k + count - 1);
        if (!bpx.HoleSpans(offset, std::uint64_t(count) * width)) {
            // The block's top row first, as the file holds them.
            for (std::uint32_t i = 0; i < count; ++i)
                pieces[i] = {pixels + std::uint64_t(k + count - 1 - i) * rows_.stride, width};
            bpx.SetPosition(offset);
            bpx.ReadScatter(pieces.data(), static_cast<int>(count));
        }
        k += count;
    }
}

// BMP rows k to k + count - 1 are the BPX rows from SourceRow(k) up to
// SourceRow(k + count - 1), which lie together in the file: a block is one
// read, from the end of the file towards its start.
void BpxBmpWriter::WriteGathered(TFileStream& bpx, const GatherWrite& write) const {
    GatherWriter writer(write);
    writer.Add(fileHeader_.data(), fileHeader_.size());
    writer.Add(infoHeader_.data(), infoHeader_.size());
    writer.Add(palette_.data(), sizeof(TPalette));
    const std::size_t width = rows_.picture.width;
    const std::uint32_t height = rows_.picture.height;
    const std::uint32_t rowsPerBlock = rows_.RowsPerBlock();
    RowBlock block(rowsPerBlock * width);
    for (std::uint32_t k = 0; k < height;) {
        const std::uint32_t count = std::min(rowsPerBlock, height - k);
        const std::uint32_t top = rows_.SourceRow(k + count - 1);
        bpx.SetPosition(rows_.SourceOffset(k + count - 1));
        bpx.ReadBuffer(block.Data(), count * width);
        for (std::uint32_t i = 0; i < count; ++i) {
            writer.Add(block.Data() + (rows_.SourceRow(k + i) - top) * width, width);
            writer.Add(kZeros.data(), rows_.padding);
        }
        writer.Flush(); // before the block is read over
        k += count;
    }
    writer.Flush();
}
