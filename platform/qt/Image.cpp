#include "Image.h"

#include <QPaintEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::LoadBitmap(TStream& stream) {
    bitmap_.LoadFromStream(stream);
    PictureChanged();
}

void TImage::PictureChanged() {
    colours_.resize(256);
    const BmpColourTable& table = bitmap_.ColourTable();
    for (int i = 0; i < 256; ++i)
        colours_[i] = qRgb(table[i].red, table[i].green, table[i].blue);
    if (autoSize_ && !bitmap_.Empty())
        resize(bitmap_.Width(), bitmap_.Height());
    update();
}

void TImage::paintEvent(QPaintEvent* event) {
    if (bitmap_.Empty())
        return;
    const QRect exposed = event->rect() & QRect(0, 0, bitmap_.Width(), bitmap_.Height());
    if (exposed.isEmpty())
        return;
    // Look the exposed pixels up in the colour table, row by row, into an
    // image the size of the exposed rectangle alone.
    QImage part(exposed.size(), QImage::Format_RGB32);
    for (int y = 0; y < exposed.height(); ++y) {
        const std::uint8_t* source = bitmap_.ScanLine(exposed.top() + y) + exposed.left();
        auto* target = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < exposed.width(); ++x)
            target[x] = colours_[source[x]];
    }
    QPainter(this).drawImage(exposed.topLeft(), part);
}
