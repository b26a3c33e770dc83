#include "PageControl.h"

namespace {

// The raised border of the page control around its pages.
constexpr int BorderWidth = 2;

} // namespace

TPageControl::TPageControl(QWidget* parent) : QStackedWidget(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(BorderWidth);
    // Pages sit 4 pixels inside the left, top and right edges and 6 above the
    // bottom one, as in a page control whose tab row is hidden. (The margins
    // include the border.)
    setContentsMargins(4, 4, 4, 6);
}

TTabSheet* TPageControl::AddPage(const QString& caption) {
    auto* page = new TTabSheet(caption, this);
    addWidget(page);
    return page;
}
