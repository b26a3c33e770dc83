// The application glue: the title, the error report, the guard, and the real
// dialogs behind the replaceable interface.

#include "Application.h"
#include "Exceptions.h"
#include "FileListBox.h"
#include "FolderExportDialog.h"
#include "Guard.h"
#include "Image.h"
#include "QtDialogs.h"
#include "RecordingDialogs.h"
#include "StartedWindow.h"
#include "WhenModal.h"
#include "WindowActions.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <cerrno>
#include <gtest/gtest.h>

namespace application_test {

// The title is the part of the file name before its first dot. Its first letter keeps its case and
// the others are lowered, so "OstreVAN.Bin.exe" is cut to "OstreVAN" and becomes "Ostrevan", while
// "mIxEd" becomes "mixed" and not "Mixed". A name that starts with a dot has nothing before it and
// gives an empty title.
TEST(ApplicationTitle, IsTheFileNameBeforeItsFirstDotWithTheRestInLowerCase) {
    struct {
        const char* executable;
        const char* title;
    } cases[] = {
        {"/usr/bin/ostrevan", "ostrevan"},
        {"/opt/x/OstreVAN.Bin.exe", "Ostrevan"},
        {"OSTREVAN", "Ostrevan"},
        {"/home/ann/my.tools/Viewer", "Viewer"}, // a dot in a folder does not count
        {"/home/ann/.hidden", ""},
        {"/usr/bin/ПРОСМОТР.x", "Просмотр"},
        {"/usr/bin/mIxEd", "mixed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Application::TitleFor(c.executable).toStdString(), c.title) << c.executable;
}

TEST(ApplicationTitle, OfThisProgramIsItsExecutableName) {
    EXPECT_EQ(Application::Title(), expectedTitle());
}

// Only the last byte decides. '5' (0x35) is above '.' (0x2E) and gets a full stop; '!' (0x21), ')'
// (0x29) and a blank (0x20) are below it and do not. Bytes have to compare as unsigned: the last
// byte of a Cyrillic letter is 0x80 or more, which a signed char would put below the dot. An empty
// message has no last byte and stays empty.
TEST(ErrorReportText, AddsAFullStopAfterACharacterAboveTheDot) {
    struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"File not found", "File not found."},
        {"I/O error 5", "I/O error 5."},
        {"Cannot open file /maps/tree.bpx", "Cannot open file /maps/tree.bpx."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(none)", "(none)"},
        {"a-", "a-"},        // '-' is below '.'
        {"path/", "path/."}, // '/' is just above '.'
        {"trailing blank ", "trailing blank "},
        {"Ошибка", "Ошибка."}, // every byte of a Cyrillic letter is above '.'
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Application::ErrorReportText(c.message), c.shown) << c.message;
}

// Puts a recorder in place of the real dialogs for each test, so a reported error lands in a list
// and no box blocks the run. The recorder is declared first because members are built in that
// order and the override takes it as its argument.
class Guard : public ::testing::Test {
protected:
    RecordingDialogs dialogs;
    DialogOverride override_{dialogs};
};

TEST_F(Guard, ReportsAnErrorLeavingTheHandlerAndKeepsWhatItDidBefore) {
    struct {
        const char* name;
        std::function<void()> fail;
        const char* shown;
    } cases[] = {
        {"in-out error", [] { throw EInOutError(2, InOutErrorText(2)); }, "File not found."},
        {"open error", [] { throw EFOpenError("/m/a.bpx"); }, "Cannot open file /m/a.bpx."},
        {"standard error", [] { throw std::runtime_error("Bitmap image is not valid"); },
         "Bitmap image is not valid."},
    };
    for (const auto& c : cases) {
        // The recorder is shared by the rows, so it is emptied to let each row compare the whole
        // list with its one error.
        dialogs.errors.clear();
        int steps = 0;
        RunGuarded([&] {
            ++steps;
            c.fail();
            ++steps;
        });
        // One step means that the work before the throw stays done and that the line after it is
        // never reached.
        EXPECT_EQ(steps, 1) << c.name;
        EXPECT_EQ(dialogs.errors, (std::vector<ShownError>{{expectedTitle(), c.shown}})) << c.name;
    }
}

TEST_F(Guard, ReportsNothingWhenTheHandlerSucceeds) {
    bool ran = false;
    RunGuarded([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dialogs.errors.empty());
}

// Stores its sender before throwing, so the test can tell that the handler ran even though it
// failed. It needs no Q_OBJECT, because it is connected through a member function pointer and
// declares no signals of its own.
struct FailingReceiver : QObject {
    QObject* sender = nullptr;
    void handler(QObject* from) {
        sender = from;
        throw EInOutError(EACCES, InOutErrorText(EACCES));
    }
};

TEST_F(Guard, ConnectsASignalToAHandlerThatGetsItsSender) {
    QAction action("x");
    FailingReceiver receiver;
    ConnectGuarded(&action, &QAction::triggered, &receiver, &FailingReceiver::handler);
    action.trigger(); // returns: the error does not leave the slot
    EXPECT_EQ(receiver.sender, &action);
    EXPECT_EQ(dialogs.errors, (std::vector<ShownError>{{expectedTitle(), "File access denied."}}));
}

TEST_F(Guard, CancelsAMouseGrabBeforeTheBoxComesUp) {
    QWidget widget;
    widget.show();
    widget.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &widget);
    // Starts as the widget and not as null, so the check at the end fails if the callback never
    // runs.
    QWidget* grabberWhileShown = &widget;
    // Runs at the moment the error is reported, which is when the grab must already be gone: a
    // widget that holds the mouse would take the clicks meant for the box.
    dialogs.onError = [&] { grabberWhileShown = QWidget::mouseGrabber(); };
    RunGuarded([] { throw Exception("x"); });
    EXPECT_EQ(grabberWhileShown, nullptr);
}

TEST(ErrorBox, HasTheErrorIconOneOkButtonAndIsApplicationModal) {
    auto box = QtDialogs::MakeErrorBox("ostrevan", "File not found.");
    EXPECT_EQ(box->windowTitle(), "ostrevan");
    EXPECT_EQ(box->text(), "File not found.");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

// This test uses no recorder, so the guard reaches the real message box.
TEST(ErrorBox, TheRealOneShowsTheCaptionAndTextUntilOkIsPressed) {
    bool found = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Has to be set up before the guarded call, which does not return until the box is closed. The
    // callback copies what it needs and then presses OK, which ends that wait.
    whenModal<QMessageBox>(
        [&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        },
        found);
    RunGuarded([] { throw EInOutError(ENOENT, InOutErrorText(ENOENT)); });
    ASSERT_TRUE(found);
    EXPECT_EQ(title, expectedTitle());
    EXPECT_EQ(text, "File not found.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The filter is a description and a mask joined by '|'. This one holds a single pair, and index 1
// selects it.
SaveDialogSettings bitmapSettings(const std::string& folder) {
    SaveDialogSettings settings;
    settings.DefaultExt = "bmp";
    settings.Filter = "Bitmaps (*.bmp)|*.bmp";
    settings.FilterIndex = 1;
    settings.InitialDir = folder;
    settings.FileName = "tree.bmp";
    return settings;
}

TEST(SaveDialog, IsQtsOwnWithTheFolderNameFilterAndNoOverwriteQuestion) {
    TempDir dir;
    QFileDialog dialog;
    QtDialogs::ConfigureSaveDialog(dialog, bitmapSettings(dir.path().string()));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(),
              std::filesystem::canonical(dir.path()).string());
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Bitmaps (*.bmp)"});
    EXPECT_EQ(dialog.selectedNameFilter(), "Bitmaps (*.bmp)");
    EXPECT_EQ(dialog.defaultSuffix(), "bmp");
}

// A description that already shows its mask is kept as it is. Otherwise the masks are added in
// brackets, with the semicolons turned into the spaces Qt expects.
TEST(SaveDialog, NameFiltersCarryTheirMasks) {
    EXPECT_EQ(QtDialogs::NameFilterFor({"Bitmaps (*.bmp)", "*.bmp"}), "Bitmaps (*.bmp)");
    EXPECT_EQ(QtDialogs::NameFilterFor({"Pictures", "*.bmp;*.bpx"}), "Pictures (*.bmp *.bpx)");
}

TEST(SaveDialog, TheRealOneReturnsTheChosenPathWithTheDefaultExtension) {
    TempDir dir;
    // Resolved in advance because the returned path is compared as text, and a symbolic link in
    // the temporary folder's path could make two spellings of one folder differ.
    std::string folder = std::filesystem::canonical(dir.path()).string();
    struct {
        const char* typed;
        bool accept;
        bool result;
        std::string fileName;
    } cases[] = {
        {"result", true, true, folder + "/result.bmp"},
        {"result.dat", true, true, folder + "/result.dat"},
        {"ignored", false, false, "tree.bmp"}, // cancel leaves the name as it was
    };
    for (const auto& c : cases) {
        // Made anew for each row, since an accepted dialog writes the chosen path into FileName.
        // The cancelled row can then expect the original "tree.bmp".
        SaveDialogSettings settings = bitmapSettings(folder);
        bool found = false;
        whenModal<QFileDialog>(
            [&](QFileDialog* dialog) {
                // The object name Qt gives the name field in its own dialog. A native dialog has
                // no such child, so this relies on DontUseNativeDialog being set.
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
                QDialog* asDialog = dialog; // accept() is public here, and virtual
                c.accept ? asDialog->accept() : asDialog->reject();
            },
            found);
        QtDialogs real;
        EXPECT_EQ(real.executeSave(settings), c.result) << c.typed;
        EXPECT_TRUE(found) << c.typed;
        EXPECT_EQ(settings.FileName, c.fileName) << c.typed;
    }
}

} // namespace application_test

// Qt's own texts in Russian, from Qt's translation qtbase_ru, as main() loads
// it; without the file Qt's English texts show and the window still works.
namespace application_test {

struct StandardButtonCase {
    QMessageBox::StandardButton button;
    const char* russian;
    const char* english;
};

const StandardButtonCase standardButtons[] = {
    {QMessageBox::Cancel, "Отмена", "Cancel"}, {QMessageBox::Save, "Сохранить", "Save"},
    {QMessageBox::Open, "Открыть", "Open"},    {QMessageBox::Close, "Закрыть", "Close"},
    {QMessageBox::Yes, "Да", "Yes"},           {QMessageBox::No, "Нет", "No"},
};

// The caption a message box gives a standard button, mnemonic marks aside.
QString captionOf(QMessageBox::StandardButton button) {
    // The box is never shown. A new one is built on each call so that its caption comes from the
    // translation in effect at that moment.
    QMessageBox box(QMessageBox::Question, "Title", "Text", button);
    return box.button(button)->text().remove('&');
}

TEST(QtTranslation, StandardButtonsReadInRussian) {
    // Stops the test on failure, as every comparison below would then fail for the same reason.
    // The translation stays installed for the whole application after the test ends.
    ASSERT_TRUE(Application::InstallQtTranslation());
    for (const StandardButtonCase& c : standardButtons)
        EXPECT_EQ(captionOf(c.button), QString(c.russian)) << c.english;
    TFolderExportDialog dialog(FolderExportSettings{});
    EXPECT_EQ(dialog.Buttons->button(QDialogButtonBox::Cancel)->text(), "Отмена");
}

TEST(QtTranslation, AMissingFileLeavesQtsEnglishAndTheWindowWorks) {
    TempDir empty;
    // The empty folder holds no translation file, so the call returns false. The English captions
    // are expected even if an earlier test has installed the Russian ones.
    EXPECT_FALSE(Application::InstallQtTranslation(QString::fromStdString(empty.path().string())));
    for (const StandardButtonCase& c : standardButtons)
        EXPECT_EQ(captionOf(c.button), QString(c.english));
    {
        // The inner block closes this window before the translation is put back, so it lives
        // wholly under the English texts.
        StartedWindow started({"Pal/", "Pal/003W.PAL", "a.bpx"});
        started.show();
        openEntry(*started.form->FileListBox1, "a.bpx");
        EXPECT_EQ(started.form->Image1->Bitmap().Width(), 3);
        EXPECT_TRUE(started.dialogs.errors.empty());
    }
    EXPECT_TRUE(Application::InstallQtTranslation()); // for the tests after this one
}

} // namespace application_test
