/*
 * Fills a drop-down from a parsed filter string and passes the mask of a chosen entry to the
 * linked file list.
 */
#include "FilterComboBox.h"

#include "FileListBox.h"
#include "Guard.h"
#include "QtStrings.h"

TFilterComboBox::TFilterComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, &TFilterComboBox::entryChosen);
}

void TFilterComboBox::SetFilter(const std::string& filter) {
    filter_ = filter;
    entries_ = ParseFilter(filter);
    clear();
    for (const FilterEntry& entry : entries_)
        addItem(ToQString(entry.description));
    // Qt sends activated only for a user's choice, so this selection leaves the file list's mask
    // alone.
    setCurrentIndex(entries_.empty() ? -1 : 0);
}

std::string TFilterComboBox::Mask() const {
    int index = currentIndex();
    return index < 0 ? std::string() : entries_[std::size_t(index)].mask;
}

void TFilterComboBox::entryChosen(int index) {
    if (!fileList_ || index < 0)
        return;
    RunGuarded([&] { fileList_->SetMask(entries_[std::size_t(index)].mask); });
}
