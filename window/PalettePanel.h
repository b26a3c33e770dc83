#pragma once
// The palette on screen: the 256 colours of the palette in effect as a grid
// of 16 × 16 swatches, index 0 at the top left, row by row. Hovering a swatch
// names its index, its colour and how many pixels of the picture have it; a
// click on a swatch asks for that index to be lit up. One swatch can be
// marked (the pixel under the mouse in the picture) and one shown lit.

#include "Format_BPX.h"
#include "IndexCounts.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class TBitmap;

// Pixels of each index in the picture.
IndexCounts CountIndices(const TBitmap& bitmap);

// "1 234 567": the digits in groups of three, as the panel shows counts.
QString GroupedDigits(std::uint64_t value);

class TPalettePanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int Columns = 16;
    static constexpr int SwatchSize = 12; // pixels a side, its frame included

    explicit TPalettePanel(QWidget* parent = nullptr);

    void SetColours(const TPalette& colours);
    const TPalette& Colours() const { return colours_; }
    void SetCounts(const IndexCounts& counts);
    void SetMarked(std::optional<int> index);
    std::optional<int> Marked() const { return marked_; }
    void SetLit(std::optional<int> index);

    QRect SwatchRect(int index) const;
    std::optional<int> SwatchAt(QPoint point) const;
    // "index 37, #A0B0C0, 1 234 pixels"
    QString SwatchDescription(int index) const;

    QSize sizeHint() const override;

signals:
    void swatchClicked(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TPalette colours_{};
    IndexCounts counts_{};
    std::optional<int> marked_;
    std::optional<int> lit_;
};
