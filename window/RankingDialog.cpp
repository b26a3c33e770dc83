#include "RankingDialog.h"

#include "NeighbourCounts.h"
#include "PaletteRanking.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace {

enum Column { RankColumn, NameColumn, ScoreColumn, ColumnCount };

QVector<QRgb> qtColours(const TPalette& palette) {
    QVector<QRgb> colours(256);
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& e = palette[std::size_t(i)];
        colours[i] = qRgb(e.Red, e.Green, e.Blue);
    }
    return colours;
}

// The picture's counts, from the rows in memory.
NeighbourCounts countBitmap(const TBitmap& bitmap) {
    return CountPictureRows(
        std::uint32_t(bitmap.Width()), std::uint32_t(bitmap.Height()),
        [&](std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& rows) {
            const std::size_t width = std::size_t(bitmap.Width());
            for (std::uint32_t y = 0; y < count; ++y)
                std::memcpy(rows.data() + y * width, bitmap.ScanLine(int(first + y)), width);
        });
}

} // namespace

QImage PickedThumbnail(const TBitmap& bitmap, int longest) {
    if (bitmap.Empty())
        return {};
    const int side = std::max(bitmap.Width(), bitmap.Height());
    const int step = (side + longest - 1) / longest;
    const int width = (bitmap.Width() + step - 1) / step;
    const int height = (bitmap.Height() + step - 1) / step;
    QImage picked(width, height, QImage::Format_Indexed8);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = bitmap.ScanLine(y * step);
        std::uint8_t* to = picked.scanLine(y);
        for (int x = 0; x < width; ++x)
            to[x] = from[std::size_t(x) * std::size_t(step)];
    }
    return picked;
}

std::vector<RankedPaletteRow> RankListedPalettes(const TBitmap& bitmap, const std::string& folder,
                                                 const std::vector<std::string>& names,
                                                 bool reverse) {
    std::vector<TPalette> palettes;
    std::vector<int> listRows;
    for (std::size_t row = 0; row < names.size(); ++row) {
        TPalette palette{};
        if (LoadPalette(folder + "/" + names[row], reverse, palette)) {
            palettes.push_back(palette);
            listRows.push_back(int(row));
        }
    }
    const NeighbourCounts counts = countBitmap(bitmap);
    const QImage picked = PickedThumbnail(bitmap, TRankingDialog::ThumbnailSide);
    std::vector<RankedPaletteRow> rows;
    for (const RankedPalette& ranked : RankPalettes(counts, palettes)) {
        RankedPaletteRow row;
        row.listRow = listRows[ranked.palette];
        row.name = names[std::size_t(row.listRow)];
        row.score = ranked.score;
        row.thumbnail = picked.copy();
        row.thumbnail.setColorTable(qtColours(palettes[ranked.palette]));
        rows.push_back(std::move(row));
    }
    return rows;
}

TRankingDialog::TRankingDialog(const std::vector<RankedPaletteRow>& rows, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Подобрать палитру");
    Table = new QTreeWidget(this);
    Table->setColumnCount(ColumnCount);
    Table->setHeaderLabels({"№", "Палитра", "Оценка"});
    Table->setRootIsDecorated(false);
    Table->setIconSize(QSize(ThumbnailSide, ThumbnailSide));
    Table->setAllColumnsShowFocus(true);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(Table);
        item->setText(RankColumn, QString::number(i + 1));
        item->setText(NameColumn, QString::fromStdString(rows[i].name));
        item->setIcon(NameColumn, QPixmap::fromImage(rows[i].thumbnail));
        item->setText(ScoreColumn, QString::number(rows[i].score, 'f', 1));
        item->setData(RankColumn, Qt::UserRole, rows[i].listRow);
    }
    for (int column = 0; column < ColumnCount; ++column)
        Table->resizeColumnToContents(column);
    if (Table->topLevelItemCount() > 0)
        Table->setCurrentItem(Table->topLevelItem(0));
    // Enter and a double-click both activate a row.
    connect(Table, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        emit chosen(item->data(RankColumn, Qt::UserRole).toInt());
        accept();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText("Закрыть"); // Qt's own text is English
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table);
    layout->addWidget(buttons);
    resize(360, 420);
}
