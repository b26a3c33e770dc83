/*
 * Builds a label with a one-pixel sunken panel frame and navy text set through its own palette.
 */
#include "StaticText.h"

namespace {

const QColor Navy(0, 0, 128);

} // namespace

TStaticText::TStaticText(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Navy);
    setPalette(colours);
}
