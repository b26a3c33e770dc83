// The main window: start-up in sandbox folders, the state of every control
// when it is first shown, its layout, its menu and the end of the run.

#include "BpxFixtures.h"
#include "BuildFolder.h"
#include "ChildProcess.h"
#include "DirectoryListBox.h"
#include "DriveComboBox.h"
#include "FileListBox.h"
#include "FilterComboBox.h"
#include "Format_BPX.h"
#include "Guard.h"
#include "Image.h"
#include "MemoryStream.h"
#include "MountTable.h"
#include "PageControl.h"
#include "PaletteFileItems.h"
#include "StartedWindow.h"
#include "StaticText.h"
#include "Unprivileged.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>

namespace main_window_test {

using Names = std::vector<std::string>;

// One sandbox and everything the window must show in it. The start-up test creates `paths`, shows
// the window there and compares the remaining fields with the error boxes and the two file lists.
struct StartCase {
    const char* name;
    Names paths;
    std::vector<QString> errors; // texts of the error boxes, in order
    // Empty stands for the sandbox itself; otherwise the test appends a slash and this name, so
    // "Pal" becomes SANDBOX/Pal.
    std::string paletteFolder;   // FileListBox2's folder, relative to the sandbox
    std::string paletteMask;
    Names palettes; // FileListBox2's entries
    // -1 means that no entry is selected.
    int paletteSelected;
    Names images; // FileListBox1's entries
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StartCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case that uses this list expects just House.BPX and tree.bpx from it. That covers an
// extension in upper case, another extension, a name starting with a dot and a folder, and it
// fixes the order, as the result is not in the order given here.
const Names bpxFiles = {"tree.bpx", "House.BPX", "notes.txt", ".hidden.bpx", "sub/"};

// `paths` is taken by value, so the shared constant stays as it is and each case extends its own
// copy.
Names with(Names paths, const Names& more) {
    paths.insert(paths.end(), more.begin(), more.end());
    return paths;
}

// Carries the parameter for the TEST_P below. The plain TESTs that are also called StartUp do not
// use this class: their suite is "StartUp", while this one runs as "SandBoxes/StartUp".
class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, ShowsEveryControlInItsFirstState) {
    const StartCase& c = GetParam();
    StartedWindow started(c.paths);
    bool appearedBeforeBox = false;
    // Runs at the moment an error is reported, the one time when the order of box and window can
    // be seen. windowHandle() is null until the native window has been created, hence the test
    // before isVisible(). In a case without errors this never runs and the flag stays false.
    started.dialogs.onError = [&] {
        appearedBeforeBox = Form1->windowHandle() && Form1->windowHandle()->isVisible();
    };
    // Has to be connected before show(), or clicks emitted while the window is being shown would
    // be missed. The count is checked further down, and it matters most for file_named_pal, where
    // an entry does get selected.
    QSignalSpy paletteClicks(started.form->FileListBox2, &TFileListBox::click);
    started.show();
    TForm1& form = *started.form;
    const std::string sandbox = started.folder();

    // Whole lists are compared, so an extra, missing or reordered box fails as well as a wrong
    // text. An empty `errors` demands that no box appeared.
    std::vector<ShownError> expectedErrors;
    for (const QString& text : c.errors)
        expectedErrors.push_back({expectedTitle(), text});
    EXPECT_EQ(started.dialogs.errors, expectedErrors);
    EXPECT_FALSE(appearedBeforeBox) << "the error box comes before the window";
    EXPECT_EQ(Form1, &form);

    EXPECT_EQ(form.windowTitle(), "Ostrevan Converter v0.1");
    EXPECT_EQ(form.pos(), QPoint(100, 96));
    EXPECT_EQ(form.centralWidget()->size(), QSize(657, 363));

    // The browsing column, on the working directory.
    EXPECT_EQ(form.DriveComboBox1->Drive(), MountPointHolding(ReadDrives(), sandbox));
    EXPECT_EQ(form.DirectoryListBox1->Directory(), sandbox);
    EXPECT_EQ(form.FileListBox1->Directory(), sandbox);
    EXPECT_EQ(form.FileListBox1->Mask(), "*.bpx");
    EXPECT_EQ(form.FileListBox1->FileNames(), c.images);
    // Files are listed but none is chosen, which goes with the notice page being the active one.
    EXPECT_EQ(form.FileListBox1->ItemIndex(), -1);
    EXPECT_EQ(form.FilterComboBox1->count(), 1);
    EXPECT_EQ(form.FilterComboBox1->currentIndex(), 0);
    EXPECT_EQ(form.FilterComboBox1->currentText(), "BPX Images (*.bpx)");
    EXPECT_EQ(form.focusWidget(), form.DriveComboBox1);

    // The pages: the notice shown, the BPX page hidden and ready.
    EXPECT_EQ(form.PageControl1->ActivePage(), form.Tab_None);
    EXPECT_FALSE(form.Tab_BPX->isVisible());
    EXPECT_TRUE(form.Label3->isVisible());
    EXPECT_EQ(form.Label3->text(), "Неверный формат изображения или изображение не выбрано!");
    EXPECT_EQ(form.StaticText1->text(), "0");
    EXPECT_EQ(form.StaticText2->text(), "0");
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_EQ(form.FileListBox2->Directory(),
              c.paletteFolder.empty() ? sandbox : sandbox + "/" + c.paletteFolder);
    EXPECT_EQ(form.FileListBox2->Mask(), c.paletteMask);
    EXPECT_EQ(form.FileListBox2->FileNames(), c.palettes);
    EXPECT_EQ(form.FileListBox2->ItemIndex(), c.paletteSelected);
    EXPECT_EQ(paletteClicks.count(), 0) << "selecting by program runs no palette handler";

    // The picture area: an empty 105 x 105 picture at the top left.
    EXPECT_TRUE(form.Image1->isVisible());
    // The picture is empty, so the 105 x 105 below is the size of the control and not of a bitmap.
    EXPECT_TRUE(form.Image1->Bitmap().Empty());
    EXPECT_EQ(form.Image1->geometry(), QRect(0, 0, 105, 105));
    EXPECT_FALSE(form.ScrollBox1->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(form.ScrollBox1->verticalScrollBar()->isVisible());

    // The unit's state and the save dialog's settings.
    EXPECT_EQ(StartDir, sandbox);
    EXPECT_EQ(form.SaveDialog1.InitialDir, StartDir);
    EXPECT_EQ(form.SaveDialog1.DefaultExt, "bmp");
    EXPECT_EQ(form.SaveDialog1.Filter, "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png");
    EXPECT_EQ(form.SaveDialog1.FilterIndex, 1);
    EXPECT_FALSE(form.SaveDialog1.OverwritePrompt);
    // The working directory belongs to the whole process, so a start-up that entered the palette
    // folder to list it would show up here.
    EXPECT_EQ(std::filesystem::current_path().string(), sandbox)
        << "the working directory stays where it was";
}

// The cases differ in what bears the name Pal. A folder is opened under its real spelling (Pal,
// PAL or pal) and keeps the mask *.pal. With nothing of that name there is one error box and the
// list stays on the sandbox, showing top.pal. A plain file called Pal gives no error: its name
// becomes the mask, so it is the single entry, selected at index 0, and top.pal drops out. The
// case names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(SandBoxes, StartUp,
                         ::testing::Values(StartCase{"pal_folder",
                                                     with(bpxFiles,
                                                          {"Pal/003W.PAL", "Pal/fire.pal",
                                                           "Pal/notes.txt", "Pal/.x.pal"}),
                                                     {},
                                                     "Pal",
                                                     "*.pal",
                                                     {"003W.PAL", "fire.pal"},
                                                     -1,
                                                     {"House.BPX", "tree.bpx"}},
                                           StartCase{"no_pal",
                                                     with(bpxFiles, {"top.pal"}),
                                                     {"File not found."},
                                                     "",
                                                     "*.pal",
                                                     {"top.pal"},
                                                     -1,
                                                     {"House.BPX", "tree.bpx"}},
                                           StartCase{"file_named_pal",
                                                     with(bpxFiles, {"Pal", "top.pal"}),
                                                     {},
                                                     "",
                                                     "Pal",
                                                     {"Pal"},
                                                     0,
                                                     {"House.BPX", "tree.bpx"}},
                                           StartCase{"upper_case_PAL",
                                                     with(bpxFiles, {"PAL/003W.PAL", "PAL/b.pal"}),
                                                     {},
                                                     "PAL",
                                                     "*.pal",
                                                     {"003W.PAL", "b.pal"},
                                                     -1,
                                                     {"House.BPX", "tree.bpx"}},
                                           StartCase{"lower_case_pal_and_no_images",
                                                     {"pal/003w.pal"},
                                                     {},
                                                     "pal",
                                                     "*.pal",
                                                     {"003w.pal"},
                                                     -1,
                                                     {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// show() is never called here, so the colours have to be in Palette before the window is first
// shown.
TEST(StartUp, ReadsTheDefaultPaletteBeforeTheWindowExists) {
    StartedWindow started({"Pal/003W.PAL"});
    EXPECT_EQ(started.dialogs.errors.size(), 0u);
    bool coloured = false;
    // One entry that differs from the all-zero one is enough; the exact colours are not compared.
    for (const TPaletteEntry& entry : Palette)
        coloured = coloured || !(entry == TPaletteEntry{});
    EXPECT_TRUE(coloured);
}

TEST(StartUp, ADefaultPaletteThatCannotBeOpenedIsReportedAndLeavesItBlack) {
    TempDir dir;
    fillSandBox(dir, {"Pal/003W.PAL", "Pal/b.pal", "tree.bpx"});
    // The folders are opened to all users and only the file is closed, so the refusal after the
    // change of user can come from nothing but the file.
    openToEveryone(dir.path());
    openToEveryone(dir.path() / "Pal");
    std::filesystem::permissions(dir.path() / "Pal/003W.PAL", std::filesystem::perms::none);
    // Root may read a file whatever its permissions, so the check runs as an ordinary user in a
    // child, and the test process keeps its own rights. The findings are gathered in bools and
    // returned as a status, because a failed EXPECT in the child would not reach this process: 0
    // is success, 1 a wrong result, 2 that root could not be given up.
    int status = runInChild([&] {
        if (!dropRootInChild())
            return 2;
        // Declared before the override that refers to it, so it is destroyed after it.
        RecordingDialogs dialogs;
        DialogOverride override_(dialogs);
        WorkingDirectory cwd(dir.path());
        // Called by hand, since this test sets up its sandbox without StartedWindow. It has to
        // come after the change of directory, because the palette is looked up by the relative
        // path Pal/003W.PAL.
        RunGuarded([] { Format_BPX::Initialization(); });
        // Evaluated before the form is built, so it shows what the failed read alone left behind.
        bool black = std::all_of(Palette.begin(), Palette.end(),
                                 [](const TPaletteEntry& e) { return e == TPaletteEntry{}; });
        TForm1 form;
        form.show();
        // Compared after show(), so the failed read must be the only error from both steps: the
        // Pal folder itself can still be opened.
        bool reported = dialogs.errors == std::vector<ShownError>{
                                              {expectedTitle(), "Cannot open file Pal/003W.PAL."}};
        // Listing needs access to the folder and not to the file, so 003W.PAL still appears beside
        // b.pal.
        bool windowWorks = form.FileListBox2->FileNames() == Names{"003W.PAL", "b.pal"} &&
                           form.FileListBox1->FileNames() == Names{"tree.bpx"};
        return black && reported && windowWorks ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "2: cannot give up root";
}

TEST(StartUp, APalFolderWithoutAccessIsReportedAsAccessDenied) {
    TempDir dir;
    fillSandBox(dir, {"Pal/003W.PAL", "top.pal"});
    openToEveryone(dir.path());
    // This time the folder is closed and not the file. Initialization is not called in this test,
    // so the one expected error has to come from building and showing the form.
    std::filesystem::permissions(dir.path() / "Pal", std::filesystem::perms::none);
    int status = runInChild([&] {
        if (!dropRootInChild())
            return 2;
        RecordingDialogs dialogs;
        DialogOverride override_(dialogs);
        WorkingDirectory cwd(dir.path());
        TForm1 form;
        form.show();
        bool reported =
            dialogs.errors == std::vector<ShownError>{{expectedTitle(), "File access denied."}};
        // The list falls back to the sandbox, which is why top.pal is expected. The path is made
        // canonical before comparing, as the temporary folder may be reached through a symbolic
        // link.
        bool kept = form.FileListBox2->FileNames() == Names{"top.pal"} &&
                    form.FileListBox2->Directory() == std::filesystem::canonical(dir.path());
        return reported && kept ? 0 : 1;
    });
    // Gives the owner access again, without which an ordinary user could not list or empty the
    // folder when it is removed.
    std::filesystem::permissions(dir.path() / "Pal", std::filesystem::perms::owner_all);
    EXPECT_EQ(status, 0) << "2: cannot give up root";
}

TEST(FormShow, RunsOnceAlsoWhenTheWindowIsMinimisedAndRestored) {
    StartedWindow started({"tree.bpx"}); // no Pal: every FormShow reports
    started.show();
    started.form->showMinimized();
    started.form->showNormal();
    // Lets the pending window events arrive first, so that a second FormShow would already have
    // added its error to the count.
    QApplication::processEvents();
    EXPECT_EQ(started.dialogs.errors.size(), 1u);
}

TEST(Layout, EveryControlInItsDesignedPlace) {
    StartedWindow started({"Pal/003W.PAL", "tree.bpx"});
    started.show();
    TForm1& f = *started.form;
    // The places tile the 657 x 363 client area without gaps. Across, 146 + 183 + 328 = 657; down
    // the left column, 20 + 133 + 188 + 22 = 363. A change to one size therefore has to be made up
    // for by a neighbour.
    struct {
        const char* name;
        QWidget* widget;
        QRect place; // inside its parent
    } cases[] = {
        {"Panel1", f.Panel1, {0, 0, 146, 363}},
        {"Panel2", f.Panel2, {0, 0, 146, 20}},
        {"DriveComboBox1", f.DriveComboBox1, {0, 0, 145, 19}},
        {"DirectoryListBox1", f.DirectoryListBox1, {0, 20, 146, 133}},
        {"FileListBox1", f.FileListBox1, {0, 153, 146, 188}},
        {"Panel3", f.Panel3, {0, 341, 146, 22}},
        {"FilterComboBox1", f.FilterComboBox1, {0, 0, 145, 21}},
        {"PageControl1", f.PageControl1, {146, 0, 183, 363}},
        {"Tab_None", f.Tab_None, {4, 4, 175, 353}},
        {"Label3", f.Label3, {0, 0, 175, 353}},
        {"StaticText1", f.StaticText1, {48, 0, 58, 17}},
        {"StaticText2", f.StaticText2, {48, 24, 58, 17}},
        {"GroupBox1", f.GroupBox1, {0, 48, 169, 241}},
        {"FileListBox2", f.FileListBox2, {8, 16, 153, 193}},
        {"CheckBox1", f.CheckBox1, {8, 216, 153, 17}},
        {"Button1", f.Button1, {0, 296, 169, 25}},
        {"ScrollBox1", f.ScrollBox1, {329, 0, 328, 363}},
        {"Image1", f.Image1, {0, 0, 105, 105}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.widget->geometry(), c.place) << c.name;
    // Only the positions of the two labels are fixed here; their widths are limited in
    // EveryCaptionFitsItsDesignedSize.
    EXPECT_EQ(f.Label1->pos(), QPoint(0, 0));
    EXPECT_EQ(f.Label2->pos(), QPoint(0, 24));

    f.PageControl1->SetActivePage(f.Tab_BPX);
    EXPECT_EQ(f.Tab_BPX->geometry(), QRect(4, 4, 175, 353));
    EXPECT_EQ(f.Tab_BPX->Caption(), "BPX");
    EXPECT_EQ(f.Tab_None->Caption(), "TAB_None");
}

TEST(Layout, OnResizeOnlyThePictureAreaAndTheImageListGrow) {
    StartedWindow started({"Pal/003W.PAL"});
    started.show();
    TForm1& f = *started.form;
    // One size above the designed 657 x 363 and one below it in both directions, so shrinking is
    // covered as well as growing.
    for (QSize client : {QSize(900, 600), QSize(500, 250)}) {
        // The window's height includes the menu bar, so it is added to leave the wanted height for
        // the central widget.
        f.resize(client.width(), client.height() + f.MainMenu1->height());
        QApplication::processEvents();
        QSize got = f.centralWidget()->size();
        // The expectations below are worked out from `got`, so they mean little unless the resize
        // took effect; ASSERT ends the test if it did not.
        ASSERT_EQ(got, client);
        EXPECT_EQ(f.Panel1->geometry(), QRect(0, 0, 146, got.height()));
        EXPECT_EQ(f.PageControl1->geometry(), QRect(146, 0, 183, got.height()));
        // 329 is the fixed width to the left, 146 + 183. At 900 wide the picture area gets 571, at
        // 500 wide 171.
        EXPECT_EQ(f.ScrollBox1->geometry(), QRect(329, 0, got.width() - 329, got.height()));
        EXPECT_EQ(f.DirectoryListBox1->geometry(), QRect(0, 20, 146, 133));
        // 175 is the 153 above the list plus the 22 of Panel3 below it, so the list is 425 high at
        // 600 and 75 high at 250.
        EXPECT_EQ(f.FileListBox1->geometry(), QRect(0, 153, 146, got.height() - 175));
        EXPECT_EQ(f.Panel3->geometry(), QRect(0, got.height() - 22, 146, 22));
    }
}

TEST(Layout, TabGoesFromTheDriveToTheFilterToTheFoldersToTheFiles) {
    StartedWindow started({"Pal/003W.PAL"});
    started.show();
    TForm1& f = *started.form;
    std::vector<QWidget*> order;
    QWidget* widget = f.DriveComboBox1;
    for (int i = 0; i < 4; ++i) {
        order.push_back(widget);
        // The focus chain is a ring through all widgets of the window, including ones Tab would
        // pass over. The step is taken before the test, so the search always leaves the current
        // widget, then goes on past those that are hidden, disabled or do not accept focus by Tab.
        // The widget found in the fourth round is not recorded.
        do
            widget = widget->nextInFocusChain();
        while (!(widget->isVisible() && widget->isEnabled() &&
                 (widget->focusPolicy() & Qt::TabFocus)));
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{f.DriveComboBox1, f.FilterComboBox1,
                                            f.DirectoryListBox1, f.FileListBox1}));
}

TEST(PictureArea, TakesTheSizeOfItsPictureAndScrollsALargeOne) {
    StartedWindow started({"Pal/003W.PAL"});
    started.show();
    TForm1& f = *started.form;
    Colours colours{};
    colours[0] = {0, 0, 255};
    TMemoryStream picture;
    // Every pixel has index 0, which was set to pure blue above. At 500 x 450 the picture exceeds
    // the 328 x 363 scroll area in both directions, so both scroll bars are needed.
    Bytes bmp = expectedBmp(500, 450, Bytes(500 * 450, 0), colours, 256);
    picture.WriteBuffer(bmp.data(), bmp.size());
    // Writing leaves the position at the end of the stream, so it is moved back for the picture to
    // be read from its first byte.
    picture.SetPosition(0);
    f.Image1->LoadBitmap(picture);
    QApplication::processEvents();
    EXPECT_EQ(f.Image1->geometry(), QRect(0, 0, 500, 450));
    EXPECT_TRUE(f.ScrollBox1->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(f.ScrollBox1->verticalScrollBar()->isVisible());
    // grab() paints the whole widget, including what is scrolled out of view, so the last pixel
    // can be checked without scrolling to it.
    EXPECT_EQ(f.Image1->grab().toImage().pixelColor(499, 449), QColor(Qt::blue));
}

// True when `text` fits in `width` pixels in the widget's font.
bool fits(const QWidget* widget, const QString& text, int width) {
    return widget->fontMetrics().horizontalAdvance(text) <= width;
}

TEST(Layout, EveryCaptionFitsItsDesignedSize) {
    StartedWindow started({"Pal/003W.PAL"});
    started.show();
    TForm1& f = *started.form;
    EXPECT_EQ(f.font().pixelSize(), 11);
    // QFontInfo names the font really in use, whereas font() would repeat the family asked for
    // even when a substitute is drawn. The width checks below depend on this font.
    EXPECT_EQ(QFontInfo(f.font()).family(), "DejaVu Sans Condensed")
        << "fonts-dejavu-extra is missing";
    // The value fields start at x = 48. right() is the last column covered, so a limit of 46
    // allows a label 47 pixels wide at x = 0 and keeps column 47 free.
    EXPECT_LE(f.Label1->geometry().right(), 46) << "Ширина: reaches into its value field";
    EXPECT_LE(f.Label2->geometry().right(), 46) << "Высота: reaches into its value field";
    EXPECT_LE(f.CheckBox1->sizeHint().width(), f.CheckBox1->width());
    EXPECT_LE(f.CheckBox1->fontMetrics().height(), f.CheckBox1->height());
    EXPECT_LE(f.CheckBox1->style()->pixelMetric(QStyle::PM_IndicatorHeight), f.CheckBox1->height());
    // The amount subtracted leaves room for frame and margins: 169 - 12 = 157 pixels for the
    // button's text, 169 - 16 = 153 for the group title and 145 - 24 = 121 for the filter's text
    // beside its arrow.
    EXPECT_TRUE(fits(f.Button1, f.Button1->text(), f.Button1->width() - 12));
    EXPECT_TRUE(fits(f.GroupBox1, f.GroupBox1->title(), f.GroupBox1->width() - 16));
    EXPECT_TRUE(
        fits(f.FilterComboBox1, f.FilterComboBox1->currentText(), f.FilterComboBox1->width() - 24));
    EXPECT_LE(f.Label3->heightForWidth(f.Label3->width()), f.Label3->height());
    // The height check covers the wrapped lines, but wrapping happens at spaces, so each single
    // word must also fit the label's width of 175.
    for (const QString& word : f.Label3->text().split(' '))
        EXPECT_TRUE(fits(f.Label3, word, f.Label3->width())) << word.toStdString();
}

// Nothing is compared with a stored image; the test requires only that both pictures can be
// written, for a person to look at.
TEST(Screenshot, OfBothPagesIsSavedInTheBuildFolder) {
    StartedWindow started({"Pal/003W.PAL", "Pal/fire.pal", "tree.bpx", "house.bpx", "sub/"});
    started.show();
    QApplication::processEvents();
    const std::string folder = BuildFolder();
    EXPECT_TRUE(started.form->grab().save(QString::fromStdString(folder + "/main_window.png")));
    started.form->PageControl1->SetActivePage(started.form->Tab_BPX);
    QApplication::processEvents();
    EXPECT_TRUE(
        started.form->grab().save(QString::fromStdString(folder + "/main_window_bpx_page.png")));
}

// The "Вид" menu between them has its own test with the view.
TEST(Menu, FileExitAndAboutWithoutMnemonicsOrShortcuts) {
    StartedWindow started({"Pal/003W.PAL"});
    TForm1& f = *started.form;
    QList<QAction*> bar = f.MainMenu1->actions();
    // An ASSERT, because the entries are indexed below and a shorter list would be read past its
    // end.
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0], f.N1->menuAction());
    EXPECT_EQ(bar[0]->text(), "Файл");
    EXPECT_EQ(bar[2], f.N3);
    EXPECT_EQ(f.N3->text(), "О Программе...");
    // The picture, sheet and palette items (their own tests) come first, a
    // separator before "Выход".
    QList<QAction*> file = f.N1->actions();
    ASSERT_EQ(file.size(), 8);
    EXPECT_EQ(file[0], f.N4);
    EXPECT_EQ(file[1], f.N5);
    EXPECT_EQ(file[2], f.N6);
    EXPECT_EQ(file[3], f.N7);
    EXPECT_EQ(file[4], f.PaletteFiles->SaveItem);
    EXPECT_EQ(file[5], f.PaletteFiles->SaveAsItem);
    EXPECT_TRUE(file[6]->isSeparator());
    EXPECT_EQ(file[7], f.N2);
    EXPECT_EQ(f.N2->text(), "Выход");
    // Covers the three titles of the bar, as N3 is bar[2], and of the items in "Файл" only
    // "Выход"; "Сохранить палитру", for one, does have a shortcut.
    for (QAction* action : {bar[0], bar[1], f.N2, f.N3}) {
        EXPECT_FALSE(action->text().contains('&')) << action->text().toStdString();
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
}

// Runs the event loop until it ends, at most 5 s: 99 when it had to be ended.
int runLoopAfter(const std::function<void()>& act) {
    // A timer of 0 ms fires once the loop is running. Calling `act` directly would come too early,
    // since a request to quit made before exec() has no effect on it.
    QTimer::singleShot(0, act);
    QTimer::singleShot(5000, [] { QApplication::exit(99); });
    return QApplication::exec();
}

TEST(Shutdown, ExitEndsTheLoopWithCodeZero) {
    StartedWindow started({"Pal/003W.PAL"});
    started.show();
    // A code of 0 also proves that the menu item ended the loop, as the time limit would have
    // given 99.
    EXPECT_EQ(runLoopAfter([&] { started.form->N2->trigger(); }), 0);
    EXPECT_FALSE(started.form->isVisible());
    EXPECT_TRUE(started.dialogs.errors.empty());
}

TEST(Shutdown, TheCloseButtonDoesTheSameWithoutAQuestion) {
    StartedWindow started({"Pal/003W.PAL"});
    started.show();
    // Nothing here asks the application to quit: by default Qt ends the loop when the last visible
    // window has closed.
    EXPECT_EQ(runLoopAfter([&] { started.form->close(); }), 0);
    EXPECT_FALSE(started.form->isVisible());
}

// The inner block destroys the window before the final checks. StartDir is first seen to be
// filled, so finding it empty afterwards shows that it was cleared and not merely never set.
TEST(Shutdown, TheUnitReleasesStartDir) {
    {
        StartedWindow started({"Pal/003W.PAL"});
        started.show();
        EXPECT_FALSE(StartDir.empty());
    }
    EXPECT_TRUE(StartDir.empty());
    EXPECT_EQ(Form1, nullptr);
}

} // namespace main_window_test
