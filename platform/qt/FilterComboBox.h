#pragma once
// The filter selector: a drop-down list (no typing) of the descriptions of a
// filter string such as "BPX Images (*.bpx)|*.bpx". The first entry is
// selected as soon as the list is built; choosing an entry sets the linked
// file list's mask to that entry's mask.

#include <QComboBox>
#include <string>
#include <vector>

#include "FilterString.h"

class TFileListBox;

class TFilterComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TFilterComboBox(QWidget* parent = nullptr);

    // Builds the entries and selects the first.
    void SetFilter(const std::string& filter);
    const std::string& Filter() const { return filter_; }
    // The mask of the entry shown; empty when there is none.
    std::string Mask() const;

    void SetFileList(TFileListBox* fileList) { fileList_ = fileList; }

private:
    void entryChosen(int index);

    std::string filter_;
    std::vector<FilterEntry> entries_;
    TFileListBox* fileList_ = nullptr;
};
