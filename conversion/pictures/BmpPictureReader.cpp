// BMP pictures row by row: uncompressed rows are read where they lie in the
// file, RLE rows through BmpRleRows; 1- and 4-bit indices are spread to a
// byte each, true colour becomes red, green, blue, alpha.

#include "BmpPictureHeader.h"
#include "BmpRle.h"
#include "FileStream.h"
#include "LittleEndian.h"
#include "PictureReader.h"

#include <bit>

namespace {

// One channel of a true-colour pixel: where its bits are and how to widen
// them to 8 bits (rounded, so 8-bit fields stay exact).
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    // The field's highest value once shifted down; 0 marks a channel without a mask.
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        // A mask of 0 has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined. For
        // 0x03E0 the shift is 5 and `max` 31.
        if (mask) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    std::uint8_t Get(std::uint32_t pixel, std::uint8_t absent) const {
        if (!max)
            return absent;
        // 64 bits hold v * 255 even for a mask of all 32 bits. Adding half of `max` rounds: 16 of
        // 31 gives (4080 + 15) / 31 = 132, and 31 gives 255.
        std::uint64_t v = (pixel & mask) >> shift;
        return std::uint8_t((v * 255 + max / 2) / max);
    }
};

// Hands out rows from the top down, whatever order the file has, and keeps the file open for its
// whole life. Between two rewinds ReadRow may be called at most `height` times; past that the row
// number leaves the picture.
class BmpPictureReader : public PictureReader {
public:
    explicit BmpPictureReader(std::unique_ptr<TFileStream> file)
        : file_(std::move(file)),
          header_(ReadBmpPictureHeader(*file_)), channels_{Channel(header_.masks[0]),
                                                           Channel(header_.masks[1]),
                                                           Channel(header_.masks[2]),
                                                           Channel(header_.masks[3])} {
        layout_.width = header_.width;
        layout_.height = header_.height;
        layout_.indexed = header_.Indexed();
        layout_.colourTable = header_.colourTable;
        // The table's fourth byte is not used as alpha, so the palette is made opaque.
        layout_.alpha.fill(255);
        // A full stored row with its padding; this size is also the step from row to row in
        // ReadRow.
        stored_.resize(std::size_t(BmpRowStride(header_.width, header_.bitCount)));
    }

    void ReadRow(std::uint8_t* row) override {
        std::uint32_t y = next_++;
        // In a bottom-up picture of 10 rows, the first row asked for is stored row 9.
        std::uint32_t stored = header_.topDown ? y : header_.height - 1 - y;
        if (header_.compression == BmpCompression::Rle8 ||
            header_.compression == BmpCompression::Rle4)
            return Rle().ReadRow(stored, row);
        file_->SetPosition(header_.pixelOffset + stored * std::uint64_t(stored_.size()));
        // Asks for the pixels without their padding, which the file may lack after its last row.
        std::size_t want = std::size_t(header_.RowBytes());
        if (file_->Read(stored_.data(), want) != want)
            throw EPictureFault("the file is truncated");
        if (layout_.indexed)
            SpreadIndices(row);
        else
            ToRgba(row);
    }

    // Only the counter goes back; the row starts found for RLE stay, so a second pass does not
    // search for them again.
    void Rewind() override { next_ = 0; }

private:
    // Building BmpRleRows runs through the codes of the whole picture, so broken RLE data throws
    // at the first ReadRow, not on opening.
    BmpRleRows& Rle() {
        if (!rle_)
            rle_ = std::make_unique<BmpRleRows>(*file_, header_.pixelOffset, header_.pixelEnd,
                                                header_.width, header_.height,
                                                header_.compression == BmpCompression::Rle4);
        return *rle_;
    }

    void SpreadIndices(std::uint8_t* row) const {
        const unsigned bits = header_.bitCount, perByte = 8 / bits, mask = (1u << bits) - 1;
        for (std::uint32_t x = 0; x < header_.width; ++x) {
            // The leftmost pixel sits in the highest bits: with 4 bits the shifts are 4, then 0;
            // with 1 bit, x = 5 gives 8 - 6 = 2.
            unsigned shift = 8 - bits * (x % perByte + 1);
            row[x] = std::uint8_t((stored_[x / perByte] >> shift) & mask);
        }
    }

    void ToRgba(std::uint8_t* row) const {
        const unsigned bytes = header_.bitCount / 8;
        for (std::uint32_t x = 0; x < header_.width; ++x) {
            const std::uint8_t* p = stored_.data() + std::size_t(x) * bytes;
            // Puts the little-endian pixel together from 2, 3 or 4 bytes, so that the masks apply
            // to one number at each depth.
            std::uint32_t pixel = ReadU16LE(p);
            if (bytes >= 3)
                pixel |= std::uint32_t(p[2]) << 16;
            if (bytes == 4)
                pixel |= std::uint32_t(p[3]) << 24;
            std::uint8_t* out = row + std::size_t(x) * 4;
            for (int c = 0; c < 3; ++c)
                out[c] = channels_[c].Get(pixel, 0);
            // Without an alpha mask the pixel is opaque, while a missing colour counts as 0.
            out[3] = channels_[3].Get(pixel, 255);
        }
    }

    // The order of these members matters: header_ is read through file_, and channels_ is built
    // from header_'s masks.
    std::unique_ptr<TFileStream> file_;
    BmpPictureHeader header_;
    Channel channels_[4];
    std::vector<std::uint8_t> stored_; // one row as the file stores it
    std::unique_ptr<BmpRleRows> rle_;  // checked on the first RLE row
    std::uint32_t next_ = 0;
};

} // namespace

// The headers are read in the constructor, so an unsupported file throws EPictureFault from here.
std::unique_ptr<PictureReader> OpenBmpPicture(std::unique_ptr<TFileStream> file) {
    return std::make_unique<BmpPictureReader>(std::move(file));
}
