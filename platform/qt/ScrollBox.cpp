#include "ScrollBox.h"

#include "Image.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// One notch of an ordinary mouse wheel, in eighths of a degree.
constexpr int WheelStep = 120;

// Ctrl alone, or with Shift (which "+" needs on many keyboards) or on the
// keypad.
bool isZoomChord(const QKeyEvent& event) {
    Qt::KeyboardModifiers others = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return others == Qt::ControlModifier;
}

} // namespace

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent) {}

void TScrollBox::SetImage(TImage* image) {
    image_ = image;
    setWidget(image);
}

void TScrollBox::ZoomAt(TZoom zoom, QPoint viewportPoint) {
    if (image_ == nullptr || image_->Bitmap().Empty() || zoom == image_->Zoom())
        return;
    const QPoint onImage = viewportPoint - image_->pos();
    const double anchorX = image_->Zoom().Anchor(onImage.x());
    const double anchorY = image_->Zoom().Anchor(onImage.y());
    image_->SetZoom(zoom); // the scroll ranges follow the new size at once
    horizontalScrollBar()->setValue(int(zoom.AnchorScreenPixel(anchorX)) - viewportPoint.x());
    verticalScrollBar()->setValue(int(zoom.AnchorScreenPixel(anchorY)) - viewportPoint.y());
    image_->RefreshPixelTip(); // the mouse may rest over another pixel now
}

void TScrollBox::ZoomIn() {
    if (image_ != nullptr)
        ZoomAt(image_->Zoom().In(), viewport()->rect().center());
}

void TScrollBox::ZoomOut() {
    if (image_ != nullptr)
        ZoomAt(image_->Zoom().Out(), viewport()->rect().center());
}

void TScrollBox::ZoomToOriginal() {
    ZoomAt(TZoom(), viewport()->rect().center());
}

// The area is the viewport as it is without scroll bars: a picture that fits
// needs none.
void TScrollBox::FitToWindow() {
    if (image_ == nullptr || image_->Bitmap().Empty())
        return;
    const QSize area = maximumViewportSize();
    const TBitmap& bitmap = image_->Bitmap();
    ZoomAt(TZoom::Fitting(bitmap.Width(), bitmap.Height(), area.width(), area.height()),
           QPoint(0, 0));
}

void TScrollBox::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) || image_ == nullptr) {
        wheelTurn_ = 0;
        QScrollArea::wheelEvent(event);
        return;
    }
    // Touchpads turn in small pieces: a step is taken per whole notch.
    wheelTurn_ += event->angleDelta().y();
    const QPoint at = event->position().toPoint();
    for (; wheelTurn_ >= WheelStep; wheelTurn_ -= WheelStep)
        ZoomAt(image_->Zoom().In(), at);
    for (; wheelTurn_ <= -WheelStep; wheelTurn_ += WheelStep)
        ZoomAt(image_->Zoom().Out(), at);
    event->accept();
}

void TScrollBox::keyPressEvent(QKeyEvent* event) {
    if (image_ == nullptr || !isZoomChord(*event)) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomIn();
        break;
    case Qt::Key_Minus:
        ZoomOut();
        break;
    case Qt::Key_0:
        ZoomToOriginal();
        break;
    default:
        QScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}
