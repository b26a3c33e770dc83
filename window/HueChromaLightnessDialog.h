#pragma once
// "Тон, насыщенность, яркость...": three sliders that turn the hue of the
// selected colours by -180° to 180° and scale their chroma and lightness
// (0 to 200 %), in OKLCh. Every move is told at once, so that the picture
// shows it while the dialog is open.

#include <QDialog>

class QSlider;

class THueChromaLightnessDialog : public QDialog {
    Q_OBJECT

public:
    explicit THueChromaLightnessDialog(QWidget* parent = nullptr);

    // Named "hue", "chroma" and "lightness".
    QSlider* Hue = nullptr;       // degrees, -180 to 180, 0 at first
    QSlider* Chroma = nullptr;    // percent, 0 to 200, 100 at first
    QSlider* Lightness = nullptr; // percent, 0 to 200, 100 at first

signals:
    // The sliders as they are now: degrees, and scales (1 keeps).
    void changed(double hueDegrees, double chromaScale, double lightnessScale);

private:
    QSlider* addSlider(const QString& label, const char* name, int minimum, int maximum, int value);
    void tell();
};
