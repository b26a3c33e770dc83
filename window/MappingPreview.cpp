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
    result_ = result;
    viewport()->update();
}

void TMappingPreview::SetZoom(int zoom) {
    zoom = std::clamp(zoom, 1, MaxZoom);
    if (zoom == zoom_)
        return;
    // The pixel at the middle of the views stays there.
    const double x = (horizontalScrollBar()->value() + viewWidth() / 2.0) / zoom_;
    const double y = (verticalScrollBar()->value() + viewport()->height() / 2.0) / zoom_;
    zoom_ = zoom;
    updateRanges();
    horizontalScrollBar()->setValue(int(x * zoom_ - viewWidth() / 2.0));
    verticalScrollBar()->setValue(int(y * zoom_ - viewport()->height() / 2.0));
    viewport()->update();
    emit zoomChanged(zoom_);
}

int TMappingPreview::viewWidth() const {
    return std::max(1, (viewport()->width() - Gap) / 2);
}

void TMappingPreview::updateRanges() {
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

void TMappingPreview::paintView(QPainter& painter, const QImage& image, int left) const {
    const int width = viewWidth(), height = viewport()->height();
    painter.save();
    painter.setClipRect(left, 0, width, height);
    painter.fillRect(left, 0, width, height, palette().color(QPalette::Dark));
    if (!image.isNull()) {
        // Only the pixels in sight are scaled, each to a square of zoom_.
        const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
        const int firstX = sx / zoom_, firstY = sy / zoom_;
        const int columns = std::min(image.width() - firstX, width / zoom_ + 2);
        const int rows = std::min(image.height() - firstY, height / zoom_ + 2);
        if (columns > 0 && rows > 0) {
            const QRect source(firstX, firstY, columns, rows);
            const QRect target(left + firstX * zoom_ - sx, firstY * zoom_ - sy, columns * zoom_,
                               rows * zoom_);
            painter.drawImage(target, image.copy(source));
        }
    }
    painter.restore();
}

void TMappingPreview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    paintView(painter, picture_, 0);
    paintView(painter, result_, viewWidth() + Gap);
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
    const int steps = event->angleDelta().y() / 120;
    if (steps > 0)
        SetZoom(zoom_ * 2);
    else if (steps < 0)
        SetZoom(zoom_ / 2);
    event->accept();
}
