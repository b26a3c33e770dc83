// "Экспорт листа..." and "Импорт листа..." through the real window: the
// pictures picked in the thumbnail grid with Ctrl+click, Shift+click and
// Ctrl+A (or the whole folder) packed into the same sheet and manifest that
// bpxconv --pack-sheet writes for the same files; a sheet's frames written
// into the image list's folder as bpxconv --split-sheet writes them, with a
// question before files are replaced; refusals shown, nothing written.

#include "SheetItems.h"
#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "FileListBox.h"
#include "FileTree.h"
#include "Python.h"
#include "StartedWindow.h"
#include "ThumbnailGrid.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace sheet_items_test {

namespace fs = std::filesystem;
using Tree = FileTree;

// Pictures that differ from each other, so a frame in another's place shows.
Bytes picture(std::uint16_t width, std::uint16_t height, int seed) {
    // The size_t cast makes the product unsigned; for the small pictures here it is simply the
    // byte count, 20 for 5 × 4.
    Bytes pixels(std::size_t(width) * height);
    // The seed shifts the whole run by 17 and each step adds 5, wrapping at 256: seed 1 starts 18,
    // 23, 28, seed 2 starts 35, 40, 45.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 5 + seed * 17 + 1);
    return makeBpx(width, height, pixels);
}

// Window on a sandbox with four small pictures of different sizes. Sheets are written to a
// separate folder, so an export never adds to the folder it reads, and each result is compared
// with a bpxconv run over the same files.
class SheetWindow : public ::testing::Test {
public:
    void SetUp() override {
        started.dir.write("a.bpx", picture(5, 4, 1));
        started.dir.write("b.bpx", picture(3, 7, 2));
        started.dir.write("c.bpx", picture(9, 2, 3));
        started.dir.write("d.bpx", picture(1, 1, 4));
        started.show();
        // The sandbox was set up with the palette alone and the pictures were written afterwards,
        // so the list has to be read again before rowOf() can find them.
        form.FileListBox1->Refresh();
    }

    TThumbnailGrid& grid() { return *form.ThumbnailView->Thumbnails; }

    // Row of the name in the image list, which is also its row in the grid. A name that is not
    // listed gives the list's size, one past the last row, so callers must pass listed names.
    int rowOf(const std::string& name) {
        const auto& names = form.FileListBox1->FileNames();
        return int(std::find(names.begin(), names.end(), name) - names.begin());
    }

    void thumbnailsOn() {
        form.ThumbnailView->ThumbnailsItem->setChecked(true);
        // Pending events are run so that the grid is shown and laid out before click() asks where
        // a thumbnail stands.
        QApplication::processEvents();
    }

    void click(const std::string& name, Qt::KeyboardModifiers modifiers = {}) {
        // visualRect() answers in the viewport's coordinates, so the click below is sent to the
        // viewport and not to the grid itself.
        const QPoint at = grid().visualRect(grid().model()->index(rowOf(name), 0)).center();
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, modifiers, at);
    }

    std::vector<std::string> selectedNames() {
        std::vector<std::string> names;
        for (int row : form.ThumbnailView->SelectedRows())
            names.push_back(form.FileListBox1->FileNames()[std::size_t(row)]);
        return names;
    }

    // "Экспорт листа..." answered with `sheet`.
    void exportTo(const std::string& sheet) {
        // Both answers must be in place before the trigger, because the dialog is asked for and
        // answered while trigger() runs.
        started.dialogs.saveAnswer = true;
        started.dialogs.savedName = sheet;
        form.N6->trigger();
    }

    // bpxconv --pack-sheet FOLDER/sheet.png ARGS..., run in the window's folder.
    void bpxconvPack(const std::string& folder, const std::vector<std::string>& inputs) {
        std::vector<std::string> args{"--pack-sheet", folder + "/sheet.png"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        RunResult run = runBpxconv(started.folder(), args);
        // A failed ASSERT here returns from this helper only; the calling test goes on and fails
        // again when it compares the trees.
        ASSERT_EQ(run.status, 0) << run.err;
    }

    TempDir outside;
    StartedWindow started{{"Pal/003W.PAL"}};
    // Bound to the window inside `started`, so it must be declared after it: members are
    // initialised in order of declaration.
    TForm1& form = *started.form;
};

TEST_F(SheetWindow, BothItemsStandUnderTheFolderExport) {
    EXPECT_EQ(form.N6->text(), "Экспорт листа...");
    EXPECT_EQ(form.N7->text(), "Импорт листа...");
    const QList<QAction*> items = form.N1->actions();
    EXPECT_EQ(items.indexOf(form.N6), items.indexOf(form.N5) + 1);
    EXPECT_EQ(items.indexOf(form.N7), items.indexOf(form.N6) + 1);
    EXPECT_EQ(items.last(), form.N2); // "Выход" stays last
}

TEST_F(SheetWindow, CtrlShiftAndCtrlASelectSeveralThumbnails) {
    thumbnailsOn();
    click("a.bpx");
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"a.bpx"}));
    click("c.bpx", Qt::ControlModifier);
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"a.bpx", "c.bpx"}));
    click("a.bpx", Qt::ControlModifier); // off again
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"c.bpx"}));
    // A plain click drops the earlier selection and becomes the start of the range; the
    // Shift+click on d.bpx then takes in c.bpx, which lies between them.
    click("b.bpx");
    click("d.bpx", Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"b.bpx", "c.bpx", "d.bpx"}));
    QTest::keyClick(&grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedNames(), form.FileListBox1->FileNames());
    form.ThumbnailView->ThumbnailsItem->setChecked(false);
    EXPECT_TRUE(form.ThumbnailView->SelectedRows().empty()); // not on show: none
}

TEST_F(SheetWindow, ExportOfTheSelectionIsBpxconvsSheet) {
    thumbnailsOn();
    // Clicked in the order d, b, while bpxconv is given b, d below: the sheet follows the order of
    // the list, not that of the clicks.
    click("d.bpx");
    click("b.bpx", Qt::ControlModifier);
    exportTo(outside.file("window/sheet.png"));
    ASSERT_TRUE(started.dialogs.errors.empty()) << started.dialogs.errors[0].text.toStdString();
    ASSERT_EQ(started.dialogs.saves.size(), 1u);
    EXPECT_EQ(started.dialogs.saves[0].Filter, SheetPictureFilter);
    EXPECT_EQ(started.dialogs.saves[0].InitialDir, started.folder());

    bpxconvPack(outside.file("bpxconv"), {"b.bpx", "d.bpx"});
    const Tree expected = treeOf(outside.file("bpxconv"));
    // The picture and its manifest. The count also keeps two empty trees from passing as equal.
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(treeOf(outside.file("window")), expected);
}

// The thumbnails are never switched on here, so no rows are selected, and bpxconv is given the
// folder itself instead of file names.
TEST_F(SheetWindow, ExportWithNothingSelectedTakesTheWholeFolder) {
    exportTo(outside.file("window/sheet.png"));
    ASSERT_TRUE(started.dialogs.errors.empty()) << started.dialogs.errors[0].text.toStdString();
    bpxconvPack(outside.file("bpxconv"), {started.folder()});
    EXPECT_EQ(treeOf(outside.file("window")), treeOf(outside.file("bpxconv")));
    EXPECT_EQ(treeOf(outside.file("window")).size(), 2u);
}

TEST_F(SheetWindow, CancelledExportWritesNothing) {
    form.N6->trigger(); // the save dialog is cancelled
    EXPECT_EQ(started.dialogs.saves.size(), 1u);
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_TRUE(treeOf(outside.path()).empty());
}

TEST_F(SheetWindow, AnInputThatIsNoImageRefusesTheSheet) {
    // The header says 2 × 2, which needs 4 + 4 = 8 bytes, but the file has 5. The four good
    // pictures beside it do not save the sheet.
    started.dir.write("bad.bpx", Bytes{2, 0, 2, 0, 1});
    form.FileListBox1->Refresh();
    exportTo(outside.file("window/sheet.png"));
    ASSERT_EQ(started.dialogs.errors.size(), 1u);
    EXPECT_EQ(started.dialogs.errors[0].caption, expectedTitle());
    EXPECT_EQ(started.dialogs.errors[0].text.toStdString(),
              started.path("bad.bpx") + ": not a BPX image (its size does not match its header)");
    EXPECT_TRUE(treeOf(outside.path()).empty());
}

// A sheet made by bpxconv elsewhere, of images with names in a sub-folder.
class SheetImport : public SheetWindow {
public:
    void SetUp() override {
        // The base comes first: it fills the window's folder, whose palette file is copied next.
        SheetWindow::SetUp();
        made.write("Pal/003W.PAL", readFile(started.path("Pal/003W.PAL")));
        made.write("set/new.bpx", picture(6, 3, 5));
        made.write("set/units/e.bpx", picture(2, 8, 6));
        // The one name that both folders share, so an import has exactly one file to replace.
        made.write("set/a.bpx", picture(4, 4, 7)); // a.bpx of the window's folder differs
        RunResult run = runBpxconv(made.path(), {"--pack-sheet", "sheet.png", "-r", "set"});
        ASSERT_EQ(run.status, 0) << run.err;
        // The reference for the import: the same manifest split by bpxconv into a folder of its
        // own.
        RunResult split = runBpxconv(made.path(), {"--split-sheet", "sheet.json", "-o", "split"});
        ASSERT_EQ(split.status, 0) << split.err;
        started.dialogs.openedName = made.file("sheet.json");
    }

    TempDir made;
};

TEST_F(SheetImport, AskedBeforeReplacingAndNoLeavesTheFolderAsItWas) {
    const Tree before = treeOf(started.folder());
    started.dialogs.answers = {1}; // "Нет"
    form.N7->trigger();
    ASSERT_EQ(started.dialogs.opens.size(), 1u);
    EXPECT_EQ(started.dialogs.opens[0].Filter, SheetManifestFilter);
    ASSERT_EQ(started.dialogs.questions.size(), 1u);
    // Three frames would be written, but only a.bpx exists already, hence the count of 1.
    EXPECT_EQ(started.dialogs.questions[0].text.toStdString(),
              "1 файл уже есть в папке " + started.folder() + ". Заменить их?");
    EXPECT_EQ(treeOf(started.folder()), before);
}

TEST_F(SheetImport, WritesBpxconvsFilesAndListsThem) {
    started.dialogs.answers = {0}; // "Да"
    form.N7->trigger();
    ASSERT_TRUE(started.dialogs.errors.empty()) << started.dialogs.errors[0].text.toStdString();
    const Tree split = treeOf(made.file("split"));
    ASSERT_EQ(split.size(), 3u);
    const Tree now = treeOf(started.folder());
    // Names are relative to each tree's root; at() throws if the import left a file out, which
    // fails the test too.
    for (const auto& [name, bytes] : split)
        EXPECT_EQ(now.at(name), bytes) << name;
    EXPECT_EQ(now.at("b.bpx"), picture(3, 7, 2)); // the others stay
    // No Refresh() is called here, so the import itself must have renewed the list.
    const auto& listed = form.FileListBox1->FileNames();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "new.bpx"), listed.end());
}

TEST_F(SheetImport, ARefusedManifestIsShownAndNothingIsWritten) {
    const Tree before = treeOf(started.folder());
    made.write("sheet.json", Bytes{'{', '}'});
    // Given by its full path, as the dialog gives it to the window, so that a path in the message
    // would read the same in both.
    RunResult run = runBpxconv(made.path(), {"--split-sheet", made.file("sheet.json")});
    ASSERT_EQ(run.status, 1);
    form.N7->trigger();
    ASSERT_EQ(started.dialogs.errors.size(), 1u);
    // The window shows bpxconv's message without the program's name in front and the line end
    // behind.
    EXPECT_EQ("bpxconv: " + started.dialogs.errors[0].text.toStdString() + "\n", run.err);
    EXPECT_TRUE(started.dialogs.questions.empty());
    EXPECT_EQ(treeOf(started.folder()), before);
}

// The sheet turned true-colour by an editor, one pixel of a colour the
// palette lacks: asked about as a picture's import asks; "Отмена" writes
// nothing, "Ближайшие цвета" writes what bpxconv --nearest writes.
TEST_F(SheetImport, ColoursThePaletteLacksAreAskedAbout) {
    if (!pillowAvailable())
        GTEST_SKIP() << "Pillow is not installed for /usr/bin/python3";
    // Flipping the lowest bit of blue changes it by one, 100 to 101 or 101 to 100. The picture is
    // saved over the old one, so the manifest beside it now leads to the edited sheet.
    const char* script = R"(import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
r, g, b = im.getpixel((1, 1))
im.putpixel((1, 1), (r, g, b ^ 1))
im.save(sys.argv[1])
)";
    ASSERT_EQ(runPython(script, {made.file("sheet.png")}).status, 0);
    // Run after the edit, so that bpxconv and the window both read the changed picture.
    RunResult nearest =
        runBpxconv(made.path(), {"--split-sheet", "sheet.json", "--nearest", "-o", "nearest"});
    ASSERT_EQ(nearest.status, 0) << nearest.err;
    const Tree before = treeOf(started.folder());

    started.dialogs.answers = {1}; // "Отмена"
    form.N7->trigger();
    // One question only: cancelling at the colours ends the import before it asks about replacing
    // a.bpx.
    ASSERT_EQ(started.dialogs.questions.size(), 1u);
    EXPECT_EQ(started.dialogs.questions[0].buttons, (QStringList{"Ближайшие цвета", "Отмена"}));
    EXPECT_TRUE(started.dialogs.questions[0].text.startsWith("1 цвета нет в палитре:\n#"))
        << started.dialogs.questions[0].text.toStdString();
    EXPECT_EQ(treeOf(started.folder()), before);

    // The answers are button positions, in the order in which the questions come: colours first,
    // replacement second.
    started.dialogs.answers = {0, 0}; // "Ближайшие цвета", then "Да" to replace a.bpx
    form.N7->trigger();
    ASSERT_TRUE(started.dialogs.errors.empty()) << started.dialogs.errors[0].text.toStdString();
    const Tree now = treeOf(started.folder());
    for (const auto& [name, bytes] : treeOf(made.file("nearest")))
        EXPECT_EQ(now.at(name), bytes) << name;
}

} // namespace sheet_items_test
