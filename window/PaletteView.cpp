#include "PaletteView.h"

#include "Bitmap.h"
#include "Format_BPX.h"
#include "Image.h"
#include "PaletteDocument.h"
#include "PaletteEditor.h"
#include "PalettePanel.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Marks on the panel the swatch of the picture pixel under the mouse.
class PictureHoverMarker : public QObject {
public:
    PictureHoverMarker(TImage* image, TPalettePanel* panel)
        : QObject(panel), image_(image), panel_(panel) {
        image->setMouseTracking(true);
        image->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            std::optional<QPoint> pixel = image_->PixelAt(at);
            panel_->SetMarked(pixel ? std::optional<int>(image_->IndexAt(*pixel)) : std::nullopt);
        } else if (event->type() == QEvent::Leave) {
            panel_->SetMarked(std::nullopt);
        }
        return false;
    }

private:
    TImage* image_;
    TPalettePanel* panel_;
};

} // namespace

// The pixel counts are made once per picture, and only while the panel is on
// show, so that opening a picture with the panel hidden costs what it did.
TPaletteView::TPaletteView(QMainWindow* window, QMenu* viewMenu, TImage* picture,
                           TPaletteDocument* document)
    : QObject(window), picture_(picture), document_(document) {
    PaletteDock = new QDockWidget("Палитра", window);
    PaletteDock->setObjectName("PaletteDock");
    PaletteDock->setFeatures(QDockWidget::DockWidgetClosable);
    PaletteDock->setAllowedAreas(Qt::RightDockWidgetArea);
    PalettePanel = new TPalettePanel(PaletteDock);
    PaletteDock->setWidget(PalettePanel);
    window->addDockWidget(Qt::RightDockWidgetArea, PaletteDock);
    PaletteDock->hide();
    PalettePanel->SetColours(document_->Colours());
    new PictureHoverMarker(picture_, PalettePanel);
    Editor = new TPaletteEditor(PalettePanel, document_);

    viewMenu->addSeparator();
    PaletteItem = PaletteDock->toggleViewAction();
    PaletteItem->setText("Палитра");
    PaletteItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    viewMenu->addAction(PaletteItem);

    connect(picture_, &TImage::pictureReplaced, this, [this] {
        countsStale_ = true;
        refreshPixelCounts();
    });
    connect(document_, &TPaletteDocument::coloursChanged, this,
            [this] { PalettePanel->SetColours(document_->Colours()); });
    connect(document_, &TPaletteDocument::titleChanged, this, &TPaletteView::showTitle);
    connect(PaletteDock, &QDockWidget::visibilityChanged, this, [this] { refreshPixelCounts(); });
    createHighlight(window);
    showTitle();
}

// The dock gives its title to its menu item too; the item keeps its own.
void TPaletteView::showTitle() {
    PaletteDock->setWindowTitle(document_->Title());
    PaletteItem->setText("Палитра");
}

void TPaletteView::refreshPixelCounts() {
    if (!countsStale_ || !PaletteDock->isVisible())
        return;
    PalettePanel->SetCounts(CountIndices(picture_->Bitmap()));
    countsStale_ = false;
}

// A click on a swatch lights its index up in the picture; a second click on
// it, Esc, or a palette choice (TImage::SetColourTable) puts it out. Esc
// means this only while an index is lit.
void TPaletteView::createHighlight(QMainWindow* window) {
    putOut_ = new QAction(window);
    putOut_->setShortcut(QKeySequence(Qt::Key_Escape));
    putOut_->setShortcutContext(Qt::WindowShortcut);
    window->addAction(putOut_);
    connect(putOut_, &QAction::triggered, picture_,
            [this] { picture_->SetLitIndex(std::nullopt); });
    connect(PalettePanel, &TPalettePanel::swatchClicked, picture_, [this](int index) {
        const bool litAlone = picture_->LitIndex() == index && picture_->LitLast() == index;
        picture_->SetLitIndex(litAlone ? std::nullopt : std::optional(index));
    });
    connect(PalettePanel, &TPalettePanel::rangeExtended, picture_,
            [this](int first, int last) { picture_->SetLitRange(first, last); });
    connect(PalettePanel, &TPalettePanel::selectionMoved, picture_, [this](int index) {
        if (picture_->LitIndex())
            picture_->SetLitIndex(index); // the light follows the selection
    });
    connect(picture_, &TImage::litIndexChanged, this, [this](std::optional<int> index) {
        PalettePanel->SetLit(index, picture_->LitLast().value_or(0));
        updateActions();
    });
    updateActions();
}

void TPaletteView::updateActions() {
    putOut_->setEnabled(picture_->LitIndex().has_value());
}
