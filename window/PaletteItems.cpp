// The palette on screen and one index lit up: TForm1's members that show the
// palette in effect beside the picture.

#include "Bitmap.h"
#include "FileListBox.h"
#include "Format_BPX.h"
#include "Guard.h"
#include "Image.h"
#include "MainUnit.h"
#include "PalettePanel.h"
#include "RankingDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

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

// "Палитра" shows the panel at the right of the window. Its pixel counts are
// made once per picture, and only while the panel is on show, so that opening
// a picture with the panel hidden costs what it did.
void TForm1::createPaletteItems() {
    PaletteDock = new QDockWidget("Палитра", this);
    PaletteDock->setObjectName("PaletteDock");
    PaletteDock->setFeatures(QDockWidget::DockWidgetClosable);
    PaletteDock->setAllowedAreas(Qt::RightDockWidgetArea);
    PalettePanel = new TPalettePanel(PaletteDock);
    PaletteDock->setWidget(PalettePanel);
    addDockWidget(Qt::RightDockWidgetArea, PaletteDock);
    PaletteDock->hide();
    PalettePanel->SetColours(Palette);
    new PictureHoverMarker(Image1, PalettePanel);

    ViewMenu->addSeparator();
    PaletteItem = PaletteDock->toggleViewAction();
    PaletteItem->setText("Палитра");
    PaletteItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ViewMenu->addAction(PaletteItem);

    connect(Image1, &TImage::pictureReplaced, this, [this] {
        countsStale_ = true;
        refreshPixelCounts();
    });
    connect(Image1, &TImage::coloursChanged, this, [this] { PalettePanel->SetColours(Palette); });
    connect(PaletteDock, &QDockWidget::visibilityChanged, this, [this] { refreshPixelCounts(); });
    createHighlight();
    createRankingItem();
}

// The dock hides with the window while QWidget's destructor runs, when this
// window's own part is gone already: its signals must no longer reach it.
TForm1::~TForm1() {
    if (PaletteDock != nullptr)
        disconnect(PaletteDock, nullptr, this, nullptr);
}

void TForm1::refreshPixelCounts() {
    if (!countsStale_ || !PaletteDock->isVisible())
        return;
    PalettePanel->SetCounts(CountIndices(Image1->Bitmap()));
    countsStale_ = false;
}

// A click on a swatch lights its index up in the picture; a second click on
// it, Esc, or a palette choice (TImage::SetColourTable) puts it out. Esc
// means this only while an index is lit.
void TForm1::createHighlight() {
    auto* putOut = new QAction(this);
    putOut->setShortcut(QKeySequence(Qt::Key_Escape));
    putOut->setShortcutContext(Qt::WindowShortcut);
    putOut->setEnabled(false);
    addAction(putOut);
    connect(putOut, &QAction::triggered, Image1, [this] { Image1->SetLitIndex(std::nullopt); });
    connect(PalettePanel, &TPalettePanel::swatchClicked, Image1, [this](int index) {
        Image1->SetLitIndex(Image1->LitIndex() == index ? std::nullopt : std::optional(index));
    });
    connect(Image1, &TImage::litIndexChanged, this, [this, putOut](std::optional<int> index) {
        PalettePanel->SetLit(index);
        putOut->setEnabled(index.has_value());
    });
}

// "Подобрать палитру...": the list's palettes ranked for the picture on
// display; the one chosen is applied as a click in the palette list applies
// it, the list selecting it. Nothing happens without a picture.
void TForm1::createRankingItem() {
    RankPalettesItem = ViewMenu->addAction("Подобрать палитру...");
    RankPalettesItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ConnectGuarded(RankPalettesItem, &QAction::triggered, this, &TForm1::RankPalettesClick);
}

void TForm1::RankPalettesClick(QObject*) {
    if (Image1->Bitmap().Empty())
        return;
    PaletteReadOptions options;
    options.blueFirst = !CheckBox1->isChecked();
    TRankingDialog dialog(Image1->Bitmap(), FileListBox2->Directory(), options, this);
    connect(&dialog, &TRankingDialog::chosen, this,
            [this](const QString& name, const TPalette& palette) {
                const std::vector<std::string>& listed = FileListBox2->FileNames();
                const auto at = std::find(listed.begin(), listed.end(), name.toStdString());
                if (at != listed.end()) {
                    FileListBox2->SetItemIndex(int(at - listed.begin()));
                    RunGuarded([this] { FileListBox2Click(FileListBox2); });
                    return;
                }
                // A palette file the list's mask leaves out (a GIMP palette,
                // say): its colours as ranked, and no row of the list chosen.
                FileListBox2->SetItemIndex(-1);
                Palette = palette;
                Image1->SetColourTable(Palette);
            });
    dialog.exec();
}
