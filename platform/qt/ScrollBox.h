#pragma once
// The scroll area around the picture control, with zoom: Ctrl + mouse wheel
// over it, and Ctrl + "+", Ctrl + "-" and Ctrl + "0" (back to 1:1) while it
// has the focus (a click on the picture gives it). The wheel keeps the
// picture pixel under the mouse where it is, the keys the one in the middle
// of the view, as far as the scroll range allows. Fitting to the window
// shows the whole picture as large as the area allows.

#include "Zoom.h"

#include <QScrollArea>

class TImage;

class TScrollBox : public QScrollArea {
    Q_OBJECT

public:
    explicit TScrollBox(QWidget* parent = nullptr);

    // Takes the picture control as its scrolled widget (and owns it).
    void SetImage(TImage* image);
    // Zooms the picture, keeping the picture pixel at `viewportPoint` there.
    // Nothing happens without a picture.
    void ZoomAt(TZoom zoom, QPoint viewportPoint);
    // A step in or out, and back to 1:1, about the middle of the view.
    void ZoomIn();
    void ZoomOut();
    void ZoomToOriginal();
    // The largest zoom at which the whole picture fits the area without
    // scroll bars.
    void FitToWindow();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TImage* image_ = nullptr;
    int wheelTurn_ = 0; // angle turned with Ctrl held, not yet a whole step
};
