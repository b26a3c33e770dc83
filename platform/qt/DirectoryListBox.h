#pragma once
// The folder list: one line per level from the root "/" down to the current
// folder, then the current folder's subfolders, sorted, hidden ones left out.
// Opening a line (double-click, or Enter) makes its folder the current one;
// every change of folder is passed on to the linked file list.

#include <QListWidget>
#include <string>
#include <vector>

class TFileListBox;

class TDirectoryListBox : public QListWidget {
    Q_OBJECT

public:
    // Starts on the current directory.
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // The current folder, an absolute path.
    const std::string& Directory() const { return directory_; }
    // Moves to a folder and reads its subfolders. EInOutError when it cannot
    // be read: the list and the linked file list then keep their folder.
    void SetDirectory(const std::string& folder);

    // The file list that follows this list's folder, or none.
    void SetFileList(TFileListBox* fileList) { fileList_ = fileList; }

    // The folder that a line stands for.
    const std::string& LinePath(int row) const { return linePaths_.at(std::size_t(row)); }
    // What a double-click or Enter on the line does: SetDirectory(its folder).
    void OpenLine(int row);

signals:
    void directoryChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showLines(const std::string& folder, const std::vector<std::string>& subfolders);

    std::string directory_;
    std::vector<std::string> linePaths_;
    TFileListBox* fileList_ = nullptr;
};
