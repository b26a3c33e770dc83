#include "Image.h"

#include "QtColourTable.h"

#include <QCursor>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// How the colours of the indices not lit up show while one is.
QRgb quarterBright(QRgb colour) {
    return qRgb(qRed(colour) >> 2, qGreen(colour) >> 2, qBlue(colour) >> 2);
}

} // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::LoadBitmap(TStream& stream) {
    bitmap_.LoadFromStream(stream);
    PictureReplaced();
}

void TImage::TakeBitmap(TMemoryStream& stream) {
    bitmap_.TakeFromStream(stream);
    PictureReplaced();
}

void TImage::SetColourTable(const BmpColourTable& colours) {
    bitmap_.SetColourTable(colours);
    SetLitIndex(std::nullopt);
    ColoursChanged();
}

void TImage::SetLitIndex(std::optional<int> index) {
    if (index)
        SetLitRange(*index, *index);
    else if (lit_) {
        lit_.reset();
        ShownColoursChanged();
        emit litIndexChanged(lit_);
    }
}

void TImage::SetLitRange(int first, int last) {
    if (first > last)
        std::swap(first, last);
    if (lit_ == first && litLast_ == last)
        return;
    lit_ = first;
    litLast_ = last;
    ShownColoursChanged();
    emit litIndexChanged(lit_);
}

int TImage::IndexAt(QPoint pixel) const {
    return bitmap_.ScanLine(pixel.y())[pixel.x()];
}

void TImage::SetZoom(TZoom zoom) {
    zoom_ = zoom;
    if (zoom_.Reduction() % PickedStep == 0 && picked_.Empty())
        picked_.Take(bitmap_, PickedStep);
    FitSize();
    update();
}

void TImage::SetPixelGrid(bool shown) {
    pixelGrid_ = shown;
    update();
}

// Every new picture starts at 1:1, so what shows without zooming is the
// picture as it is.
void TImage::PictureReplaced() {
    zoom_ = TZoom();
    picked_.Clear();
    if (std::uint64_t(bitmap_.Width()) * std::uint64_t(bitmap_.Height()) >= EagerPickedBytes)
        picked_.Take(bitmap_, PickedStep);
    FitSize();
    emit pictureReplaced();
    ColoursChanged();
}

void TImage::ColoursChanged() {
    ShownColoursChanged();
    emit coloursChanged();
}

// 256 colours looked up anew: painting reads them for every pixel shown.
void TImage::ShownColoursChanged() {
    colours_.resize(256);
    const BmpColourTable& table = bitmap_.ColourTable();
    for (int i = 0; i < 256; ++i) {
        const QRgb colour = QtColour(table[std::size_t(i)]);
        const bool dimmed = lit_ && (i < *lit_ || i > litLast_);
        colours_[i] = dimmed ? quarterBright(colour) : colour;
    }
    update();
}

void TImage::FitSize() {
    if (autoSize_ && !bitmap_.Empty())
        resize(ScreenSize());
}

QSize TImage::ScreenSize() const {
    // At most 65535 × 16 pixels a side: fits an int, and a widget.
    return QSize(int(zoom_.ScreenLength(bitmap_.Width())),
                 int(zoom_.ScreenLength(bitmap_.Height())));
}

std::optional<QPoint> TImage::PixelAt(QPoint point) const {
    if (bitmap_.Empty() || !QRect(QPoint(0, 0), ScreenSize()).contains(point))
        return std::nullopt;
    return QPoint(int(zoom_.PicturePixel(point.x())), int(zoom_.PicturePixel(point.y())));
}

QString TImage::PixelDescription(QPoint pixel) const {
    const int index = IndexAt(pixel);
    const RgbQuad& c = bitmap_.ColourTable()[index];
    auto hex = [](std::uint8_t v) { return QString("%1").arg(v, 2, 16, QChar('0')).toUpper(); };
    return QString("x %1, y %2: index %3, #%4%5%6")
        .arg(pixel.x())
        .arg(pixel.y())
        .arg(index)
        .arg(hex(c.Red), hex(c.Green), hex(c.Blue));
}

bool TImage::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    ShowPixelTip(help->pos(), help->globalPos());
    return true;
}

// The tip stays while the mouse stays on the screen pixels of that picture
// pixel; beyond them the next tooltip event names the next pixel.
void TImage::ShowPixelTip(QPoint at, QPoint globalAt) {
    std::optional<QPoint> pixel = PixelAt(at);
    if (!pixel) {
        QToolTip::hideText();
        tipShown_.clear();
        return;
    }
    const int n = zoom_.Magnification();
    QRect covered(int(zoom_.ScreenPixel(pixel->x())), int(zoom_.ScreenPixel(pixel->y())), n, n);
    tipShown_ = PixelDescription(*pixel);
    QToolTip::showText(globalAt, tipShown_, this, covered);
}

// Only a tip of ours is renewed: one that another control shows stays.
void TImage::RefreshPixelTip() {
    if (tipShown_.isEmpty() || !QToolTip::isVisible() || QToolTip::text() != tipShown_)
        return;
    const QPoint globalAt = QCursor::pos();
    ShowPixelTip(mapFromGlobal(globalAt), globalAt);
}

namespace {

// Black on light colours, white on dark ones: the grid shows on any palette.
QRgb gridColourOver(QRgb colour) {
    const int luma = qRed(colour) * 299 + qGreen(colour) * 587 + qBlue(colour) * 114;
    return luma >= 128 * 1000 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

} // namespace

// One screen line on the first row and column of each picture pixel but
// the first, so that the lines lie between pixels and none frames the
// picture. `origin` is the place of the part's top left in the control.
void TImage::DrawPixelGrid(QImage& part, QPoint origin) const {
    const int n = zoom_.Magnification();
    const int firstColumn = (n - origin.x() % n) % n;
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        const int screenY = origin.y() + y;
        if (screenY % n == 0 && screenY > 0) {
            for (int x = 0; x < part.width(); ++x)
                line[x] = gridColourOver(line[x]);
            continue;
        }
        for (int x = firstColumn; x < part.width(); x += n)
            if (origin.x() + x > 0)
                line[x] = gridColourOver(line[x]);
    }
}

void TImage::paintEvent(QPaintEvent* event) {
    if (bitmap_.Empty())
        return;
    const QRect exposed = event->rect() & QRect(QPoint(0, 0), ScreenSize());
    if (exposed.isEmpty())
        return;
    // Look the exposed screen pixels up, through the picture pixel each
    // shows, in the colour table, into an image the size of the exposed
    // rectangle alone. Screen rows showing the same picture row are copies.
    QImage part(exposed.size(), QImage::Format_RGB32);
    const QRgb* table = colours_.constData();
    const bool plain = zoom_ == TZoom();
    // Reduced by a multiple of the picked copy's step, the pixels come from
    // the copy, whose pixel (x, y) is the picture's (x, y) × step.
    const bool fromCopy = !picked_.Empty() && zoom_.Reduction() % picked_.Step() == 0;
    const std::int64_t scale = fromCopy ? picked_.Step() : 1;
    std::vector<std::uint32_t> columns(plain ? 0 : std::size_t(exposed.width()));
    for (std::size_t x = 0; x < columns.size(); ++x)
        columns[x] = std::uint32_t(zoom_.PicturePixel(exposed.left() + std::int64_t(x)) / scale);
    std::int64_t previousRow = -1;
    for (int y = 0; y < exposed.height(); ++y) {
        auto* target = reinterpret_cast<QRgb*>(part.scanLine(y));
        std::int64_t row = zoom_.PicturePixel(exposed.top() + y);
        if (row == previousRow) {
            std::memcpy(target, part.constScanLine(y - 1), std::size_t(exposed.width()) * 4);
            continue;
        }
        const std::uint8_t* source =
            fromCopy ? picked_.Row(int(row / scale)) : bitmap_.ScanLine(int(row));
        if (plain) {
            source += exposed.left();
            for (int x = 0; x < exposed.width(); ++x)
                target[x] = table[source[x]];
        } else {
            for (int x = 0; x < exposed.width(); ++x)
                target[x] = table[source[columns[std::size_t(x)]]];
        }
        previousRow = row;
    }
    if (pixelGrid_ && zoom_.Magnification() >= PixelGridMagnification)
        DrawPixelGrid(part, exposed.topLeft());
    QPainter(this).drawImage(exposed.topLeft(), part);
}
