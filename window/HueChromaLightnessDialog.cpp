/*
 * Funnels the valueChanged signal of all three sliders into one method, which reads them together
 * and emits one combined change; OK and Cancel only close the dialog and emit no values.
 */
#include "HueChromaLightnessDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {

constexpr int SliderWidth = 240;

} // namespace

THueChromaLightnessDialog::THueChromaLightnessDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Тон, насыщенность, яркость");
    auto* layout = new QVBoxLayout(this);
    // Must stay the outer layout's first item: addSlider fetches it by index 0 and casts it
    // unchecked.
    layout->addLayout(new QFormLayout);
    Hue = addSlider("Тон:", "hue", -180, 180, 0);
    Chroma = addSlider("Насыщенность:", "chroma", 0, 200, 100);
    Lightness = addSlider("Яркость:", "lightness", 0, 200, 100);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QSlider* THueChromaLightnessDialog::addSlider(const QString& label, const char* name, int minimum,
                                              int maximum, int value) {
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setMinimumWidth(SliderWidth);
    auto* form = static_cast<QFormLayout*>(layout()->itemAt(0)->layout());
    form->addRow(label, slider);
    // Connected after the range and value are set, since those can emit valueChanged while some
    // slider pointers are still null.
    connect(slider, &QSlider::valueChanged, this, &THueChromaLightnessDialog::tell);
    return slider;
}

void THueChromaLightnessDialog::tell() {
    // Dividing by 100.0 keeps the fraction: 150 gives 1.5, where integer division would give 1.
    emit changed(Hue->value(), Chroma->value() / 100.0, Lightness->value() / 100.0);
}
