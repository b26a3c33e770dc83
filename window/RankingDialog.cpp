#include "RankingDialog.h"

#include "FolderPalettes.h"
#include "NeighbourCounts.h"
#include "PaletteRanking.h"
#include "ProgressDelay.h"
#include "QtColourTable.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrent>
#include <algorithm>
#include <cstring>

namespace {

enum Column { RankColumn, NameColumn, ScoreColumn, ColumnCount };
// Beside the rank: the palette's place in the folder's list, and its score.
constexpr int PositionRole = Qt::UserRole;
constexpr int ScoreRole = Qt::UserRole + 1;

// The picture's counts, from the rows in memory; a large picture is
// sampled, so this takes about as long whatever its size.
NeighbourCounts countBitmap(const TBitmap& bitmap) {
    return CountPictureRows(
        std::uint32_t(bitmap.Width()), std::uint32_t(bitmap.Height()),
        [&](std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& rows) {
            const std::size_t width = std::size_t(bitmap.Width());
            for (std::uint32_t y = 0; y < count; ++y)
                std::memcpy(rows.data() + y * width, bitmap.ScanLine(int(first + y)), width);
        });
}

// The step that brings the longer side down to at most `longest` pixels.
int pickingStep(const TBitmap& bitmap, int longest) {
    const int side = std::max(bitmap.Width(), bitmap.Height());
    return std::max(1, (side + longest - 1) / longest);
}

// True when a row of this score and folder position goes before `item`:
// best first, equal scores in the folder's order, as bpxconv lists them.
bool goesBefore(double score, int position, const QTreeWidgetItem* item) {
    const double other = item->data(ScoreColumn, ScoreRole).toDouble();
    return score < other ||
           (score == other && position < item->data(RankColumn, PositionRole).toInt());
}

} // namespace

TRankingDialog::TRankingDialog(const TBitmap& bitmap, const std::string& folder,
                               const PaletteReadOptions& options, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Подобрать палитру");
    Table = new QTreeWidget(this);
    Table->setColumnCount(ColumnCount);
    Table->setHeaderLabels({"№", "Палитра", "Оценка"});
    Table->setRootIsDecorated(false);
    Table->setIconSize(QSize(ThumbnailSide, ThumbnailSide));
    Table->setAllColumnsShowFocus(true);
    // Enter and a double-click both activate a row.
    connect(Table, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const int position = item->data(RankColumn, PositionRole).toInt();
        emit chosen(item->text(NameColumn), palettes_->palettes[std::size_t(position)]);
        accept();
    });
    connect(Table, &QTreeWidget::currentItemChanged, this, [this] {
        if (!placing_)
            followBest_ = false;
    });
    Progress = new QProgressBar(this);
    Progress->setRange(0, 0); // busy until the palettes are read
    Progress->hide();
    LeftOut = new QLabel(this);
    LeftOut->setWordWrap(true);
    LeftOut->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LeftOut->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table);
    layout->addWidget(Progress);
    layout->addWidget(LeftOut);
    layout->addWidget(buttons);
    resize(360, 420);

    // What the work needs of the picture is taken now: the window may show
    // another picture before the work ends.
    counts_ = std::make_shared<const NeighbourCounts>(countBitmap(bitmap));
    picked_.Take(bitmap, pickingStep(bitmap, ThumbnailSide));
    connect(&reading_, &QFutureWatcherBase::finished, this, &TRankingDialog::startScoring);
    reading_.setFuture(QtConcurrent::run(ReadFolderPalettes, folder, options));
    QTimer::singleShot(ProgressDelayMs, this, [this] { Progress->setVisible(ranking_); });
}

TRankingDialog::~TRankingDialog() {
    stopWork();
    // The work holds only its own copies, but it must not outlive the
    // watchers that would hear of it.
    reading_.waitForFinished();
    scoring_.waitForFinished();
}

void TRankingDialog::done(int result) {
    stopWork();
    QDialog::done(result);
}

int TRankingDialog::ScoredCount() const {
    return scored_->load();
}

// The folder is read: its palettes are scored in the background, the rows
// coming as their scores do.
void TRankingDialog::startScoring() {
    if (reading_.isCanceled())
        return;
    try {
        palettes_ = std::make_shared<const FolderPalettes>(reading_.result());
    } catch (const std::exception& e) { // out of memory, say: the work's own errors are reasons
        FolderPalettes none;
        none.fault = e.what();
        palettes_ = std::make_shared<const FolderPalettes>(std::move(none));
    }
    QStringList notes;
    if (!palettes_->leftOut.empty())
        notes << "Пропущены:";
    for (const std::string& reason : palettes_->leftOut)
        notes << QString::fromStdString(reason);
    if (!palettes_->fault.empty())
        notes << QString::fromStdString(palettes_->fault);
    if (!notes.isEmpty()) {
        LeftOut->setText(notes.join('\n'));
        LeftOut->show();
    }
    if (palettes_->palettes.empty()) {
        finishRanking();
        return;
    }
    Progress->setRange(0, int(palettes_->palettes.size()));
    connect(&scoring_, &QFutureWatcherBase::progressValueChanged, Progress,
            &QProgressBar::setValue);
    connect(&scoring_, &QFutureWatcherBase::resultsReadyAt, this, [this](int begin, int end) {
        for (int i = begin; i < end && !scoring_.isCanceled(); ++i)
            addScored(i, scoring_.resultAt(i));
    });
    connect(&scoring_, &QFutureWatcherBase::finished, this, &TRankingDialog::finishRanking);
    // One palette after another on one thread of Qt's pool, so that the
    // window keeps a core and a stop waits for one palette at most. The
    // work shares the counts and the palettes and keeps a count of its
    // own; nothing of the dialog.
    scoring_.setFuture(QtConcurrent::run(
        [counts = counts_, palettes = palettes_, scored = scored_](QPromise<double>& promise) {
            const int total = int(palettes->palettes.size());
            promise.setProgressRange(0, total);
            for (int i = 0; i < total && !promise.isCanceled(); ++i) {
                promise.addResult(ScorePalette(*counts, palettes->palettes[std::size_t(i)]), i);
                ++*scored;
                promise.setProgressValue(i + 1);
            }
        }));
}

void TRankingDialog::addScored(int position, double score) {
    QScopedValueRollback placing(placing_, true);
    int row = Table->topLevelItemCount();
    while (row > 0 && goesBefore(score, position, Table->topLevelItem(row - 1)))
        --row;
    auto* item = new QTreeWidgetItem;
    item->setText(NameColumn, QString::fromStdString(palettes_->names[std::size_t(position)]));
    item->setIcon(NameColumn,
                  QPixmap::fromImage(thumbnailIn(palettes_->palettes[std::size_t(position)])));
    item->setText(ScoreColumn, QString::fromStdString(ScoreText(score)));
    item->setData(RankColumn, PositionRole, position);
    item->setData(ScoreColumn, ScoreRole, score);
    Table->insertTopLevelItem(row, item);
    for (int below = row; below < Table->topLevelItemCount(); ++below)
        Table->topLevelItem(below)->setText(RankColumn, QString::number(below + 1));
    if (Table->topLevelItemCount() == 1)
        for (int column = 0; column < ColumnCount; ++column)
            Table->resizeColumnToContents(column);
    if (followBest_)
        Table->setCurrentItem(Table->topLevelItem(0));
}

void TRankingDialog::finishRanking() {
    if (!ranking_)
        return;
    ranking_ = false;
    Progress->hide();
    for (int column = 0; column < ColumnCount; ++column)
        Table->resizeColumnToContents(column);
    emit rankingFinished();
}

void TRankingDialog::stopWork() {
    reading_.cancel();
    scoring_.cancel();
    finishRanking();
}

// The picked pixels in the palette's colours.
QImage TRankingDialog::thumbnailIn(const TPalette& palette) const {
    if (picked_.Empty())
        return {};
    QImage thumbnail(picked_.Width(), picked_.Height(), QImage::Format_Indexed8);
    for (int y = 0; y < picked_.Height(); ++y)
        std::memcpy(thumbnail.scanLine(y), picked_.Row(y), std::size_t(picked_.Width()));
    thumbnail.setColorTable(ColourTable(palette));
    return thumbnail;
}
