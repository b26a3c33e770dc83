#pragma once
// How a BPX picture is laid out as the pixel rows of an 8-bit BMP file: the
// BMP keeps the bottom row first, each row made up with zeros to a multiple
// of 4 bytes. Every writer of BMP files from BPX images takes its row order,
// offsets and padding from here.

#include "BmpLayout.h"
#include "BpxHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Bytes of the input read at a time; at least one row. Small enough to stay
// in the processor's cache between the read and the write, and one huge page
// where the system gives them (fewer misses of the address cache in both
// copies: about a tenth of the run at 16384 x 16384). Measured: from 256 KiB
// to 2 MiB as fast, slower at 8 MiB, and faster than mapping the file, whose
// page faults cost more than the copy they save.
inline constexpr std::size_t BpxRowBlockBytes = 2 * 1024 * 1024;

struct BpxBmpRows {
    explicit BpxBmpRows(const BpxHeader& header)
        : picture(header), stride(BmpRowStride(header.width, 8)),
          padding(static_cast<std::uint32_t>(stride - header.width)) {}

    BpxHeader picture;
    std::uint64_t stride;  // bytes of one BMP row, padding included
    std::uint32_t padding; // zeros after each row's pixels: 0 to 3

    // The pixel rows of the BMP file: at most 65536 × 65535 bytes, which
    // fits the header's 32-bit field.
    std::uint32_t ImageBytes() const { return static_cast<std::uint32_t>(stride * picture.height); }
    // The BPX row stored as BMP row `k`, counted in file order (0: the bottom row).
    std::uint32_t SourceRow(std::uint32_t k) const { return picture.height - 1 - k; }
    // Where that row's pixels start in the BPX file.
    std::uint64_t SourceOffset(std::uint32_t k) const { return picture.RowOffset(SourceRow(k)); }
    // Rows in one block read: BMP rows k to k + count - 1 are the BPX rows
    // from SourceRow(k + count - 1) to SourceRow(k), which lie together in
    // the file, so a block is one read starting at SourceOffset(k + count - 1).
    std::uint32_t RowsPerBlock() const {
        return static_cast<std::uint32_t>(
            std::clamp<std::size_t>(BpxRowBlockBytes / std::max<std::size_t>(picture.width, 1), 1,
                                    std::max<std::size_t>(picture.height, 1)));
    }
};
