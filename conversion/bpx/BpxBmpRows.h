#pragma once
// How a BPX picture is laid out as the pixel rows of an 8-bit BMP file: the
// BMP keeps the bottom row first, each row made up with zeros to a multiple
// of 4 bytes. Every writer of BMP files from BPX images takes its row order,
// offsets and padding from here.

#include "BmpLayout.h"
#include "BpxHeader.h"

#include <cstdint>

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
};
