#pragma once
// A list of the files of one folder whose names match a mask: regular files
// only, no folders and no hidden (dot) files, sorted by name, no icons. It
// reads its folder when it is created and again whenever its folder or mask
// changes to another value; nothing else refreshes it.

#include <QListWidget>
#include <string>
#include <vector>

class TFileListBox : public QListWidget {
    Q_OBJECT

public:
    // Starts on the current directory with `mask`; a folder that cannot be
    // read there leaves the list empty.
    explicit TFileListBox(const std::string& mask, QWidget* parent = nullptr);

    // The folder, an absolute path.
    const std::string& Directory() const { return directory_; }
    // Moves to another folder (relative paths count from the current
    // directory). EInOutError when it cannot be read; the list then keeps its
    // folder and contents.
    void SetDirectory(const std::string& folder);

    // Reads its folder again, for files that the program itself wrote there;
    // the selection is lost. EInOutError as SetDirectory.
    void Refresh();

    const std::string& Mask() const { return mask_; }
    // Lists the folder again under another mask; EInOutError as SetDirectory.
    void SetMask(const std::string& mask);

    // A path to a file or a folder. A regular file: its folder becomes the
    // list's, its name the mask, and it is selected (without click()).
    // Anything else: SetDirectory(path).
    void ApplyFilePath(const std::string& path);

    // The names listed, in order.
    const std::vector<std::string>& FileNames() const { return names_; }
    // The selected row, -1 when none is.
    int ItemIndex() const;
    // Selects a row (-1: none) without click().
    void SetItemIndex(int index);
    // The full path of the selection: the folder and the name joined by '/';
    // empty when nothing is selected.
    std::string FileName() const;

signals:
    // The user changed the selection, by mouse or keyboard, or clicked the
    // selected entry again. Never sent while the list is filled or the
    // program selects a row.
    void click();
    // A double-click anywhere in the list, on an entry or not.
    void dblClick();
    // The list was filled anew (another folder or mask).
    void filled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void fill(const std::string& folder, const std::string& mask);
    void selectionMoved();

    std::string directory_;
    std::string mask_;
    std::vector<std::string> names_;
    bool changingByProgram_ = false;
    int clicksSent_ = 0; // click() signals so far
};
