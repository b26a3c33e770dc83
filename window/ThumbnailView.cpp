#include "ThumbnailView.h"

#include "FileListBox.h"
#include "Format_BPX.h"
#include "ThumbnailGrid.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {

// The palette in effect, as Qt colours: Palette has the layout of a BMP
// colour table.
QVector<QRgb> paletteColours() {
    QVector<QRgb> colours(int(Palette.size()));
    for (std::size_t i = 0; i < Palette.size(); ++i)
        colours[int(i)] = qRgb(Palette[i].Red, Palette[i].Green, Palette[i].Blue);
    return colours;
}

} // namespace

TThumbnailView::TThumbnailView(QMenu* viewMenu, TFileListBox* images, QWidget* gridParent,
                               QObject* parent)
    : QObject(parent), images_(images) {
    viewMenu->addSeparator();
    ThumbnailsItem = viewMenu->addAction("Эскизы");
    ThumbnailsItem->setCheckable(true);
    ThumbnailsItem->setChecked(false);
    ThumbnailsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    Thumbnails = new TThumbnailGrid(gridParent);
    Thumbnails->hide();
    connect(ThumbnailsItem, &QAction::toggled, this, &TThumbnailView::show);
    connect(images_, &TFileListBox::filled, this, [this] {
        if (ThumbnailsItem->isChecked())
            fill();
    });
    connect(Thumbnails, &TThumbnailGrid::selected, this, &TThumbnailView::selected);
    connect(Thumbnails, &TThumbnailGrid::opened, this, &TThumbnailView::opened);
}

void TThumbnailView::PaletteChanged() {
    Thumbnails->SetColours(paletteColours());
}

void TThumbnailView::show(bool shown) {
    if (shown)
        fill();
    Thumbnails->setVisible(shown);
    emit shownChanged(shown);
    if (shown)
        Thumbnails->setFocus();
}

// The image list's files, in its order; its selection is the grid's.
void TThumbnailView::fill() {
    Thumbnails->SetColours(paletteColours());
    Thumbnails->SetFiles(images_->Directory(), images_->FileNames());
    if (images_->ItemIndex() >= 0)
        Thumbnails->SelectRow(images_->ItemIndex());
}
