#pragma once
// "Подобрать палитру...": the palette files of a folder ranked for the
// picture on display, best first, each with its rank, name, score and a
// small picture of the picture in it. The dialog opens at once and fills as
// the palettes are scored in the background; closing it stops the work.
// Enter or a double-click on a row chooses that palette.

#include "Bitmap.h"
#include "FolderPalettes.h"
#include "Format_BPX.h"
#include "PaletteFile.h"
#include "PickedCopy.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QTreeWidget;
struct NeighbourCounts;

class TRankingDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int ThumbnailSide = 64;

    // Ranks the palette files of `folder` (read with `options`, as
    // bpxconv --rank-palettes reads them) for the bitmap's picture. The
    // bitmap is read here only: the work keeps what it needs of it.
    TRankingDialog(const TBitmap& bitmap, const std::string& folder,
                   const PaletteReadOptions& options, QWidget* parent);
    // Waits for the palette being scored at this moment; no other is begun.
    ~TRankingDialog() override;

    // Closing, choosing or cancelling stops the work.
    void done(int result) override;

    // True until every palette is scored or the work is stopped.
    bool Ranking() const { return ranking_; }
    // Palettes scored so far, shown or not: a closed dialog scores no more.
    int ScoredCount() const;

    QTreeWidget* Table = nullptr;
    // Shown when the work lasts over half a second.
    QProgressBar* Progress = nullptr;
    // The files left out as no palettes, or why the folder gave none.
    QLabel* LeftOut = nullptr;

signals:
    // The palette chosen with Enter or a double-click: its file's name in the
    // folder, and its colours as they were ranked.
    void chosen(const QString& name, const TPalette& palette);
    // Every palette scored, or the work stopped.
    void rankingFinished();

private:
    void startScoring();
    void addScored(int position, double score);
    void finishRanking();
    void stopWork();
    QImage thumbnailIn(const TPalette& palette) const;

    std::shared_ptr<const NeighbourCounts> counts_;
    TPickedCopy picked_;
    std::shared_ptr<const FolderPalettes> palettes_;
    // Counted by the work itself, so that it shows what was done after a stop.
    std::shared_ptr<std::atomic<int>> scored_ = std::make_shared<std::atomic<int>>(0);
    QFutureWatcher<FolderPalettes> reading_;
    QFutureWatcher<double> scoring_;
    bool ranking_ = true;
    // The best row stays the current one until the user picks another.
    bool followBest_ = true;
    bool placing_ = false;
};
