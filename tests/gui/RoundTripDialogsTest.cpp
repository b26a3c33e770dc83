// The real dialogs of the import and the export, answered as a user would:
// the open dialog, the question box, the number box and the summary box.

#include "QtDialogs.h"
#include "TempDir.h"
#include "WhenModal.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>
#include <gtest/gtest.h>

namespace round_trip_dialogs_test {

TEST(QuestionBox, ReturnsTheButtonChosenAndMinusOneWhenClosed) {
    QtDialogs dialogs;
    const Question question{"Title", "3 цветов нет в палитре:", {"Ближайшие цвета", "Отмена"}, {}};
    for (int chosen : {0, 1, -1}) {
        bool found = false;
        QStringList captions;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Set up before ask is called, because ask does not return until the box has been
        // answered.
        whenModal<QMessageBox>(
            [&](QMessageBox* box) {
                icon = box->icon();
                // Captions are kept in the box's own button order, which need not be the order in
                // the question.
                for (QAbstractButton* button : box->buttons())
                    captions << button->text();
                if (chosen < 0)
                    box->reject(); // Escape: the last button, "Отмена"
                else
                    box->buttons().at(chosen)->click();
            },
            found);
        int answer = dialogs.ask(question);
        // Stops here if no box came, since captions would be empty and the lookup below would run
        // out of range.
        ASSERT_TRUE(found);
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_TRUE(captions.contains("Ближайшие цвета") && captions.contains("Отмена"));
        // The click index counts the box's buttons and the answer counts question.buttons, so the
        // texts are compared. If the box lists "Отмена" first, clicking 0 must give answer 1.
        // After a close, any answer but 0 passes, so closing can't be taken for the first button.
        if (chosen >= 0)
            EXPECT_EQ(question.buttons.at(answer), captions.at(chosen));
        else
            EXPECT_NE(answer, 0);
    }
}

TEST(NumberBox, GivesTheNumberTypedOrNothingWhenCancelled) {
    QtDialogs dialogs;
    for (bool accept : {true, false}) {
        bool found = false;
        // None of these starts at an expected value, so an untouched one fails the checks below.
        int offered = -1, minimum = -1, maximum = -1;
        whenModal<QInputDialog>(
            [&](QInputDialog* box) {
                offered = box->intValue();
                minimum = box->intMinimum();
                maximum = box->intMaximum();
                // Entered in both rounds, so the cancelled one shows that a number already typed
                // is dropped. 200 lies within 0 to 255; the box would clamp a value outside its
                // range.
                box->setIntValue(200);
                accept ? box->accept() : box->reject();
            },
            found);
        std::optional<int> answer = dialogs.askNumber("Title", "Индекс:", 0, 0, 255);
        ASSERT_TRUE(found);
        EXPECT_EQ(offered, 0);
        EXPECT_EQ(minimum, 0);
        EXPECT_EQ(maximum, 255);
        EXPECT_EQ(answer, accept ? std::optional<int>(200) : std::nullopt);
    }
}

TEST(OpenDialog, ReturnsTheChosenFileWithItsFilters) {
    TempDir dir;
    // Resolves symbolic links, so that a temporary folder reached through one still compares equal
    // to the paths the dialog reports.
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    dir.write("edited.png", Bytes{1});
    QtDialogs dialogs;
    OpenDialogSettings settings;
    // Labels and patterns alternate between the bars: four parts make two filters, and the check
    // below expects just the two labels.
    settings.Filter = "Изображения (*.bmp *.png)|*.bmp;*.png|BMP (*.bmp)|*.bmp";
    settings.InitialDir = folder;
    bool found = false;
    QStringList filters;
    QString directory;
    whenModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            directory = dialog->directory().absolutePath();
            // "fileNameEdit" is the object name inside Qt's own file dialog. The bare name typed
            // here must come back joined to InitialDir.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText("edited.png");
            // QFileDialog declares accept() protected, while QDialog has it public. The call is
            // virtual, so the file dialog's own version still runs.
            QDialog* asDialog = dialog;
            asDialog->accept();
        },
        found);
    ASSERT_TRUE(dialogs.executeOpen(settings));
    ASSERT_TRUE(found);
    EXPECT_EQ(filters, (QStringList{"Изображения (*.bmp *.png)", "BMP (*.bmp)"}));
    EXPECT_EQ(directory.toStdString(), folder);
    EXPECT_EQ(settings.FileName, folder + "/edited.png");
}

TEST(SummaryBox, ShowsTheTextWithTheDetailsBehindAButton) {
    QtDialogs dialogs;
    bool found = false;
    QString text, details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal<QMessageBox>(
        [&](QMessageBox* box) {
            // Read while the box is up and kept in locals, so the checks after inform don't touch
            // the box.
            icon = box->icon();
            text = box->text();
            details = box->detailedText();
            box->accept();
        },
        found);
    dialogs.inform("Title", "Преобразовано изображений: 1 из 2.", "/a/b.bpx: not a BPX image\n");
    ASSERT_TRUE(found);
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(text, "Преобразовано изображений: 1 из 2.");
    EXPECT_EQ(details, "/a/b.bpx: not a BPX image\n");
}

} // namespace round_trip_dialogs_test
