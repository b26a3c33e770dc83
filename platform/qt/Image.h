#pragma once
// The picture control: shows its picture at the top left and, with AutoSize,
// takes the picture's size, so that the scroll area around it scrolls a
// picture larger than itself. Empty, it keeps the size it was given.

#include <QImage>
#include <QWidget>

class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }

    // The picture shown; a null image is an empty picture.
    const QImage& Picture() const { return picture_; }
    // Replaces the picture and repaints; with AutoSize the control then
    // takes the picture's size (an empty picture leaves the size as it is).
    void SetPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    bool autoSize_ = true;
};
