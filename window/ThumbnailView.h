#pragma once
// "Эскизы" in the "Вид" menu: while it is ticked the thumbnail grid of the
// image list's files stands in place of the picture area, so that palettes
// can be tried on the whole folder. The window lays the grid out and
// answers its signals.

#include <QObject>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TFileListBox;
class TThumbnailGrid;

class TThumbnailView : public QObject {
    Q_OBJECT

public:
    // Adds the item to `viewMenu`; the grid, a hidden child of `gridParent`,
    // shows the files of `images`, in its order, with its selection.
    TThumbnailView(QMenu* viewMenu, TFileListBox* images, QWidget* gridParent, QObject* parent);

    QAction* ThumbnailsItem = nullptr;
    TThumbnailGrid* Thumbnails = nullptr;

    // The rows of the image list selected in the grid (Ctrl+click,
    // Shift+click, Ctrl+A), in the list's order; none while the grid is not
    // on show.
    std::vector<int> SelectedRows() const;

public slots:
    // Palette holds new colours: the grid is recoloured.
    void PaletteChanged();

signals:
    // The item was ticked (the grid shown) or unticked (the grid hidden).
    void shownChanged(bool shown);
    // The selection moved to this row of the image list.
    void selected(int row);
    // A double-click or Enter on the thumbnail of this row.
    void opened(int row);

private:
    void show(bool shown);
    void fill();

    TFileListBox* images_;
};
