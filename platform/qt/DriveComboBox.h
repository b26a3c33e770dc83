#pragma once
// The drive selector of a system without drive letters: the root "/" and the
// mount points of the file systems that hold user files. It shows the one
// that holds the linked folder list's folder; choosing one moves the folder
// list there.

#include <QComboBox>
#include <string>
#include <vector>

class TDirectoryListBox;

class TDriveComboBox : public QComboBox {
    Q_OBJECT

public:
    // Lists this system's drives and shows the one holding the current
    // directory.
    explicit TDriveComboBox(QWidget* parent = nullptr);

    // Lists `drives` ("/" first) and shows the one holding `path`.
    void SetDrives(const std::vector<std::string>& drives, const std::string& path);
    const std::vector<std::string>& Drives() const { return drives_; }
    // The drive shown.
    std::string Drive() const;

    // The folder list that a choice moves; the selector then follows its
    // folder.
    void SetDirList(TDirectoryListBox* dirList);

private:
    void driveChosen(int index);
    void showDriveHolding(const std::string& path);

    std::vector<std::string> drives_;
    TDirectoryListBox* dirList_ = nullptr;
};
