// The file-system controls: file lists, the folder list, the drive and the
// filter selectors, and how they follow one another.

#include "ChildProcess.h"
#include "DirectoryListBox.h"
#include "DriveComboBox.h"
#include "Exceptions.h"
#include "FileListBox.h"
#include "FilterComboBox.h"
#include "MountTable.h"
#include "Paths.h"
#include "RecordingDialogs.h"
#include "StartedWindow.h"
#include "Unprivileged.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace file_controls_test {

using Names = std::vector<std::string>;

// Shown, with its entries laid out so that they can be clicked.
void showLaidOut(QListWidget& list) {
    // visualItemRect answers from the laid-out view, so the list is shown and its pending events
    // handled before a test asks where a row is.
    list.show();
    QApplication::processEvents();
}

// A double-click as the user makes it: press, release, double-click,
// release (QTest's mouseDClick alone sends only the third).
void doubleClick(QWidget* widget, QPoint at) {
    // Callers pass the list's viewport and a point in its coordinates: an item view takes its
    // mouse events there, and visualItemRect answers in the same coordinates.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Resolves symbolic links in the folder's path, because the tests compare paths as plain strings
// with what the controls report. The folder must exist, or std::filesystem::canonical throws.
std::string canonical(const TempDir& dir) {
    return std::filesystem::canonical(dir.path()).string();
}

// Reads the visible items rather than the control's own name list, so a test can compare the two
// and catch a list whose rows differ from its data.
Names shownTexts(const QListWidget& list) {
    Names texts;
    for (int row = 0; row < list.count(); ++row)
        texts.push_back(list.item(row)->text().toStdString());
    return texts;
}

// A sandbox made the working directory, with recording dialogs.
class InSandBox : public ::testing::Test {
protected:
    // The default entries hold one name for each way to be left out of "*.bpx": another extension,
    // a longer one, a leading dot, and a folder whose name matches. A trailing slash makes an
    // entry a folder. The entries exist before the folder becomes the working directory, since
    // filled() runs while cwd is being initialised.
    explicit InSandBox(const Names& paths = {"a.bpx", "B.BPX", "c.Bpx", "d.pal", "e.bpxx",
                                             ".hidden.bpx", "folder.bpx/", "Sub/x.bpx", "Sub/y.pal",
                                             "art/", ".git/"})
        : cwd(filled(paths).path()) {}

    // Called from the constructor's initialiser list, which works only because dir is declared
    // before cwd and is therefore already built.
    const TempDir& filled(const Names& paths) {
        fillSandBox(dir, paths);
        return dir;
    }
    // Only the sandbox itself is resolved; the rest is appended as text. The result may therefore
    // name something that does not exist, such as "gone.bpx".
    std::string path(const std::string& relative) const { return canonical(dir) + "/" + relative; }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the override ends before the dialogs it refers to, and cwd before the folder it
    // was given.
    TempDir dir;
    WorkingDirectory cwd;
    RecordingDialogs dialogs;
    DialogOverride override_{dialogs};
};

using FileList = InSandBox;

TEST_F(FileList, StartsOnTheWorkingDirectoryListingMatchingRegularFilesOnly) {
    // A link counts as what it points to: "link.bpx" leads to a regular file and is listed, while
    // "dangling.bpx" leads nowhere and is left out.
    std::filesystem::create_symlink(path("a.bpx"), path("link.bpx"));
    std::filesystem::create_symlink(path("gone.bpx"), path("dangling.bpx"));
    TFileListBox list("*.bpx");
    EXPECT_EQ(list.Directory(), canonical(dir));
    EXPECT_EQ(list.Mask(), "*.bpx");
    EXPECT_EQ(list.FileNames(), (Names{"a.bpx", "B.BPX", "c.Bpx", "link.bpx"}));
    EXPECT_EQ(shownTexts(list), list.FileNames());
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.FileName(), "");
}

TEST_F(FileList, MasksMatchWithoutRegardToLetterCase) {
    // "e.bpxx" is listed for "*.*" but not for "*.bpx", so a mask has to match the whole name. Two
    // masks joined by a semicolon give one sorted list, and ".hidden.bpx" stays out even for
    // "*.*". A mask that matches nothing gives an empty list, not an error.
    struct {
        const char* mask;
        Names names;
    } cases[] = {
        {"*.bpx", {"a.bpx", "B.BPX", "c.Bpx"}},
        {"*.BPX", {"a.bpx", "B.BPX", "c.Bpx"}},
        {"*.pal", {"d.pal"}},
        {"*.bpx;*.pal", {"a.bpx", "B.BPX", "c.Bpx", "d.pal"}},
        {"b.bpx", {"B.BPX"}},
        {"*.*", {"a.bpx", "B.BPX", "c.Bpx", "d.pal", "e.bpxx"}},
        {"*.bmp", {}},
    };
    TFileListBox list("*.bpx");
    for (const auto& c : cases) {
        list.SetMask(c.mask);
        EXPECT_EQ(list.FileNames(), c.names) << c.mask;
        EXPECT_EQ(list.count(), int(c.names.size())) << c.mask;
    }
}

TEST_F(FileList, TheFullPathJoinsTheFolderAndTheSelectedName) {
    TFileListBox list("*.bpx");
    // Letter case does not affect the order, so the rows are a.bpx, B.BPX, c.Bpx and row 1 is
    // B.BPX.
    list.SetItemIndex(1);
    EXPECT_EQ(list.FileName(), path("B.BPX"));
    list.SetDirectory(path("Sub"));
    EXPECT_EQ(list.ItemIndex(), -1) << "a new folder starts with nothing selected";
    EXPECT_EQ(list.FileName(), "");
}

TEST_F(FileList, ClickComesOnlyFromTheUser) {
    TFileListBox list("*.bpx");
    showLaidOut(list);
    QSignalSpy clicks(&list, &TFileListBox::click);

    list.SetItemIndex(0);
    list.SetMask("*.*");
    list.SetItemIndex(2);
    list.SetDirectory(path("Sub"));
    list.SetDirectory(canonical(dir));
    list.ApplyFilePath(path("d.pal"));
    EXPECT_EQ(clicks.count(), 0) << "filling or selecting by program sends no click";

    // ApplyFilePath left the mask at "d.pal", so the three images have to be listed again before
    // rows 0 to 2 can be used below.
    list.SetMask("*.bpx");
    list.setFocus();
    // Selecting row 0 by program gives the arrow key a row to leave: Down then moves to row 1, and
    // that move is the first click counted.
    list.SetItemIndex(0);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(clicks.count(), 1) << "arrow key";
    EXPECT_EQ(list.FileName(), path("B.BPX"));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(2)).center());
    EXPECT_EQ(clicks.count(), 2) << "mouse";
    EXPECT_EQ(list.FileName(), path("c.Bpx"));
}

TEST_F(FileList, DoubleClickComesOnAnEntryAndBelowTheEntries) {
    TFileListBox list("*.bpx");
    // The height leaves free space under the three entries, so the point (10, 190) further down
    // lies on none of them.
    list.resize(150, 200);
    showLaidOut(list);
    QSignalSpy doubleClicks(&list, &TFileListBox::dblClick);
    doubleClick(list.viewport(), list.visualItemRect(list.item(0)).center());
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(list.ItemIndex(), 0);
    doubleClick(list.viewport(), QPoint(10, 190));
    EXPECT_EQ(doubleClicks.count(), 2);
}

TEST_F(FileList, AFileAppliedAsPathIsListedAloneAndSelected) {
    TFileListBox list("*.pal");
    QSignalSpy clicks(&list, &TFileListBox::click);
    // The path is split in two: its folder becomes the list's folder and its file name becomes the
    // mask, which is why the file is listed alone.
    list.ApplyFilePath("Sub/y.pal");
    EXPECT_EQ(list.Directory(), path("Sub"));
    EXPECT_EQ(list.Mask(), "y.pal");
    EXPECT_EQ(list.FileNames(), (Names{"y.pal"}));
    EXPECT_EQ(list.FileName(), path("Sub/y.pal"));
    EXPECT_EQ(clicks.count(), 0);

    // The list stands in "Sub" by now, yet "art" is found in the sandbox: a relative path starts
    // from the working directory, not from the folder shown. A folder brings no file name, so the
    // mask stays as it was.
    list.ApplyFilePath("art");
    EXPECT_EQ(list.Directory(), path("art")) << "a folder is entered";
    EXPECT_EQ(list.Mask(), "y.pal");
}

TEST_F(FileList, AFolderThatCannotBeEnteredLeavesTheListAsItWas) {
    struct {
        std::string folder;
        const char* message;
    } cases[] = {
        {"missing", "File not found"},
        {"a.bpx", "Invalid filename"},
        {"missing/deeper", "File not found"},
    };
    TFileListBox list("*.bpx");
    // One list goes through all the cases, so anything a failed attempt changed would also show in
    // the cases after it.
    for (const auto& c : cases) {
        try {
            list.SetDirectory(c.folder);
            ADD_FAILURE() << c.folder << " was entered";
        } catch (const EInOutError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.folder;
        }
        EXPECT_EQ(list.Directory(), canonical(dir)) << c.folder;
        EXPECT_EQ(list.Mask(), "*.bpx") << c.folder;
        EXPECT_EQ(list.FileNames(), (Names{"a.bpx", "B.BPX", "c.Bpx"})) << c.folder;
    }
}

TEST_F(FileList, AFolderDeletedWhileShownKeepsItsListOnAnotherMask) {
    TFileListBox list("*.bpx");
    list.SetDirectory(path("Sub"));
    std::filesystem::remove_all(path("Sub"));
    // A new mask means reading the folder again. That fails here, and the old mask and names must
    // survive together, although the file named is gone from the disk.
    EXPECT_THROW(list.SetMask("*.pal"), EInOutError);
    EXPECT_EQ(list.Directory(), path("Sub"));
    EXPECT_EQ(list.Mask(), "*.bpx");
    EXPECT_EQ(list.FileNames(), (Names{"x.bpx"}));
}

TEST_F(FileList, SortsByNameIgnoringLetterCaseThenByBytes) {
    TempDir other;
    fillSandBox(other, {"b", "A", "a", "C", "_x", "10", "9"});
    TFileListBox list("*");
    list.SetDirectory(other.path().string());
    // Names compare as if in lower case: "_" (0x5F) comes before "a" (0x61), though it would
    // follow "A" (0x41). "A" and "a" are then equal, and their bytes put "A" first. Digits compare
    // as characters, so "10" precedes "9".
    EXPECT_EQ(list.FileNames(), (Names{"10", "9", "_x", "A", "a", "b", "C"}));
}

using FolderList = InSandBox;

TEST_F(FolderList, ShowsEachLevelDownToTheFolderThenItsVisibleSubfolders) {
    TDirectoryListBox folders;
    std::string here = canonical(dir);
    EXPECT_EQ(folders.Directory(), here);

    Names paths, expectedPaths = PathLevels(here);
    Names expectedTexts;
    for (const std::string& level : expectedPaths)
        expectedTexts.push_back(LastPathPart(level));
    // Taken before the subfolders are appended, so it is the row of the folder itself. For a
    // folder /tmp/box the levels are "/", "/tmp" and "/tmp/box", the current row is 2, and the
    // subfolders follow from row 3.
    int currentRow = int(expectedPaths.size()) - 1;
    // Sorted without regard to letter case, since by bytes "Sub" would come first. The hidden
    // ".git" must not appear.
    for (const char* sub : {"art", "folder.bpx", "Sub"}) {
        expectedPaths.push_back(here + "/" + sub);
        expectedTexts.push_back(sub);
    }
    for (int row = 0; row < folders.count(); ++row)
        paths.push_back(folders.LinePath(row));
    EXPECT_EQ(paths, expectedPaths);
    EXPECT_EQ(shownTexts(folders), expectedTexts);
    EXPECT_EQ(folders.currentRow(), currentRow) << "the current folder's line is highlighted";
    EXPECT_EQ(shownTexts(folders).front(), "/");
}

TEST_F(FolderList, OpeningALineMovesTheListAndItsFileList) {
    TFileListBox files("*.bpx");
    TDirectoryListBox folders;
    folders.SetFileList(&files);
    QSignalSpy changes(&folders, &TDirectoryListBox::directoryChanged);

    folders.OpenLine(folders.count() - 1); // "Sub", the last subfolder
    EXPECT_EQ(folders.Directory(), path("Sub"));
    EXPECT_EQ(files.Directory(), path("Sub"));
    EXPECT_EQ(files.FileNames(), (Names{"x.bpx"}));
    // "Sub" has no subfolders, so its own line is now the last one.
    EXPECT_EQ(shownTexts(folders).back(), "Sub");
    EXPECT_EQ(changes.count(), 1);

    folders.OpenLine(0);
    EXPECT_EQ(folders.Directory(), "/");
    EXPECT_EQ(files.Directory(), "/");
}

TEST_F(FolderList, DoubleClickAndEnterOpenALine) {
    TDirectoryListBox folders;
    folders.resize(146, 400);
    showLaidOut(folders);
    // The levels fill rows 0 to n - 1, so their number n is also the row of the first subfolder.
    int art = int(PathLevels(canonical(dir)).size()); // the first subfolder
    doubleClick(folders.viewport(), folders.visualItemRect(folders.item(art)).center());
    EXPECT_EQ(folders.Directory(), path("art"));

    folders.setFocus();
    // "art" is empty, so its line is the last and its parent's is the one before. Making a line
    // current does not open it; the Return key does.
    folders.setCurrentRow(folders.count() - 2); // the sandbox, one level up
    QTest::keyClick(&folders, Qt::Key_Return);
    EXPECT_EQ(folders.Directory(), canonical(dir));
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(FolderList, AFolderDeletedWhileShownIsReportedAndNothingMoves) {
    TFileListBox files("*.bpx");
    TDirectoryListBox folders;
    folders.SetFileList(&files);
    folders.resize(146, 400);
    showLaidOut(folders);
    // Taken before the folder is removed. The failed move must not refresh the list, so "Sub" is
    // still expected among the lines afterwards.
    Names linesBefore = shownTexts(folders);
    std::filesystem::remove_all(path("Sub"));

    doubleClick(folders.viewport(),
                folders.visualItemRect(folders.item(folders.count() - 1)).center());

    // Opening a line by mouse ends in an error dialog instead of an exception, and the dialog's
    // text has a full stop that the exception's text lacks.
    EXPECT_EQ(dialogs.errors, (std::vector<ShownError>{{expectedTitle(), "File not found."}}));
    EXPECT_EQ(folders.Directory(), canonical(dir));
    EXPECT_EQ(shownTexts(folders), linesBefore);
    EXPECT_EQ(files.Directory(), canonical(dir));
    EXPECT_EQ(files.FileNames(), (Names{"a.bpx", "B.BPX", "c.Bpx"}));
}

TEST_F(FolderList, AFolderWithoutAccessIsReportedAsAccessDenied) {
    // The child gives up root, so an ordinary user must be able to reach the sandbox; only "Sub"
    // is to be closed to it.
    openToEveryone(dir.path());
    std::filesystem::permissions(path("Sub"), std::filesystem::perms::none);
    // Root is not held back by permission bits, so the check runs without root, in a child process
    // that leaves this one's rights alone. Its result comes back as a number, explained in the
    // message at the end.
    int status = runInChild([&] {
        if (!dropRootInChild())
            return 2;
        TDirectoryListBox folders;
        try {
            folders.SetDirectory(path("Sub"));
        } catch (const EInOutError& error) {
            bool kept = folders.Directory() == canonical(dir);
            return std::string(error.what()) == "File access denied" && kept ? 0 : 3;
        }
        return 4;
    });
    std::filesystem::permissions(path("Sub"), std::filesystem::perms::owner_all); // to clean up
    EXPECT_EQ(status, 0) << "2: cannot give up root, 3: wrong message or folder, 4: no error";
}

using DriveSelector = InSandBox;

TEST_F(DriveSelector, ShowsTheDriveHoldingTheFolder) {
    TDriveComboBox drives;
    EXPECT_FALSE(drives.Drives().empty());
    EXPECT_EQ(drives.Drives().front(), "/");
    EXPECT_EQ(drives.Drive(), MountPointHolding(drives.Drives(), canonical(dir)));

    std::string sandbox = canonical(dir);
    // Both "/" and the sandbox hold "Sub", and the deeper of them is chosen. "sandbox/art" is
    // deeper still but does not contain the folder.
    drives.SetDrives({"/", sandbox, sandbox + "/art"}, sandbox + "/Sub");
    EXPECT_EQ(drives.count(), 3);
    EXPECT_EQ(drives.Drive(), sandbox);
    EXPECT_EQ(drives.currentText().toStdString(), sandbox);
}

TEST_F(DriveSelector, ChoosingADriveMovesTheFolderAndFileLists) {
    std::string sandbox = canonical(dir);
    TFileListBox files("*.bpx");
    TDirectoryListBox folders;
    folders.SetFileList(&files);
    TDriveComboBox drives;
    drives.SetDirList(&folders);
    // Of these three only "/" contains the sandbox, as the other two lie below it. The last one
    // does not exist.
    drives.SetDrives({"/", sandbox + "/Sub", sandbox + "/gone"}, sandbox);
    EXPECT_EQ(drives.Drive(), "/");

    // QComboBox sends activated only for a choice made by the user, so the test sets the index and
    // then emits the signal itself.
    drives.setCurrentIndex(1);
    emit drives.activated(1);
    EXPECT_EQ(folders.Directory(), sandbox + "/Sub");
    EXPECT_EQ(files.FileNames(), (Names{"x.bpx"}));

    folders.OpenLine(0);
    EXPECT_EQ(drives.Drive(), "/") << "the selector follows the folder list";

    drives.setCurrentIndex(2); // vanished since the list was made
    emit drives.activated(2);
    EXPECT_EQ(dialogs.errors, (std::vector<ShownError>{{expectedTitle(), "File not found."}}));
    EXPECT_EQ(folders.Directory(), "/");
    EXPECT_EQ(files.Directory(), "/");
    EXPECT_EQ(drives.Drive(), sandbox + "/gone") << "keeps showing the drive chosen";
}

using FilterSelector = InSandBox;

TEST_F(FilterSelector, ListsTheDescriptionsAndSetsTheMaskOfTheChosenOne) {
    TFileListBox files("*.bpx");
    TFilterComboBox filter;
    filter.SetFileList(&files);
    // Descriptions and masks alternate between the bars, so these four parts make two entries.
    filter.SetFilter("BPX Images (*.bpx)|*.bpx|Palettes (*.pal)|*.pal");
    EXPECT_FALSE(filter.isEditable());
    EXPECT_EQ(filter.count(), 2);
    EXPECT_EQ(filter.currentIndex(), 0);
    EXPECT_EQ(filter.currentText(), "BPX Images (*.bpx)");
    EXPECT_EQ(filter.Mask(), "*.bpx");

    filter.setCurrentIndex(1);
    emit filter.activated(1);
    EXPECT_EQ(files.Mask(), "*.pal");
    EXPECT_EQ(files.FileNames(), (Names{"d.pal"}));
}

} // namespace file_controls_test
