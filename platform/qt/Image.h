#pragma once
// The picture control: shows its 8-bit bitmap at the top left and, with
// AutoSize, takes the bitmap's size at the current zoom, so that the scroll
// area around it scrolls a picture larger than itself. Empty, it keeps the
// size it was given.
//
// Painting converts only the exposed rectangle from palette indices to
// colours, so a repaint costs what is on screen, whatever the picture's size
// and zoom. Hovering shows the pixel under the mouse in a tooltip. At 8 and
// more screen pixels per picture pixel it can draw a grid between the
// picture's pixels.

#include "Bitmap.h"
#include "PickedCopy.h"
#include "Zoom.h"

#include <QVector>
#include <QWidget>
#include <optional>

class TMemoryStream;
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
    // the picture is shown at 1:1, the control takes its size (with
    // AutoSize) and repaints; on failure the error escapes and the picture
    // held before stays.
    void LoadBitmap(TStream& stream);
    // The same, the bitmap taking the stream's memory (TBitmap::TakeFromStream).
    void TakeBitmap(TMemoryStream& stream);
    // New colours for the same pixels; repaints what is on screen. A lit
    // index (SetLitIndex) goes out: new colours are a new palette.
    void SetColourTable(const BmpColourTable& colours);

    // Shows the pixels of one index in their colour and every other colour at
    // a quarter of its brightness; none shows every colour as it is. Only the
    // colours shown change: the bitmap and its colour table stay, so a saved
    // picture never carries it, and the cost is that of a palette choice.
    void SetLitIndex(std::optional<int> index);
    // The first index lit up; none when none is.
    std::optional<int> LitIndex() const { return lit_; }
    // The same for the indices first to last, lit up together.
    void SetLitRange(int first, int last);
    // The last index lit up (LitIndex() the first); none when none is.
    std::optional<int> LitLast() const { return lit_ ? std::optional(litLast_) : std::nullopt; }
    // The palette index of a picture pixel; the pixel must lie in the picture.
    int IndexAt(QPoint pixel) const;

    TZoom Zoom() const { return zoom_; }
    // Takes the size of the picture at that zoom (with AutoSize) and repaints.
    void SetZoom(TZoom zoom);

    // Lines between the picture's pixels from this magnification up.
    static constexpr int PixelGridMagnification = 8;
    bool PixelGrid() const { return pixelGrid_; }
    // Off at start, so that the picture shows pixel for pixel.
    void SetPixelGrid(bool shown);

    // The picture pixel shown at a point of the control; none outside the
    // picture or when the bitmap is empty.
    std::optional<QPoint> PixelAt(QPoint point) const;
    // "x 12, y 40: index 37, #A0B0C0": the pixel's place, its palette index
    // and its colour. The pixel must lie in the picture.
    QString PixelDescription(QPoint pixel) const;
    // A pixel tooltip on show names the pixel under the mouse again, after
    // the picture moved beneath a mouse at rest; off the picture it goes.
    void RefreshPixelTip();

signals:
    // A new picture was taken (pictureReplaced, then coloursChanged), or
    // new colours were set for the same one (coloursChanged).
    void pictureReplaced();
    void coloursChanged();
    void litIndexChanged(std::optional<int> index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PictureReplaced();
    void ColoursChanged();
    void ShownColoursChanged();
    void FitSize();
    QSize ScreenSize() const;
    void ShowPixelTip(QPoint at, QPoint globalAt);
    void DrawPixelGrid(QImage& part, QPoint origin) const;

    TBitmap bitmap_;
    QVector<QRgb> colours_; // the bitmap's colour table, as Qt colours
    TZoom zoom_;
    // Reduced by PickedStep or more, the picture paints from this copy of
    // its pixels; made when such a zoom is first set for the picture, or at
    // once for a picture of EagerPickedBytes or more, whose copy takes longer
    // than a frame to make (tens of milliseconds at 65535², a few percent of
    // its open), so that the first fit to the window shows without a pause.
    static constexpr int PickedStep = 16;
    static constexpr std::uint64_t EagerPickedBytes = std::uint64_t(256) << 20;
    TPickedCopy picked_;
    bool autoSize_ = true;
    bool pixelGrid_ = false;
    std::optional<int> lit_;
    QString tipShown_; // the text of the last pixel tooltip this control showed
    // With lit_: the indices lit_ to litLast_ are lit up.
    int litLast_ = 0;
};
