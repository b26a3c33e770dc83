/*
 * Draws the swatch grid and turns mouse and keys into a selection and signals. The setters store
 * what they are given, those that affect the drawing ask for a repaint, and paintEvent draws from
 * the stored state alone. SwatchRect and SwatchAt are two directions of one layout, used for
 * painting, tooltips and clicks, so they must change together. Input handlers update the selection
 * before they emit, so a slot that asks the panel sees the new range. The panel never changes a
 * colour itself; it only emits editAsked.
 */
#include "PalettePanel.h"

#include "Bitmap.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int Rows = 256 / TPalettePanel::Columns;
// Leaves room for the lit frame, which reaches 2 pixels beyond its swatch, at the edges of the
// grid.
constexpr int Margin = 4;

QColor colourOf(const TPaletteEntry& entry) {
    return QColor(entry.Red, entry.Green, entry.Blue);
}

// A frame that shows on any colour: black and white, one inside the other.
void drawFrame(QPainter& painter, QRect rect) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1: on
    // a 12-pixel swatch the black line runs on pixels 0 and 11, the white one on 1 and 10.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
}

} // namespace

// Each row is cut to the bitmap's width, so padding at the end of a scan line would not be
// counted.
IndexCounts CountIndices(const TBitmap& bitmap) {
    IndexCounter counter;
    for (int y = 0; y < bitmap.Height(); ++y)
        counter.Add({bitmap.ScanLine(y), std::size_t(bitmap.Width())});
    return counter.Counts();
}

QString GroupedDigits(std::uint64_t value) {
    QString digits = QString::number(value);
    // Works from the right, so an inserted space does not shift the places still to come: 1234567
    // gets one at 4, then at 1. With three digits `at` starts at 0 and nothing is inserted.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, ' ');
    return digits;
}

TPalettePanel::TPalettePanel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::ClickFocus); // the keys move and extend the selection
    setFixedSize(sizeHint());
}

QSize TPalettePanel::sizeHint() const {
    return QSize(2 * Margin + Columns * SwatchSize, 2 * Margin + Rows * SwatchSize);
}

void TPalettePanel::SetColours(const TPalette& colours) {
    colours_ = colours;
    update();
}

// No repaint: the counts appear only in the tooltip, whose text is made when it is asked for.
void TPalettePanel::SetCounts(const IndexCounts& counts) {
    counts_ = counts;
}

void TPalettePanel::SetMarked(std::optional<int> index) {
    // Mouse moves within one swatch's colour repeat the same index; they cost no repaint.
    if (index == marked_)
        return;
    marked_ = index;
    update();
}

void TPalettePanel::SetLit(std::optional<int> first, int last) {
    lit_ = first;
    litLast_ = last;
    update();
}

// `first` is the fixed end and may be the larger: Select(20, 5) selects 5 to 20, and a later
// Shift+click still extends from 20.
void TPalettePanel::Select(int first, int last) {
    anchor_ = std::clamp(first, 0, 255);
    current_ = std::clamp(last, 0, 255);
    update();
}

QRect TPalettePanel::SwatchRect(int index) const {
    // Index 37 is column 5 of row 2, so its corner is at x = 4 + 60 = 64, y = 4 + 24 = 28.
    return QRect(Margin + index % Columns * SwatchSize, Margin + index / Columns * SwatchSize,
                 SwatchSize, SwatchSize);
}

std::optional<int> TPalettePanel::SwatchAt(QPoint point) const {
    const QPoint inGrid = point - QPoint(Margin, Margin);
    // Negative offsets must be ruled out before dividing, because -3 / 12 is 0 and the margin
    // would count as the first column or row.
    if (inGrid.x() < 0 || inGrid.y() < 0 || inGrid.x() >= Columns * SwatchSize ||
        inGrid.y() >= Rows * SwatchSize)
        return std::nullopt;
    return inGrid.y() / SwatchSize * Columns + inGrid.x() / SwatchSize;
}

QString TPalettePanel::SwatchDescription(int index) const {
    const TPaletteEntry& c = colours_[std::size_t(index)];
    auto hex = [](std::uint8_t v) { return QString("%1").arg(v, 2, 16, QChar('0')).toUpper(); };
    return QString("index %1, #%2%3%4, %5 pixels")
        .arg(index)
        .arg(hex(c.Red), hex(c.Green), hex(c.Blue))
        .arg(GroupedDigits(counts_[std::size_t(index)]));
}

bool TPalettePanel::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    // Given the swatch's rectangle, Qt hides the tip once the mouse leaves it, so the next swatch
    // gets its own text.
    if (std::optional<int> index = SwatchAt(help->pos()))
        QToolTip::showText(help->globalPos(), SwatchDescription(*index), this, SwatchRect(*index));
    else
        QToolTip::hideText();
    return true;
}

void TPalettePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // All swatches are filled before any mark is drawn, since a lit frame lies on its neighbours
    // and a later fill would cut it off.
    for (int i = 0; i < 256; ++i)
        painter.fillRect(SwatchRect(i), colourOf(colours_[std::size_t(i)]));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // The dotted line runs on pixels 2 and 9 of the swatch, inside the marked frame on 0, 1, 10
    // and 11; the lit frame lies outside the swatch, so one swatch can show all three.
    for (int i = SelectionFirst(); i <= SelectionLast(); ++i)
        painter.drawRect(SwatchRect(i).adjusted(2, 2, -3, -3));
    if (marked_)
        drawFrame(painter, SwatchRect(*marked_));
    if (lit_) {
        for (int i = *lit_; i <= litLast_; ++i)
            drawFrame(painter, SwatchRect(i).adjusted(-2, -2, 2, 2));
    }
}

void TPalettePanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    std::optional<int> index = SwatchAt(event->position().toPoint());
    if (!index)
        return;
    if (event->modifiers() & Qt::ShiftModifier) {
        // The anchor stays put: from 10, Shift+click on 20 selects 10 to 20, and then on 5 selects
        // 5 to 10.
        Select(anchor_, *index);
        emit rangeExtended(SelectionFirst(), SelectionLast());
        return;
    }
    Select(*index, *index);
    emit swatchClicked(*index);
}

// Qt delivers the first press of a double-click as an ordinary press, so the swatch has been
// selected, and swatchClicked sent unless Shift was held, before editAsked.
void TPalettePanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    if (std::optional<int> index = SwatchAt(event->position().toPoint()))
        emit editAsked(*index);
}

// Left and right step one index, up and down a row; the selection stays in
// the palette.
void TPalettePanel::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -Columns;
        break;
    case Qt::Key_Down:
        step = Columns;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter asks for the current swatch only, even when a longer range is selected.
        emit editAsked(current_);
        return;
    default:
        return QWidget::keyPressEvent(event);
    }
    const int moved = current_ + step;
    // A step out of the palette is dropped, not shortened: Up from 5 would be -11 and does
    // nothing. Right from 15 goes on to 16, the start of the next row.
    if (moved < 0 || moved > 255)
        return;
    if (event->modifiers() & Qt::ShiftModifier) {
        Select(anchor_, moved);
        emit rangeExtended(SelectionFirst(), SelectionLast());
    } else {
        Select(moved, moved);
        emit selectionMoved(moved);
    }
}
