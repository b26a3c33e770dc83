#include "DriveComboBox.h"

#include "DirectoryListBox.h"
#include "Exceptions.h"
#include "Guard.h"
#include "MountTable.h"
#include "Paths.h"
#include "QtStrings.h"

#include <algorithm>

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
    std::string start = "/";
    try {
        start = CurrentDirectory();
    } catch (const EInOutError&) {
        // No working directory to show: the root is as good as any.
    }
    SetDrives(ReadDrives(), start);
    connect(this, &QComboBox::activated, this, &TDriveComboBox::driveChosen);
}

void TDriveComboBox::SetDrives(const std::vector<std::string>& drives, const std::string& path) {
    drives_ = drives;
    clear();
    for (const std::string& drive : drives_)
        addItem(FileNameToQString(drive));
    showDriveHolding(path);
}

std::string TDriveComboBox::Drive() const {
    int index = currentIndex();
    return index < 0 ? std::string() : drives_[std::size_t(index)];
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList) {
    dirList_ = dirList;
    connect(dirList_, &TDirectoryListBox::directoryChanged, this,
            [this] { showDriveHolding(dirList_->Directory()); });
}

// A drive that cannot be entered leaves the folder list where it was and the
// error in the error report; the selector keeps showing the drive chosen.
void TDriveComboBox::driveChosen(int index) {
    if (!dirList_ || index < 0)
        return;
    RunGuarded([&] { dirList_->SetDirectory(drives_[std::size_t(index)]); });
}

void TDriveComboBox::showDriveHolding(const std::string& path) {
    auto found = std::find(drives_.begin(), drives_.end(), MountPointHolding(drives_, path));
    setCurrentIndex(found == drives_.end() ? -1 : int(found - drives_.begin()));
}
