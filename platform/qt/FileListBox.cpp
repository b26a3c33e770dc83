#include "FileListBox.h"

#include "Exceptions.h"
#include "FileMask.h"
#include "FileSystem.h"
#include "FolderContents.h"
#include "Paths.h"
#include "QtStrings.h"

#include <QMouseEvent>
#include <QScopedValueRollback>
#include <algorithm>

TFileListBox::TFileListBox(const std::string& mask, QWidget* parent)
    : QListWidget(parent), mask_(mask) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true); // a folder of thousands of files lays out at once
    connect(this, &QListWidget::itemSelectionChanged, this, &TFileListBox::selectionMoved);
    try {
        directory_ = CurrentDirectory();
        fill(directory_, mask_);
    } catch (const EInOutError&) {
        // Nothing to list yet; the first change of folder reports its errors.
    }
}

void TFileListBox::SetDirectory(const std::string& folder) {
    std::string absolute = AbsolutePath(folder);
    if (absolute != directory_)
        fill(absolute, mask_);
}

void TFileListBox::Refresh() {
    fill(directory_, mask_);
}

void TFileListBox::SetMask(const std::string& mask) {
    if (mask != mask_)
        fill(directory_, mask);
}

void TFileListBox::ApplyFilePath(const std::string& path) {
    std::string absolute = AbsolutePath(path);
    if (!FileExists(absolute)) {
        SetDirectory(absolute);
        return;
    }
    std::string name = LastPathPart(absolute);
    fill(ParentFolder(absolute), name);
    auto found = std::find(names_.begin(), names_.end(), name);
    SetItemIndex(found == names_.end() ? -1 : int(found - names_.begin()));
}

int TFileListBox::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void TFileListBox::SetItemIndex(int index) {
    QScopedValueRollback quiet(changingByProgram_, true);
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(index);
}

std::string TFileListBox::FileName() const {
    int index = ItemIndex();
    return index < 0 ? std::string() : JoinPath(directory_, names_[std::size_t(index)]);
}

// A click on the entry already selected changes no selection, but is a
// choice all the same: the palette list applies that palette again, so that
// a changed check box takes effect.
void TFileListBox::mousePressEvent(QMouseEvent* event) {
    const int before = ItemIndex();
    const int sent = clicksSent_;
    QListWidget::mousePressEvent(event);
    QListWidgetItem* pressed = itemAt(event->position().toPoint());
    bool again = event->button() == Qt::LeftButton && pressed != nullptr && before >= 0 &&
                 row(pressed) == before && ItemIndex() == before && clicksSent_ == sent;
    if (again && !changingByProgram_) {
        ++clicksSent_;
        emit click();
    }
}

void TFileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    emit dblClick();
}

// Reads first and changes nothing until the read has succeeded, so a folder
// that cannot be read leaves the list as it was.
void TFileListBox::fill(const std::string& folder, const std::string& mask) {
    FolderContents contents = ReadFolder(folder);
    std::vector<std::string> names;
    QStringList shown;
    for (std::string& name : contents.files) {
        if (!MatchesMask(name, mask))
            continue;
        shown << FileNameToQString(name);
        names.push_back(std::move(name));
    }
    QScopedValueRollback quiet(changingByProgram_, true);
    directory_ = folder;
    mask_ = mask;
    names_ = std::move(names);
    clear();
    addItems(shown); // one call: no per-item relayout
    emit filled();
}

void TFileListBox::selectionMoved() {
    if (!changingByProgram_) {
        ++clicksSent_;
        emit click();
    }
}
