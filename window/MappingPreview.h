#pragma once
// Two pictures of one size side by side, the picture as it is and as mapped
// into the palette, at one zoom and one scroll position: each pixel a square
// of `zoom` screen pixels, so that the two can be compared pixel by pixel.
// Ctrl+wheel zooms. The result may come a few rows at a time: the rows not
// yet known are drawn as the empty view is.

#include <QAbstractScrollArea>
#include <QImage>

class TMappingPreview : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TMappingPreview(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture); // the left view
    void SetResult(const QImage& result);   // the right view; null: nothing yet
    // The right view with only its first `rows` rows known.
    void SetResult(const QImage& result, int rows);
    // The same result as before with more of its rows known: only they are
    // drawn anew.
    void AddResultRows(const QImage& result, int rows);
    const QImage& Result() const { return result_; }
    int ResultRows() const { return resultRows_; } // the rows of Result() on show

    int Zoom() const { return zoom_; }
    void SetZoom(int zoom); // 1 to MaxZoom

    static constexpr int MaxZoom = 32;

signals:
    void zoomChanged(int zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    static constexpr int Gap = 8; // between the views
    int viewWidth() const;
    void updateRanges();
    void paintView(class QPainter& painter, const QImage& image, int rows, int left) const;
    QRect resultBand(int fromRow, int toRow) const; // those rows of the right view

    QImage picture_, result_;
    int resultRows_ = 0;
    int zoom_ = 1;
};
