#pragma once
// "Подобрать палитру...": the palettes of the palette list ranked for the
// picture on display, best first, each with its rank, name, score and a
// small picture of the picture in it. Enter or a double-click on a row
// chooses that palette.

#include "Bitmap.h"
#include "Format_BPX.h"

#include <QDialog>
#include <QImage>
#include <string>
#include <vector>

class QTreeWidget;

// The pixels of the picture picked every n-th in both directions, so that
// the longer side is at most `longest`; an 8-bit image whose colour table is
// then set to each palette.
QImage PickedThumbnail(const TBitmap& bitmap, int longest);

struct RankedPaletteRow {
    int listRow = -1; // the palette's row in the palette list
    std::string name;
    double score = 0;
    QImage thumbnail;
};

// Every palette file of the list (in `folder`, read as a click would read
// it), ranked for the bitmap's picture, best first. Files that cannot be
// read as palettes are left out.
std::vector<RankedPaletteRow> RankListedPalettes(const TBitmap& bitmap, const std::string& folder,
                                                 const std::vector<std::string>& names,
                                                 bool reverse);

class TRankingDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int ThumbnailSide = 64;

    TRankingDialog(const std::vector<RankedPaletteRow>& rows, QWidget* parent);
    QTreeWidget* Table = nullptr;

signals:
    // The list row of the palette chosen with Enter or a double-click.
    void chosen(int listRow);
};
