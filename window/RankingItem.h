#pragma once
// "Подобрать палитру..." in the "Вид" menu: the palette list's palettes
// ranked for the picture, in the ranking dialog; the one chosen there is
// handed to the window to apply as a click in the palette list applies it.
// The dialog ranks the list's folder as bpxconv --rank-palettes ranks it.

#include "Format_BPX.h"

#include <QObject>
#include <functional>

class QAction;
class QCheckBox;
class QMenu;
class QWidget;
class TBitmap;
class TFileListBox;

class TRankingItem : public QObject {
    Q_OBJECT

public:
    // The picture ranked for, asked for when the item is chosen.
    using PictureSource = std::function<const TBitmap&()>;

    // Adds the item to `viewMenu`; the palettes are those of `palettes`,
    // reversed as `reverse` says, and the dialog is modal over `window`.
    TRankingItem(QMenu* viewMenu, const TFileListBox* palettes, const QCheckBox* reverse,
                 PictureSource picture, QWidget* window);

    QAction* RankPalettesItem = nullptr;

    // Nothing happens without a picture.
    void RankPalettesClick(QObject* Sender);

signals:
    // The palette chosen in the dialog: its file's name in the list's
    // folder, and its colours as they were ranked.
    void paletteChosen(const QString& name, const TPalette& palette);

private:
    const TFileListBox* palettes_;
    const QCheckBox* reverse_;
    PictureSource picture_;
    QWidget* window_;
};
