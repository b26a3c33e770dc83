#pragma once
// The picture control: shows its 8-bit bitmap at the top left and, with
// AutoSize, takes the bitmap's size, so that the scroll area around it
// scrolls a picture larger than itself. Empty, it keeps the size it was given.
//
// Painting converts only the exposed rectangle from palette indices to
// colours, so a repaint costs what is on screen, whatever the picture's size.

#include "Bitmap.h"

#include <QVector>
#include <QWidget>

class TStream;

class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }

    // The picture's bitmap; empty until a load succeeds.
    const TBitmap& Bitmap() const { return bitmap_; }
    // Has the bitmap load a BMP image from the stream's position. On success
    // the control takes the picture's size (with AutoSize) and repaints; on
    // failure the error escapes and the picture held before stays.
    void LoadBitmap(TStream& stream);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PictureChanged();

    TBitmap bitmap_;
    QVector<QRgb> colours_; // the bitmap's colour table, as Qt colours
    bool autoSize_ = true;
};
