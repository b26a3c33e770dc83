/*
 * Shows a folder's ancestors and subfolders as one indented list and moves to whichever line is
 * opened. Double-click and Enter both go through OpenLine to SetDirectory, which reads the folder,
 * rebuilds the lines and then tells the listeners and the linked file list. Rows and linePaths_
 * run in parallel, so a row number is enough to find its path.
 */
#include "DirectoryListBox.h"

#include "Exceptions.h"
#include "FileListBox.h"
#include "FolderContents.h"
#include "Guard.h"
#include "Paths.h"
#include "QtStrings.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

constexpr int DepthRole = Qt::UserRole;
constexpr int IndentPerLevel = 6; // pixels; the column is narrow

// Draws each line moved right by its depth below the root.
class LevelIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Moves only the left edge, so the right edge stays put and a deep line gets less width.
        option->rect.adjust(IndentPerLevel * index.data(DepthRole).toInt(), 0, 0, 0);
    }
};

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new LevelIndentDelegate(this));
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { RunGuarded([&] { OpenLine(row(item)); }); });
    try {
        // Assigned before the read, so the handler below still has the path to show; if
        // CurrentDirectory itself throws, directory_ is empty and showLines lists nothing.
        directory_ = CurrentDirectory();
        showLines(directory_, ReadFolder(directory_).folders);
    } catch (const EInOutError&) {
        // An unreadable start folder shows its path without subfolders.
        showLines(directory_, {});
    }
}

void TDirectoryListBox::SetDirectory(const std::string& folder) {
    // OpenLine passes a reference into linePaths_, which showLines empties, so everything after
    // this line uses the local copy.
    std::string absolute = AbsolutePath(folder);
    // Read before any member changes: an exception here leaves the folder and its lines as they
    // were.
    FolderContents contents = ReadFolder(absolute);
    directory_ = absolute;
    showLines(absolute, contents.folders);
    // Sent once directory_ and the lines are new, since a listener may ask for Directory() at
    // once.
    emit directoryChanged();
    if (fileList_)
        fileList_->SetDirectory(absolute);
}

void TDirectoryListBox::OpenLine(int row) {
    if (row >= 0 && row < int(linePaths_.size()))
        SetDirectory(linePaths_[std::size_t(row)]);
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        RunGuarded([&] { OpenLine(currentRow()); });
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::showLines(const std::string& folder,
                                  const std::vector<std::string>& subfolders) {
    linePaths_.clear();
    clear();
    if (folder.empty())
        return;
    std::vector<std::string> levels = PathLevels(folder);
    auto addLine = [this](const std::string& path, const std::string& text, int depth) {
        auto* item = new QListWidgetItem(FileNameToQString(text), this);
        item->setData(DepthRole, depth);
        linePaths_.push_back(path);
    };
    for (std::size_t depth = 0; depth < levels.size(); ++depth)
        addLine(levels[depth], LastPathPart(levels[depth]), int(depth));
    for (const std::string& name : subfolders)
        addLine(JoinPath(folder, name), name, int(levels.size()));
    // The last level is the folder itself: for "/home/u" the levels take rows 0 to 2, row 2
    // becomes current, and subfolders follow from row 3 at depth 3.
    setCurrentRow(int(levels.size()) - 1);
}
