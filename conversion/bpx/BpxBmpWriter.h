#pragma once
// The BMP file of a BPX image, written in one place for both its writers:
// the file and information headers, the colour table, then the pixel rows
// bottom up, each made up with zeros to its stride (BpxBmpRows). The
// viewer's image (BPXToBMP) leaves the count of colours used at 0, "all";
// the files bpxconv and the window's export save state 256, as the viewer's
// own saved files do. That field is the only difference between them.

#include "BpxBmpRows.h"
#include "Format_BPX.h"

#include <array>
#include <cstdint>
#include <functional>
#include <sys/uio.h>

class TFileStream;
class TStream;

// The count of colours used, as each writer states it.
inline constexpr std::uint32_t BmpColoursAll = 0;
inline constexpr std::uint32_t BmpColoursStated = BMP_COLOURS_8BIT;

class BpxBmpWriter {
public:
    // `palette` must outlive the writer.
    BpxBmpWriter(const BpxHeader& picture, const TPalette& palette, std::uint32_t coloursUsed);

    const BpxBmpRows& Rows() const { return rows_; }
    std::uint32_t FileSize() const { return fileSize_; }

    // The headers and the colour table at the stream's position: three
    // writes, the colour table one of its own.
    void WriteHeaders(TStream& out) const;
    // The rows from `bpx`, one by one, into any stream after the headers.
    void CopyRows(TFileStream& bpx, TStream& out) const;
    // The rows straight into their places in `pixels` (the memory after the
    // colour table), which the caller filled with zeros: a block of rows is
    // one read, scattered to the rows in the BMP's order, and the padding
    // stays as it is. A block that the file holds as a hole (a sparse file)
    // is not read at all: its pixels are zero already, and memory never
    // written costs nothing until it is looked at.
    void ReadRowsInPlace(TFileStream& bpx, std::uint8_t* pixels) const;

    // The whole file handed to `write` as a list of pieces (headers, colour
    // table, then row, padding, row, ...) with no byte copied in between:
    // the rows are read in large blocks from the end of `bpx`, the padding
    // comes from one shared block of zeros. The pieces' memory is valid
    // during the call only.
    using GatherWrite = std::function<void(const iovec* pieces, int count)>;
    void WriteGathered(TFileStream& bpx, const GatherWrite& write) const;

private:
    BpxBmpRows rows_;
    const TPalette& palette_;
    std::uint32_t fileSize_;
    std::array<std::uint8_t, BMP_FILEHDR_SIZE> fileHeader_;
    std::array<std::uint8_t, BMP_INFOHDR_SIZE> infoHeader_;
};
