/*
 * Draws a picture on the left and its result on the right of one viewport, both from the same zoom
 * and scroll bars, so that a source pixel sits at the same offset in each half. The scroll ranges
 * come from the left picture alone and are recomputed whenever that picture, the zoom or the
 * viewport size changes. Result rows that arrive later repaint just their own band.
 */
#include "MappingPreview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

TMappingPreview::TMappingPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setMinimumSize(320, 200);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
}

void TMappingPreview::SetPicture(const QImage& picture) {
    picture_ = picture;
    updateRanges();
    viewport()->update();
}

void TMappingPreview::SetResult(const QImage& result) {
    SetResult(result, result.height());
}

void TMappingPreview::SetResult(const QImage& result, int rows) {
    result_ = result;
    resultRows_ = std::clamp(rows, 0, result.height());
    viewport()->update();
}

void TMappingPreview::AddResultRows(const QImage& result, int rows) {
    // The count never shrinks: with 40 rows on show, a call with 30 keeps 40 and the band to
    // repaint is empty.
    rows = std::max(resultRows_, std::min(rows, result.height()));
    const int from = resultRows_;
    result_ = result;
    resultRows_ = rows;
    viewport()->update(resultBand(from, rows));
}

QRect TMappingPreview::resultBand(int fromRow, int toRow) const {
    // With zoom 4 and the bar at 16, rows 10 to 12 start at 40 - 16 = 24 and are 8 pixels high.
    const int top = fromRow * zoom_ - verticalScrollBar()->value();
    return QRect(viewWidth() + Gap, top, viewWidth(), (toRow - fromRow) * zoom_)
        .intersected(viewport()->rect());
}

void TMappingPreview::SetZoom(int zoom) {
    zoom = std::clamp(zoom, 1, MaxZoom);
    if (zoom == zoom_)
        return;
    // The pixel at the middle of the views stays there.
    const double x = (horizontalScrollBar()->value() + viewWidth() / 2.0) / zoom_;
    const double y = (verticalScrollBar()->value() + viewport()->height() / 2.0) / zoom_;
    zoom_ = zoom;
    // The ranges must grow before the values are set, since a scroll bar clamps a value to its
    // current range.
    updateRanges();
    // A view 400 wide scrolled to 100 at zoom 1 has source column 300 in its middle; at zoom 2 the
    // bar moves to 600 - 200 = 400.
    horizontalScrollBar()->setValue(int(x * zoom_ - viewWidth() / 2.0));
    verticalScrollBar()->setValue(int(y * zoom_ - viewport()->height() / 2.0));
    viewport()->update();
    emit zoomChanged(zoom_);
}

int TMappingPreview::viewWidth() const {
    return std::max(1, (viewport()->width() - Gap) / 2);
}

void TMappingPreview::updateRanges() {
    // 64 bits keep a wide picture times the zoom from overflowing before the clamp; a picture that
    // fits gives the range 0 to 0.
    const qint64 width = qint64(picture_.width()) * zoom_;
    const qint64 height = qint64(picture_.height()) * zoom_;
    horizontalScrollBar()->setRange(0, int(std::clamp<qint64>(width - viewWidth(), 0, INT_MAX)));
    horizontalScrollBar()->setPageStep(viewWidth());
    horizontalScrollBar()->setSingleStep(zoom_);
    verticalScrollBar()->setRange(
        0, int(std::clamp<qint64>(height - viewport()->height(), 0, INT_MAX)));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(zoom_);
}

// The first `rows` rows of the image; the rest of the view stays empty.
void TMappingPreview::paintView(QPainter& painter, const QImage& image, int rows, int left) const {
    const int width = viewWidth(), height = viewport()->height();
    painter.save();
    painter.setClipRect(left, 0, width, height);
    painter.fillRect(left, 0, width, height, palette().color(QPalette::Dark));
    if (!image.isNull()) {
        // Only the pixels in sight are scaled, each to a square of zoom_.
        const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
        const int firstX = sx / zoom_, firstY = sy / zoom_;
        // The 2 extra cover pixels cut at both edges: a view 100 wide at zoom 32, scrolled by 31,
        // touches 5 columns, and 100 / 32 + 2 gives 5.
        const int columns = std::min(image.width() - firstX, width / zoom_ + 2);
        const int shown = std::min(rows - firstY, height / zoom_ + 2);
        if (columns > 0 && shown > 0) {
            const QRect source(firstX, firstY, columns, shown);
            const QRect target(left + firstX * zoom_ - sx, firstY * zoom_ - sy, columns * zoom_,
                               shown * zoom_);
            painter.drawImage(target, image.copy(source));
        }
    }
    painter.restore();
}

void TMappingPreview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    paintView(painter, picture_, picture_.height(), 0);
    paintView(painter, result_, resultRows_, viewWidth() + Gap);
}

void TMappingPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

void TMappingPreview::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // One wheel notch is 120, so smaller deltas give 0 and leave the zoom alone, and larger ones
    // still double or halve it once.
    const int steps = event->angleDelta().y() / 120;
    if (steps > 0)
        SetZoom(zoom_ * 2);
    else if (steps < 0)
        SetZoom(zoom_ / 2);
    event->accept();
}
