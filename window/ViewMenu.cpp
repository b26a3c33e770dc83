// The window's "Вид" menu, the keys that step through the image list, and
// the About box: TForm1's members that look at pictures rather than open or
// save them.

#include "AboutBox.h"
#include "FileListBox.h"
#include "Format_BPX.h"
#include "Guard.h"
#include "Image.h"
#include "MainUnit.h"
#include "MemoryStream.h"
#include "PageControl.h"
#include "PictureNavigation.h"
#include "QtColourTable.h"
#include "ScrollBox.h"
#include "StaticText.h"
#include "ThumbnailGrid.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

struct NavigationKey {
    Qt::Key key;
    TPictureStep step;
};

constexpr NavigationKey NavigationKeys[] = {
    {Qt::Key_PageDown, TPictureStep::Next},
    {Qt::Key_PageUp, TPictureStep::Previous},
    {Qt::Key_Home, TPictureStep::First},
    {Qt::Key_End, TPictureStep::Last},
};

// An action whose key works only while `widget` or a child of it has the
// focus, so that the same key keeps its ordinary meaning elsewhere.
void bindToWidget(QAction* action, QWidget* widget, const QList<QKeySequence>& keys) {
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    widget->addAction(action);
}

// The palette in effect, as Qt colours: Palette has the layout of a BMP
// colour table.
QVector<QRgb> paletteColours() {
    return ColourTable(Palette);
}

} // namespace

// The zoom items act about the middle of the view, as their keys do in the
// picture area. F fits only there: elsewhere it is an ordinary letter (the
// lists find names by their first letters).
void TForm1::createViewMenu() {
    ViewMenu = new QMenu("Вид", MainMenu1);
    MainMenu1->insertMenu(N3, ViewMenu);
    ZoomInItem = ViewMenu->addAction("Увеличить");
    ZoomInItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    ZoomOutItem = ViewMenu->addAction("Уменьшить");
    ZoomOutItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    OriginalSizeItem = ViewMenu->addAction("Исходный размер");
    OriginalSizeItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    FitToWindowItem = ViewMenu->addAction("По размеру окна");
    bindToWidget(FitToWindowItem, ScrollBox1, {QKeySequence(Qt::Key_F)});
    ViewMenu->addSeparator();
    PixelGridItem = ViewMenu->addAction("Сетка пикселей");
    PixelGridItem->setCheckable(true);
    PixelGridItem->setChecked(false);

    connect(ZoomInItem, &QAction::triggered, ScrollBox1, &TScrollBox::ZoomIn);
    connect(ZoomOutItem, &QAction::triggered, ScrollBox1, &TScrollBox::ZoomOut);
    connect(OriginalSizeItem, &QAction::triggered, ScrollBox1, &TScrollBox::ZoomToOriginal);
    connect(FitToWindowItem, &QAction::triggered, ScrollBox1, &TScrollBox::FitToWindow);
    connect(PixelGridItem, &QAction::toggled, Image1, &TImage::SetPixelGrid);
}

// Page Down, Page Up, Home and End page through the images while the
// picture area has the focus, in place of scrolling it; Enter in the image
// list opens the selection as a double-click does.
void TForm1::createNavigationKeys() {
    for (const NavigationKey& navigation : NavigationKeys) {
        auto* action = new QAction(this);
        bindToWidget(action, ScrollBox1, {QKeySequence(navigation.key)});
        const TPictureStep step = navigation.step;
        connect(action, &QAction::triggered, this, [this, step] {
            std::optional<int> row = RowAfterStep(step, FileListBox1->ItemIndex(),
                                                  int(FileListBox1->FileNames().size()));
            if (row)
                RunGuarded([&] { openRow(*row); });
        });
    }
    auto* open = new QAction(this);
    bindToWidget(open, FileListBox1, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ConnectGuarded(open, &QAction::triggered, this, &TForm1::FileListBox1DblClick);
}

// The list follows: the row is selected, then opened as a double-click
// opens the selection.
void TForm1::openRow(int row) {
    FileListBox1->SetItemIndex(row);
    FileListBox1DblClick(FileListBox1);
}

// While "Эскизы" is ticked the grid stands in place of the picture area and
// the BPX page shows, so that palettes can be tried on the whole folder.
void TForm1::createThumbnails() {
    ViewMenu->addSeparator();
    ThumbnailsItem = ViewMenu->addAction("Эскизы");
    ThumbnailsItem->setCheckable(true);
    ThumbnailsItem->setChecked(false);
    ThumbnailsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    Thumbnails = new TThumbnailGrid(centralWidget());
    Thumbnails->hide();
    static_cast<QBoxLayout*>(centralWidget()->layout())->addWidget(Thumbnails, 1);
    connect(ThumbnailsItem, &QAction::toggled, this, &TForm1::showThumbnails);
    connect(FileListBox1, &TFileListBox::filled, this, [this] {
        if (Thumbnails->isVisible())
            fillThumbnails();
    });
    // Queued: after FileListBox2Click has read the new Palette.
    connect(
        FileListBox2, &TFileListBox::click, Thumbnails,
        [this] { Thumbnails->SetColours(paletteColours()); }, Qt::QueuedConnection);
    connect(Thumbnails, &TThumbnailGrid::selected, this,
            [this](int row) { RunGuarded([&] { thumbnailSelected(row); }); });
    connect(Thumbnails, &TThumbnailGrid::opened, this, [this](int row) {
        ThumbnailsItem->setChecked(false);
        RunGuarded([&] { openRow(row); });
    });
}

void TForm1::showThumbnails(bool shown) {
    if (shown == Thumbnails->isVisible())
        return;
    if (shown) {
        pageBeforeThumbnails_ = PageControl1->ActivePage();
        fillThumbnails();
        ScrollBox1->hide();
        Thumbnails->show();
        PageControl1->SetActivePage(Tab_BPX);
        Thumbnails->setFocus();
    } else {
        Thumbnails->hide();
        ScrollBox1->show();
        PageControl1->SetActivePage(pageBeforeThumbnails_);
    }
}

// The image list's files, in its order; its selection is the grid's.
void TForm1::fillThumbnails() {
    Thumbnails->SetColours(paletteColours());
    Thumbnails->SetFiles(FileListBox1->Directory(), FileListBox1->FileNames());
    if (FileListBox1->ItemIndex() >= 0)
        Thumbnails->SelectRow(FileListBox1->ItemIndex());
}

// The list follows the grid, and the picture behind the grid becomes the
// selected thumbnail's, so that the size fields and the save button are
// about it; a file that is no BPX image leaves the picture as it was.
void TForm1::thumbnailSelected(int row) {
    if (row < 0 || row == FileListBox1->ItemIndex())
        return;
    FileListBox1->SetItemIndex(row);
    TMemoryStream stream;
    if (BPXToBMP(FileListBox1->FileName(), stream)) {
        Image1->TakeBitmap(stream);
        showPictureSize();
    }
}

void TForm1::N3Click(QObject*) {
    ShowAboutBox(this);
}
