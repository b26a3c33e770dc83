#pragma once
// The thumbnails of a folder's BPX images: a grid of pictures of at most
// 128 × 128 pixels, scaled by picking pixels (the thumbnailer's rule and
// code), each with its file name under it; a file that is no BPX image shows
// a red cross and the reason in its tooltip. The indices are made on worker
// threads as the grid paints the rows it shows, the rows asked for last
// first, and only while they are still on screen: after a scroll the rows
// shown come first, and those scrolled past are not made on the way.
// Colours are looked up when a thumbnail is painted, so a new colour
// table recolours the whole grid at once. At most MaxKept thumbnails are
// kept (16 KiB of indices each at most); others are made again when seen.

#include <QColor>
#include <QListView>
#include <QVector>
#include <memory>
#include <string>
#include <vector>

class TThumbnailModel;

class TThumbnailGrid : public QListView {
    Q_OBJECT

public:
    static constexpr int MaxSide = 128;
    static constexpr int MaxKept = 2048; // 32 MiB of indices at most

    explicit TThumbnailGrid(QWidget* parent = nullptr);
    ~TThumbnailGrid() override;

    // The files, by name, of a folder, in the order shown; the grid starts
    // anew.
    void SetFiles(const std::string& folder, const std::vector<std::string>& names);
    // 256 colours, in index order.
    void SetColours(const QVector<QRgb>& colours);

    // The row of the current thumbnail (the one last clicked or stepped
    // to), -1 when none.
    int SelectedRow() const;
    // Every selected row, in order: Ctrl+click and Shift+click add to the
    // selection, Ctrl+A selects all.
    std::vector<int> SelectedRows() const;
    void SelectRow(int row);
    // Whether the thumbnail of a row is made, and the reason a file is no
    // picture (empty while it is not made or when it is one).
    bool IsMade(int row) const;
    QString FaultOf(int row) const;
    // The thumbnail of a row as painted, without its name: empty while it is
    // not made.
    QImage ThumbnailOf(int row) const;
    // Whether the row's cell is on screen now.
    bool Shows(int row) const;
    // Thumbnails made since the files were set, made again ones included.
    int ThumbnailsMade() const;

signals:
    // A double-click or Enter on a thumbnail.
    void opened(int row);
    // The selection moved to another thumbnail.
    void selected(int row);
    // A thumbnail was made (for those who wait for it).
    void made(int row);

private:
    TThumbnailModel* model_;
};
