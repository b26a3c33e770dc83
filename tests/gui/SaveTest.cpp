// Saving the picture through the window: the name the dialog offers for the
// selection, the file written from the picture on display, and what a failed
// or cancelled save leaves behind.

#include "BpxFixtures.h"
#include "ChildProcess.h"
#include "FileListBox.h"
#include "Format_BPX.h"
#include "Image.h"
#include "InterruptCleanup.h"
#include "MemoryStream.h"
#include "PageControl.h"
#include "QtDialogs.h"
#include "QtStrings.h"
#include "SaveTargets.h"
#include "StartedWindow.h"
#include "Unprivileged.h"
#include "WhenModal.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace save_test {

using Names = std::vector<std::string>;
using Snapshot = std::map<std::string, Bytes>;

constexpr std::size_t kClrUsed = 46, kTable = 54, kPixels = 1078;

// Every file of the folder with its bytes, hidden ones included.
Snapshot snapshot(const std::string& folder) {
    Snapshot files;
    for (const std::string& name : listFolder(folder))
        if (std::filesystem::is_regular_file(folder + "/" + name))
            files[name] = readFile(folder + "/" + name);
    return files;
}

Bytes bytesOf(const TMemoryStream& stream) {
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

// The colours that the converter puts into the images it makes now.
Colours currentPalette() {
    Colours colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {Palette[i].Red, Palette[i].Green, Palette[i].Blue};
    return colours;
}

// The image list's entries; every .bpx file of the sandbox is a 3 × 2
// pattern picture until a test writes another one over it.
const Names sandBox = {"Pal/003W.PAL", "tree.bpx", "a.b.c.bpx", "house.bpx", "sub/other.bpx"};

class Saving : public ::testing::Test {
protected:
    void SetUp() override {
        started.dir.write("house.bpx", makeBpx(5, 4, Bytes(20, 7)));
        started.show();
    }

    // The window as a successful double-click leaves it: the entry selected,
    // the BPX page on show, the converter's image in the picture. Returns
    // that image.
    Bytes open(const std::string& name) {
        select(name);
        TMemoryStream stream;
        EXPECT_TRUE(BPXToBMP(started.path(name), stream)) << name;
        Bytes image = bytesOf(stream);
        form.PageControl1->SetActivePage(form.Tab_BPX);
        form.Image1->LoadBitmap(stream);
        return image;
    }

    void select(const std::string& name) {
        const Names& names = form.FileListBox1->FileNames();
        auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name << " is not listed";
        form.FileListBox1->SetItemIndex(static_cast<int>(at - names.begin()));
    }

    // A click on "Сохранить..." whose dialog answers OK with `path`.
    void saveAs(const std::string& path) {
        started.dialogs.saveAnswer = true;
        started.dialogs.savedName = path;
        form.Button1->click();
    }

    std::vector<ShownError> reported(const std::string& text) const {
        return {{expectedTitle(), QString::fromStdString(text)}};
    }

    StartedWindow started{sandBox};
    TForm1& form = *started.form;
};

TEST_F(Saving, TheDialogOffersTheNameOfTheSelectionInTheStartingFolderAndCancelWritesNothing) {
    open("tree.bpx");
    started.dir.write("tree.bmp", Bytes(40, 'o'));
    const Snapshot before = snapshot(started.folder());
    struct {
        const char* selected; // nullptr: no entry selected
        std::string suggestion;
    } cases[] = {
        {"tree.bpx", "tree.bmp"},
        {"a.b.c.bpx", "a.bmp"},
        {"house.bpx", "house.bmp"},
        {nullptr, "bmp"},
    };
    for (const auto& c : cases) {
        if (c.selected)
            select(c.selected);
        else
            form.FileListBox1->SetItemIndex(-1);
        started.dialogs.saveAnswer = false; // Cancel
        form.Button1->click();
        ASSERT_FALSE(started.dialogs.saves.empty());
        const SaveDialogSettings& shown = started.dialogs.saves.back();
        EXPECT_EQ(shown.FileName, c.suggestion) << c.suggestion;
        EXPECT_EQ(shown.InitialDir, started.folder());
        EXPECT_EQ(shown.DefaultExt, "bmp");
        EXPECT_EQ(shown.Filter, "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png");
        EXPECT_EQ(shown.FilterIndex, 1);
        EXPECT_EQ(shown.Title, "");
        EXPECT_FALSE(shown.OverwritePrompt);
    }
    EXPECT_EQ(started.dialogs.saves.size(), std::size(cases));
    EXPECT_EQ(snapshot(started.folder()), before);
    EXPECT_TRUE(started.dialogs.errors.empty());
}

TEST_F(Saving, TheFileIsTheConvertersImageWithTheColourCount256) {
    const Bytes converted = open("tree.bpx");
    ASSERT_EQ(Bytes(converted.begin() + kClrUsed, converted.begin() + kClrUsed + 4), Bytes(4, 0));
    saveAs(started.path("tree.bmp"));
    EXPECT_TRUE(started.dialogs.errors.empty());
    const Bytes saved = readFile(started.path("tree.bmp"));
    EXPECT_EQ(saved.size(), 1086u);
    Bytes expected = converted;
    std::copy_n(Bytes{0x00, 0x01, 0x00, 0x00}.begin(), 4, expected.begin() + kClrUsed);
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(saved, expectedBmp(3, 2, patternPixels(3, 2), currentPalette(), 256));
}

TEST_F(Saving, ARecolouredPictureIsSavedWithItsNewColourTableAndTheConvertedPixels) {
    const Bytes converted = open("tree.bpx");
    const Colours chosen = makeColours(42);
    ASSERT_NE(colourTable(chosen), colourTable(currentPalette()));
    // As a palette choice recolours it: the colour table replaced in place.
    Bytes recoloured = converted;
    Bytes table = colourTable(chosen);
    std::copy(table.begin(), table.end(), recoloured.begin() + kTable);
    TMemoryStream stream;
    stream.WriteBuffer(recoloured.data(), recoloured.size());
    stream.SetPosition(0);
    form.Image1->LoadBitmap(stream);

    saveAs(started.path("tree.bmp"));
    const Bytes saved = readFile(started.path("tree.bmp"));
    EXPECT_EQ(saved, expectedBmp(3, 2, patternPixels(3, 2), chosen, 256));
    ASSERT_EQ(saved.size(), converted.size());
    EXPECT_TRUE(std::equal(saved.begin() + kPixels, saved.end(), converted.begin() + kPixels));
}

TEST_F(Saving, TheSelectionAtTheClickGivesTheNameAndThePictureOnDisplayTheContent) {
    open("tree.bpx");
    select("house.bpx"); // a single click: house.bpx is not opened
    saveAs(started.path("house.bmp"));
    EXPECT_EQ(started.dialogs.saves.back().FileName, "house.bmp");
    EXPECT_EQ(readFile(started.path("house.bmp")),
              expectedBmp(3, 2, patternPixels(3, 2), currentPalette(), 256));
    // Saving changes neither the list, nor the page, nor the picture.
    EXPECT_EQ(form.FileListBox1->FileName(), started.path("house.bpx"));
    EXPECT_EQ(form.PageControl1->ActivePage(), form.Tab_BPX);
    EXPECT_EQ(form.Image1->Bitmap().Width(), 3);
}

TEST_F(Saving, ReplacesAnExistingFileAndSavingTwiceGivesTheSameFile) {
    open("tree.bpx");
    const std::string target = started.dir.write("tree.bmp", Bytes(5000, 'o'));
    saveAs(target);
    const Bytes first = readFile(target);
    EXPECT_EQ(first, expectedBmp(3, 2, patternPixels(3, 2), currentPalette(), 256));
    saveAs(target);
    EXPECT_EQ(readFile(target), first);
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_EQ(listFolder(started.folder()),
              (Names{"Pal", "a.b.c.bpx", "house.bpx", "sub", "tree.bmp", "tree.bpx"}))
        << "no temporary file is left";
}

TEST_F(Saving, ATargetThatCannotBeCreatedIsReportedAndWritesNothing) {
    open("tree.bpx");
    const Snapshot before = snapshot(started.folder());
    const std::string folder = started.folder();
    const std::string targets[] = {
        folder + "/missing/tree.bmp",                  // no such folder
        folder + "/sub",                               // a folder of that name
        folder + "/" + std::string(300, 'x') + ".bmp", // a name longer than allowed
    };
    for (const std::string& target : targets) {
        started.dialogs.errors.clear();
        saveAs(target);
        EXPECT_EQ(started.dialogs.errors, reported("Cannot create file " + target + "."));
        EXPECT_EQ(snapshot(started.folder()), before) << target;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));
    // The window is as it was: the next click saves.
    started.dialogs.errors.clear();
    saveAs(started.path("tree.bmp"));
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_EQ(readFile(started.path("tree.bmp")).size(), 1086u);
}

TEST_F(Saving, AWriteThatFailsMidwayKeepsTheOlderFileAndLeavesNoTemporaryFile) {
    select("tree.bpx");
    TMemoryStream picture;
    Bytes large = expectedBmp(200, 200, patternPixels(200, 200), makeColours(3), 0);
    picture.WriteBuffer(large.data(), large.size());
    picture.SetPosition(0);
    form.Image1->LoadBitmap(picture);
    const Bytes old(3000, 'o');
    const std::string target = started.dir.write("tree.bmp", old);
    const Names namesBefore = listFolder(started.folder());

    // The file-size limit stops the write after 4096 bytes, as a full disk
    // would; without SIGXFSZ the write fails with EFBIG.
    int status = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        saveAs(target);
        if (started.dialogs.errors.empty())
            return 1;
        return started.dialogs.errors == reported("Stream write error.") ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "1: no error reported, 2: another error, 3: no limit";
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(listFolder(started.folder()), namesBefore);
}

TEST_F(Saving, APictureThatHoldsNoImageIsNotSaved) {
    // The first open passed the converter but the bitmap refused it: the BPX
    // page is on show with an empty picture.
    started.dir.write("tree.bpx", makeBpx(0, 2, {}));
    select("tree.bpx");
    TMemoryStream stream;
    ASSERT_TRUE(BPXToBMP(started.path("tree.bpx"), stream));
    form.PageControl1->SetActivePage(form.Tab_BPX);
    EXPECT_ANY_THROW(form.Image1->LoadBitmap(stream));
    ASSERT_TRUE(form.Image1->Bitmap().Empty());
    const Snapshot before = snapshot(started.folder());

    saveAs(started.path("tree.bmp"));
    EXPECT_EQ(started.dialogs.errors, reported("Нет изображения для сохранения."));
    EXPECT_TRUE(started.dialogs.saves.empty()) << "no dialog is shown";
    EXPECT_EQ(snapshot(started.folder()), before);
}

// Qt's own file dialog, answered as a user would: what it shows, and the file
// it makes of the name accepted.
TEST_F(Saving, TheRealDialogAddsTheDefaultExtensionAndReplacesWithoutAQuestion) {
    const std::string folder = started.folder();
    struct {
        const char* name;
        const char* listFolder; // relative to the sandbox
        const char* selected;   // nullptr: none, as after moving to another folder
        const char* typed;      // nullptr: the suggestion accepted unchanged
        std::string suggestion;
        std::string file; // written in the starting folder
    } cases[] = {
        {"no selection", "sub", nullptr, nullptr, "bmp", "bmp.bmp"},
        {"typed without extension", "", "tree.bpx", "result", "tree.bmp", "result.bmp"},
        {"typed with another extension", "", "tree.bpx", "result.dat", "tree.bmp", "result.dat"},
        {"existing file", "", "a.b.c.bpx", nullptr, "a.bmp", "a.bmp"},
    };
    started.dir.write("a.bmp", Bytes(5000, 'o'));
    const Bytes expected = expectedBmp(3, 2, patternPixels(3, 2), currentPalette(), 256);
    open("tree.bpx");
    QtDialogs real;
    DialogOverride useReal(real);
    for (const auto& c : cases) {
        form.FileListBox1->SetDirectory(*c.listFolder ? folder + "/" + c.listFolder : folder);
        if (c.selected)
            select(c.selected);
        ASSERT_EQ(form.FileListBox1->ItemIndex() < 0, c.selected == nullptr) << c.name;
        bool found = false, asked = false;
        QString title, offered, directory;
        QStringList filters;
        bool resizable = false;
        whenModal<QFileDialog>(
            [&](QFileDialog* dialog) {
                title = dialog->windowTitle();
                resizable =
                    dialog->isSizeGripEnabled() && dialog->minimumSize() != dialog->maximumSize();
                directory = dialog->directory().absolutePath();
                filters = dialog->nameFilters();
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                offered = name->text();
                if (c.typed)
                    name->setText(c.typed);
                // A question would come up inside accept(): note it, say no
                // and close the dialog, so that the test goes on.
                QTimer::singleShot(0, dialog, [&asked, dialog] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        asked = true;
                        box->reject();
                        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
                    }
                });
                QDialog* asDialog = dialog; // accept() is public here
                asDialog->accept();
            },
            found);
        form.Button1->click();
        QApplication::processEvents();
        ASSERT_TRUE(found) << c.name;
        EXPECT_FALSE(asked) << c.name;
        EXPECT_EQ(title, QFileDialog::tr("Save As")) << c.name;
        EXPECT_TRUE(resizable) << c.name;
        EXPECT_EQ(directory.toStdString(), folder) << c.name;
        EXPECT_EQ(filters, (QStringList{"Bitmaps (*.bmp)", "PNG (*.png)"})) << c.name;
        EXPECT_EQ(offered.toStdString(), c.suggestion) << c.name;
        EXPECT_EQ(form.SaveDialog1.FileName, folder + "/" + c.file) << c.name;
        ASSERT_TRUE(std::filesystem::exists(folder + "/" + c.file)) << c.name;
        EXPECT_EQ(readFile(folder + "/" + c.file), expected) << c.name;
    }
    EXPECT_TRUE(started.dialogs.errors.empty());
}

// The shared table of targets, saved through the button as an ordinary user,
// with unnamed temporary files or, as on a file system without them, named
// ones.
class SavingTo : public Saving,
                 public ::testing::WithParamInterface<std::tuple<SaveTargetCase, bool>> {};

TEST_P(SavingTo, LeavesTheTargetAsACarefulEditorWould) {
    const auto& [c, unnamedFiles] = GetParam();
    SaveTargetSandbox sandbox(c);
    if (!sandbox.Usable())
        GTEST_SKIP() << "needs another user: run as root";
    open("tree.bpx");
    const std::string target = sandbox.Path(c.target);

    int status = runInChild([&, &c = c, &unnamedFiles = unnamedFiles] {
        if (!BecomeTheSaver(unnamedFiles))
            return 3;
        saveAs(target);
        if (c.refused)
            return started.dialogs.errors == reported("Cannot create file " + target + ".") ? 0 : 2;
        return started.dialogs.errors.empty() ? 0 : 1;
    });

    EXPECT_EQ(status, 0) << "1: an error reported, 2: not the expected error, 3: no ordinary user";
    sandbox.ExpectAfterSave(expectedBmp(3, 2, patternPixels(3, 2), currentPalette(), 256));
}

INSTANTIATE_TEST_SUITE_P(Table, SavingTo,
                         ::testing::Combine(::testing::ValuesIn(kSaveTargets), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_unnamed" : "_named");
                         });

// Qt's own save dialog; errors recorded, not shown.
class RealSaveDialog : public QtDialogs {
public:
    explicit RealSaveDialog(RecordingDialogs& recording) : recording_(recording) {}
    void showError(const QString& caption, const QString& text) override {
        recording_.showError(caption, text);
    }

private:
    RecordingDialogs& recording_;
};

// Names that are not valid UTF-8 through Qt's own dialog, which shows their
// odd bytes as U+FFFD: the file written is the one with the bytes the user
// saw, in a folder whose name is not UTF-8 either, or none when two names
// read the same.
TEST_F(Saving, TheRealDialogKeepsNamesThatAreNotUtf8ByteForByte) {
    const std::string latin1 = "\xE9t\xE9"; // "été" in Latin-1
    const std::string folder = started.dir.mkdir("d\xE9");
    const QString replacement(QChar::ReplacementCharacter);
    struct {
        const char* name;
        Names before;      // in the folder, with old content
        QString typed;     // empty: the suggestion accepted unchanged
        std::string saved; // the file that gets the picture; empty: refused
    } cases[] = {
        {"new file", {}, {}, latin1 + ".bmp"},
        {"existing file", {latin1 + ".bmp", "other.bmp"}, {}, latin1 + ".bmp"},
        {"file chosen by its name as shown",
         {"\xE8x.bmp"},
         "d" + replacement + "/" + replacement + "x.bmp",
         "\xE8x.bmp"},
        {"two names that read the same", {"\xE8t\xE8.bmp"}, {}, ""},
    };
    started.dir.write(latin1 + ".bpx", makePatternBpx(3, 2));
    form.FileListBox1->SetDirectory(started.path("sub")); // read the list anew
    form.FileListBox1->SetDirectory(started.folder());
    open("tree.bpx");
    select(latin1 + ".bpx");
    form.SaveDialog1.InitialDir = folder;
    const Bytes picture = expectedBmp(3, 2, patternPixels(3, 2), currentPalette(), 256);
    const Bytes old(100, 'o');
    RealSaveDialog real(started.dialogs);
    DialogOverride useReal(real);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        started.dir.mkdir("d\xE9");
        for (const std::string& name : c.before)
            started.dir.write("d\xE9/" + name, old);
        started.dialogs.errors.clear();
        bool found = false;
        QString offered;
        whenModal<QFileDialog>(
            [&](QFileDialog* dialog) {
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                offered = name->text();
                if (!c.typed.isEmpty())
                    name->setText(c.typed);
                QDialog* asDialog = dialog;
                asDialog->accept();
            },
            found);
        form.Button1->click();
        QApplication::processEvents();
        ASSERT_TRUE(found);
        // Qt cannot enter the folder: the way into it stands before the name.
        EXPECT_EQ(offered, "d" + replacement + "/" + replacement + "t" + replacement + ".bmp");

        Names expected = c.before;
        if (c.saved.empty()) {
            QString shown = FileNameToQString(folder + "/" + latin1 + ".bmp");
            EXPECT_EQ(started.dialogs.errors,
                      reported("Cannot create file " + shown.toStdString() +
                               ": several names in its folder read the same."));
        } else {
            EXPECT_TRUE(started.dialogs.errors.empty());
            EXPECT_EQ(form.SaveDialog1.FileName, folder + "/" + c.saved);
            expected.push_back(c.saved);
        }
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(listFolder(folder), expected);
        for (const std::string& name : expected)
            EXPECT_EQ(readFile(folder + "/" + name), name == c.saved ? picture : old) << name;
    }
    Names top = {"Pal", "a.b.c.bpx", "d\xE9", "house.bpx", "sub", "tree.bpx", latin1 + ".bpx"};
    std::sort(top.begin(), top.end());
    EXPECT_EQ(listFolder(started.folder()), top) << "no folder or file named with U+FFFD";
}

// Killed in the middle of saving a large picture, the viewer leaves nothing:
// an unnamed temporary file dies with it, even by SIGKILL; a named one (on a
// file system without unnamed files) is removed on SIGTERM, SIGINT, SIGHUP.
TEST_F(Saving, AViewerKilledWhileSavingLeavesNoTemporaryFile) {
    constexpr std::uint16_t kSide = 10000;
    struct {
        int signal;
        bool unnamedFiles;
    } cases[] = {
        {SIGKILL, true}, {SIGTERM, true}, {SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}};
    select("tree.bpx");
    {
        const std::string large = started.dir.write("large.bpx", makeBpx(kSide, kSide, {}));
        ASSERT_EQ(::truncate(large.c_str(), 4 + std::int64_t(kSide) * kSide), 0);
        TMemoryStream stream;
        ASSERT_TRUE(BPXToBMP(large, stream));
        form.Image1->LoadBitmap(stream);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(sigabbrev_np(c.signal)) +
                     (c.unnamedFiles ? " unnamed" : " named"));
        TempDir out;
        const std::string outFolder = out.path().string();
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!c.unnamedFiles && !refuseUnnamedFiles())
                ::_exit(126);
            RemoveTempFilesOnInterrupt(); // as the program's entry does
            saveAs(outFolder + "/large.bmp");
            ::_exit(0);
        }
        bool begun = false;
        for (int i = 0; i < 10000 && !(begun = WritingBegun(pid, outFolder)); ++i)
            ::usleep(1000);
        EXPECT_TRUE(begun) << "the save never began";
        ::kill(pid, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(listFolder(outFolder), Names{});
    }
}

} // namespace save_test
