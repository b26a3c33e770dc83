/*
 * Adds a menu item that runs the ranking dialog and relays its choice as a signal. The picture,
 * the folder and the reverse box are read at each click, so the ranking follows the window's state
 * at that moment.
 */
#include "RankingItem.h"

#include "Bitmap.h"
#include "FileListBox.h"
#include "Guard.h"
#include "RankingDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

TRankingItem::TRankingItem(QMenu* viewMenu, const TFileListBox* palettes, const QCheckBox* reverse,
                           PictureSource picture, QWidget* window)
    : QObject(window), palettes_(palettes), reverse_(reverse), picture_(std::move(picture)),
      window_(window) {
    RankPalettesItem = viewMenu->addAction("Подобрать палитру...");
    RankPalettesItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ConnectGuarded(RankPalettesItem, &QAction::triggered, this, &TRankingItem::RankPalettesClick);
}

void TRankingItem::RankPalettesClick(QObject*) {
    const TBitmap& picture = picture_();
    if (picture.Empty())
        return;
    PaletteReadOptions options;
    options.blueFirst = !reverse_->isChecked(); // the box ticked: red, green, blue
    TRankingDialog dialog(picture, palettes_->Directory(), options, window_);
    // The relay fires while exec() is still running, since the dialog emits `chosen` before it
    // accepts.
    connect(&dialog, &TRankingDialog::chosen, this, &TRankingItem::paletteChosen);
    dialog.exec();
}
