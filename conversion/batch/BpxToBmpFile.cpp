#include "BpxToBmpFile.h"

#include "BmpLayout.h"
#include "BpxBmpRows.h"
#include "BpxHeader.h"
#include "BpxInput.h"
#include "DeferredOutputFile.h"
#include "FileStream.h"
#include "Format_BPX.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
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

// The file and information headers as BPXToBMP writes them, with the colour
// count of the viewer's saved file (the converter leaves it at 0, "all").
struct EncodedHeaders {
    std::array<std::uint8_t, BMP_FILEHDR_SIZE> file;
    std::array<std::uint8_t, BMP_INFOHDR_SIZE> info;
};

EncodedHeaders savedFileHeaders(const BpxHeader& image) {
    TBMPHeader header = BMPHeaderFor(image);
    header.Info.clrUsed = BMP_COLOURS_8BIT;
    return {EncodeFileHeader(header.File), EncodeInfoHeader(header.Info)};
}

// The rows from the bottom one up, each followed by its padding, read a
// block at a time from the end of the file: BMP rows k to k + count - 1 are
// the BPX rows from SourceRow(k) up to SourceRow(k + count - 1), which lie
// together in the file.
void writeRowsBottomUp(TFileStream& file, const BpxBmpRows& rows, GatherWriter& writer) {
    const std::size_t width = rows.picture.width;
    const std::uint32_t height = rows.picture.height;
    const std::uint32_t rowsPerBlock = rows.RowsPerBlock();
    RowBlock block(rowsPerBlock * width);
    for (std::uint32_t k = 0; k < height;) {
        const std::uint32_t count = std::min(rowsPerBlock, height - k);
        const std::uint32_t top = rows.SourceRow(k + count - 1);
        file.SetPosition(rows.SourceOffset(k + count - 1));
        file.ReadBuffer(block.Data(), count * width);
        for (std::uint32_t i = 0; i < count; ++i) {
            writer.Add(block.Data() + (rows.SourceRow(k + i) - top) * width, width);
            writer.Add(kZeros.data(), rows.padding);
        }
        writer.Flush(); // before the block is read over
        k += count;
    }
}

} // namespace

std::string WriteBpxAsBmp(const std::string& input, DeferredOutputFile& out,
                          const TPalette& palette) {
    TFileStream file(input, TFileStream::Mode::OpenRead);
    const BpxInput bpx = ReadBpxInput(file);
    if (!bpx.refusal.empty())
        return bpx.refusal;
    const BpxHeader& image = bpx.header;
    const EncodedHeaders headers = savedFileHeaders(image);
    out.SetPosition(0);
    GatherWriter writer(out);
    writer.Add(headers.file.data(), headers.file.size());
    writer.Add(headers.info.data(), headers.info.size());
    writer.Add(palette.data(), sizeof(TPalette));
    writeRowsBottomUp(file, BpxBmpRows(image), writer);
    return {};
}
