#pragma once
// RLE4 and RLE8 pixel data of a BMP picture, read one row at a time in any
// order. A first pass checks the whole stream and notes where each row's
// codes start (an offset and the column the codes begin at), so a row is
// decoded on its own later and memory never holds more than one row.

#include <cstdint>
#include <memory>
#include <vector>

class TFileStream;

class BmpRleRows {
public:
    // Checks the codes between `start` and `end` for a picture of the given
    // size; EPictureFault when they run past the picture or the data.
    BmpRleRows(TFileStream& file, std::uint64_t start, std::uint64_t end, std::uint32_t width,
               std::uint32_t height, bool fourBits);
    ~BmpRleRows();

    // Decodes row `y` of the stored order (0 = first row of the codes) into
    // `width` indices; pixels the codes skip are 0.
    void ReadRow(std::uint32_t y, std::uint8_t* row);

private:
    struct RowStart {
        std::uint64_t offset = 0; // of the first code of the row
        std::uint32_t x = 0;      // the column that code starts at
        bool entered = false;     // false: the codes skip the whole row
    };
    class Codes;

    // Decodes from `start` until the codes leave row `y`; writes pixels into
    // `row` unless it is null, and notes rows entered on the way.
    void Run(const RowStart& start, std::uint32_t y, std::uint8_t* row);
    // The codes leave the row for (toX, toRow): the first pass notes where
    // that row starts, or checks that nothing follows below the picture.
    void Leave(Codes& codes, std::uint64_t toRow, std::uint32_t toX, bool firstPass);

    std::uint32_t width_;
    std::uint32_t height_;
    bool fourBits_;
    std::vector<RowStart> rows_;
    std::unique_ptr<Codes> codes_;
};
