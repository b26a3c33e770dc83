#pragma once
// The palette on screen: the 256 colours of the palette in effect as a grid
// of 16 × 16 swatches, index 0 at the top left, row by row. Hovering a swatch
// names its index, its colour and how many pixels of the picture have it; a
// click on a swatch asks for that index to be lit up. One swatch can be
// marked (the pixel under the mouse in the picture) and a range shown lit.
// A range of swatches is selected: a click selects one, Shift+click or
// Shift+arrow keys extend it from the swatch clicked first, arrow keys move
// it; a double-click or Enter asks for a swatch's colour to be edited.

#include "Format_BPX.h"
#include "IndexCounts.h"

#include <QWidget>
#include <algorithm>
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
    // The indices first to last shown lit; none: none is.
    void SetLit(std::optional<int> first, int last);
    void SetLit(std::optional<int> index) { SetLit(index, index.value_or(0)); }

    // The selected indices, first to last; the swatch clicked or moved to
    // last is Current().
    int SelectionFirst() const { return std::min(anchor_, current_); }
    int SelectionLast() const { return std::max(anchor_, current_); }
    int Current() const { return current_; }
    void Select(int first, int last);

    QRect SwatchRect(int index) const;
    std::optional<int> SwatchAt(QPoint point) const;
    // "index 37, #A0B0C0, 1 234 pixels"
    QString SwatchDescription(int index) const;

    QSize sizeHint() const override;

signals:
    // A click on a swatch without Shift: it alone is selected.
    void swatchClicked(int index);
    // Shift+click or Shift+arrow: the selection became first to last.
    void rangeExtended(int first, int last);
    // An arrow key moved the selection to this one swatch.
    void selectionMoved(int index);
    // A double-click on a swatch, or Enter on the current one.
    void editAsked(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TPalette colours_{};
    IndexCounts counts_{};
    std::optional<int> marked_;
    std::optional<int> lit_;
    int litLast_ = 0;
    int anchor_ = 0;  // where the selection was started
    int current_ = 0; // where it ends
};
