/*
 * Keeps a thumbnail grid in step with the image list while the menu item is ticked. Ticking fills
 * the grid before showing it, and each refill of the list fills it again; the grid's signals are
 * passed on as this object's own.
 */
#include "ThumbnailView.h"

#include "FileListBox.h"
#include "Format_BPX.h"
#include "QtColourTable.h"
#include "ThumbnailGrid.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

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

std::vector<int> TThumbnailView::SelectedRows() const {
    // The hidden grid keeps its old selection, and its rows may belong to a folder the list has
    // since left.
    if (!ThumbnailsItem->isChecked())
        return {};
    return Thumbnails->SelectedRows();
}

void TThumbnailView::PaletteChanged() {
    Thumbnails->SetColours(ColourTable(Palette));
}

// Fills skipped while unticked are made up here, before the grid appears.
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
    Thumbnails->SetColours(ColourTable(Palette));
    Thumbnails->SetFiles(images_->Directory(), images_->FileNames());
    // Setting the files resets the selection, so it is restored last; a negative index means none.
    if (images_->ItemIndex() >= 0)
        Thumbnails->SelectRow(images_->ItemIndex());
}
