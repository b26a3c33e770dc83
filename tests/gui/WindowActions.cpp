/*
 * Finds a list entry by its name and plays left-button mouse events at the centre of its
 * rectangle; openEntry goes through the selected index, clickEntry straight to the named item.
 */
#include "WindowActions.h"

#include "FileListBox.h"

#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

int indexOf(const TFileListBox& list, const std::string& name) {
    const std::vector<std::string>& names = list.FileNames();
    auto at = std::find(names.begin(), names.end(), name);
    // A missing name records a failure but does not stop here: the index returned is then the
    // number of names.
    EXPECT_NE(at, names.end()) << name << " is not listed";
    return static_cast<int>(at - names.begin());
}

} // namespace

void selectEntry(TFileListBox& list, const std::string& name) {
    list.SetItemIndex(indexOf(list, name));
}

void doubleClickSelected(TFileListBox& list) {
    QPoint at = list.visualItemRect(list.item(list.ItemIndex())).center();
    // visualItemRect answers in viewport coordinates, so the mouse events go to the viewport and
    // not to the list itself.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
}

void openEntry(TFileListBox& list, const std::string& name) {
    selectEntry(list, name);
    doubleClickSelected(list);
}

void clickEntry(TFileListBox& list, const std::string& name) {
    QRect rect = list.visualItemRect(list.item(indexOf(list, name)));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
}
