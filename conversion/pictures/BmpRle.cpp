#include "BmpRle.h"

#include "FileStream.h"
#include "PictureReader.h"

#include <algorithm>
#include <array>

// Reads the codes through a buffer: one call to the file per 64 KiB. Rows
// are read bottom up as often as top down, so a seek outside the buffer
// fills it around the new offset.
class BmpRleRows::Codes {
public:
    Codes(TFileStream& file, std::uint64_t start, std::uint64_t end)
        : file_(file), start_(start), next_(start), end_(end) {}

    void Seek(std::uint64_t offset) {
        std::uint64_t bufferStart = next_ - held_;
        if (offset >= bufferStart && offset < next_) {
            pos_ = std::size_t(offset - bufferStart);
            return;
        }
        next_ = std::max(start_, offset - std::min<std::uint64_t>(offset, buffer_.size() / 2));
        held_ = pos_ = 0;
        Fill();
        pos_ = std::size_t(offset - (next_ - held_));
        if (pos_ > held_)
            throw EPictureFault("the RLE data ends before its end-of-picture code");
    }

    std::uint8_t Next() {
        if (pos_ == held_)
            Fill();
        return buffer_[pos_++];
    }
    std::uint64_t Offset() const { return next_ - (held_ - pos_); }

private:
    void Fill() {
        if (next_ >= end_)
            throw EPictureFault("the RLE data ends before its end-of-picture code");
        std::size_t count = std::size_t(std::min<std::uint64_t>(buffer_.size(), end_ - next_));
        file_.SetPosition(next_);
        held_ = file_.Read(buffer_.data(), count);
        if (held_ == 0)
            throw EPictureFault("the RLE data ends before its end-of-picture code");
        next_ += held_;
        pos_ = 0;
    }

    TFileStream& file_;
    std::uint64_t start_;
    std::uint64_t next_;
    std::uint64_t end_;
    std::array<std::uint8_t, 65536> buffer_;
    std::size_t held_ = 0;
    std::size_t pos_ = 0;
};

BmpRleRows::BmpRleRows(TFileStream& file, std::uint64_t start, std::uint64_t end,
                       std::uint32_t width, std::uint32_t height, bool fourBits)
    : width_(width), height_(height), fourBits_(fourBits), rows_(height),
      codes_(std::make_unique<Codes>(file, start, end)) {
    if (height == 0)
        return;
    rows_[0] = {start, 0, true};
    // Each row is entered once, from the codes of the rows before it.
    for (std::uint32_t y = 0; y < height; ++y)
        if (rows_[y].entered)
            Run(rows_[y], y, nullptr);
}

BmpRleRows::~BmpRleRows() = default;

void BmpRleRows::ReadRow(std::uint32_t y, std::uint8_t* row) {
    std::fill(row, row + width_, 0);
    if (rows_[y].entered)
        Run(rows_[y], y, row);
}

void BmpRleRows::Run(const RowStart& start, std::uint32_t y, std::uint8_t* row) {
    Codes& codes = *codes_;
    codes.Seek(start.offset);
    std::uint32_t x = start.x;
    auto put = [&](std::uint32_t count, auto pixel) {
        if (x + std::uint64_t(count) > width_)
            throw EPictureFault("an RLE run goes past the end of a row");
        for (std::uint32_t i = 0; i < count; ++i, ++x) {
            std::uint8_t index = pixel(i); // consumes the code bytes in either pass
            if (row)
                row[x] = index;
        }
    };
    for (;;) {
        std::uint8_t count = codes.Next(), value = codes.Next();
        if (count > 0) { // a run of one index, or of two alternating ones
            put(count, [&](std::uint32_t i) -> std::uint8_t {
                return fourBits_ ? (i % 2 ? value & 0x0F : value >> 4) : value;
            });
        } else if (value == 0) { // end of row
            return Leave(codes, y + 1, 0, row == nullptr);
        } else if (value == 1) { // end of picture
            return;
        } else if (value == 2) { // move right and down
            std::uint32_t dx = codes.Next(), dy = codes.Next();
            if (x + dx > width_)
                throw EPictureFault("an RLE move goes past the end of a row");
            if (dy > 0)
                return Leave(codes, y + dy, x + dx, row == nullptr);
            x += dx;
        } else { // `value` indices as they are, padded to a 16-bit boundary
            std::uint32_t bytes = fourBits_ ? (value + 1) / 2 : value;
            std::uint8_t held = 0;
            put(value, [&](std::uint32_t i) -> std::uint8_t {
                if (!fourBits_)
                    return codes.Next();
                if (i % 2 == 0)
                    held = codes.Next();
                return i % 2 ? held & 0x0F : held >> 4;
            });
            if (bytes % 2)
                codes.Next();
        }
    }
}

void BmpRleRows::Leave(Codes& codes, std::uint64_t toRow, std::uint32_t toX, bool firstPass) {
    if (!firstPass)
        return;
    if (toRow < height_) {
        rows_[toRow] = {codes.Offset(), toX, true};
        return;
    }
    // Below the last row only moves and the end may follow.
    for (;;) {
        std::uint8_t count, value;
        try {
            count = codes.Next();
            value = codes.Next();
        } catch (const EPictureFault&) {
            return; // no end-of-picture code after the last row: nothing is lost
        }
        if (count > 0 || value > 2)
            throw EPictureFault("the RLE data runs past the picture");
        if (value == 1)
            return;
        if (value == 2) {
            codes.Next();
            codes.Next();
        }
    }
}
