// Exporting the image list's folder through the window's menu: the outputs
// and the failures are bpxconv's for the same files, existing files are asked
// about before anything is written, and a cancelled export leaves only whole
// files while the window goes on handling events.

#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "ExportFolder.h"
#include "FileListBox.h"
#include "FileTree.h"
#include "FolderExportDialog.h"
#include "Format_BPX.h"
#include "StartedWindow.h"
#include "WindowActions.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace export_test {

namespace fs = std::filesystem;
using Tree = FileTree;

QStringList lines(const QString& text) {
    return text.split('\n', Qt::SkipEmptyParts);
}

class Exporting : public ::testing::Test {
public:
    void SetUp() override {
        started.dir.write("a.bpx", makePatternBpx(5, 4));
        started.dir.write("Upper.BPX", makePatternBpx(64, 3));
        started.dir.write("bad.bpx", Bytes{9, 0, 9, 0, 1, 2});
        started.dir.write("flat.bpx", makeBpx(0, 3, {}));
        // Both would be twin.png: the first one listed takes the name.
        started.dir.write("twin.bpx", makePatternBpx(3, 3));
        started.dir.write("twin.BPX", makePatternBpx(4, 4));
        started.dir.write("sub/c.bpx", makePatternBpx(7, 7));
        started.dir.write("sub/deeper/d.bpx", makePatternBpx(2, 9));
        started.dir.write("sub/notes.txt", Bytes{'n'});
        started.show();
        form.FileListBox1->Refresh();
    }

    // "Экспорт папки..." with the dialog answering these choices into
    // `target` and the question (if any) with `answers`.
    void exportTo(const std::string& target, bool png, bool subfolders,
                  std::vector<int> answers = {}) {
        FolderExportSettings settings;
        settings.png = png;
        settings.subfolders = subfolders;
        settings.folder = target;
        started.dialogs.exportAnswer = settings;
        started.dialogs.answers = std::move(answers);
        form.N5->trigger();
    }

    // bpxconv on the same files into `target`: the image list's files as
    // arguments, or with sub-folders the folder itself with -r. Its error
    // lines without "bpxconv: ".
    QStringList bpxconv(const std::string& target, bool png, bool subfolders) {
        std::vector<std::string> args{"-t", png ? "png" : "bmp", "-o", target + "/"};
        if (subfolders) {
            args.insert(args.end(), {"-r", started.folder()});
        } else {
            for (const std::string& name : form.FileListBox1->FileNames())
                args.push_back(started.path(name));
        }
        RunResult run = runBpxconv(started.folder(), args);
        EXPECT_EQ(run.status, 1) << run.err; // some files fail
        QStringList errors;
        for (const QString& line : lines(QString::fromStdString(run.err)))
            errors << QString(line).remove(0, QString("bpxconv: ").size());
        return errors;
    }

    TempDir outside; // targets away from the folder that is walked
    StartedWindow started{{"Pal/003W.PAL", "a.bpx"}};
    TForm1& form = *started.form;
};

TEST_F(Exporting, TheMenuItemStandsUnderImportAndCancelDoesNothing) {
    EXPECT_EQ(form.N5->text(), "Экспорт папки...");
    EXPECT_EQ(form.N5->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(form.N1->actions().indexOf(form.N5), form.N1->actions().indexOf(form.N4) + 1);
    form.N5->trigger(); // the dialog is cancelled
    ASSERT_EQ(started.dialogs.exportsAsked.size(), 1u);
    EXPECT_TRUE(started.dialogs.exportsAsked[0].png);
    EXPECT_FALSE(started.dialogs.exportsAsked[0].subfolders);
    EXPECT_TRUE(started.dialogs.informed.empty());
}

struct ExportCase {
    const char* name;
    bool png;
    bool subfolders;
    std::size_t converted, total;
};

class ExportingAs : public Exporting, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportingAs, GivesBpxconvsOutputsAndListsItsFailures) {
    const ExportCase& c = GetParam();
    const std::string target = outside.file("made/here"); // created when missing
    const std::string expected = outside.file("by-bpxconv");
    const QStringList failures = bpxconv(expected, c.png, c.subfolders);
    exportTo(target, c.png, c.subfolders);
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_TRUE(started.dialogs.questions.empty());
    const Tree written = treeOf(target);
    EXPECT_EQ(written.size(), c.converted);
    EXPECT_EQ(written, treeOf(expected));

    ASSERT_EQ(started.dialogs.informed.size(), 1u);
    const auto& summary = started.dialogs.informed[0];
    EXPECT_EQ(summary.text.toStdString(),
              "Преобразовано изображений: " + std::to_string(c.converted) + " из " +
                  std::to_string(c.total) +
                  ".\nНе удалось: " + std::to_string(c.total - c.converted) + ".");
    // The same reasons; a name taken twice names the output, in its own target.
    const QStringList sameTarget = QStringList(failures).replaceInStrings(
        QString::fromStdString(expected), QString::fromStdString(target));
    EXPECT_EQ(lines(summary.details).join('\n').toStdString(), sameTarget.join('\n').toStdString());
    EXPECT_TRUE(summary.details.contains("is already that of")) << summary.details.toStdString();
    EXPECT_EQ(failures.size(), qsizetype(c.total - c.converted));
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportingAs,
                         ::testing::Values(ExportCase{"PngFolder", true, false, 3, 6},
                                           ExportCase{"BmpTree", false, true, 5, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Exporting, ExistingFilesAreAskedAboutOnceAndNoWritesNothing) {
    const std::string target = outside.mkdir("out");
    outside.write("out/a.png", Bytes(10, 'o'));
    outside.write("out/Upper.png", Bytes(10, 'u'));
    const Tree before = treeOf(target);
    exportTo(target, true, false, {1});
    ASSERT_EQ(started.dialogs.questions.size(), 1u);
    const Question& asked = started.dialogs.questions[0];
    EXPECT_EQ(asked.text.toStdString(), "2 файла уже есть в папке " + target + ". Заменить их?");
    EXPECT_EQ(asked.buttons, (QStringList{"Да", "Нет"}));
    EXPECT_EQ(treeOf(target), before);
    EXPECT_TRUE(started.dialogs.informed.empty());
}

TEST_F(Exporting, ExistingFilesAreReplacedWhenTheUserSaysYes) {
    const std::string target = outside.mkdir("out");
    outside.write("out/a.png", Bytes(10, 'o'));
    const std::string expected = outside.file("by-bpxconv");
    bpxconv(expected, true, false);
    exportTo(target, true, false, {0});
    EXPECT_EQ(started.dialogs.questions.size(), 1u);
    EXPECT_EQ(treeOf(target), treeOf(expected));
}

// Many files, so that the export lasts while the test clicks "Отмена".
class ExportingMany : public Exporting {
public:
    static constexpr int kFiles = 100;
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i)
            started.dir.write("many/" + std::to_string(1000 + i) + ".bpx",
                              makePatternBpx(640, 640));
        started.show();
        form.FileListBox1->SetDirectory(started.path("many"));
    }
};

TEST_F(ExportingMany, CancelStopsAfterTheFilesInProgressAndLeavesOnlyWholeFiles) {
    const std::string target = outside.file("out");
    const std::string expected = outside.file("by-bpxconv");
    RunResult run = runBpxconv(started.folder(), {"-t", "png", "-o", expected + "/", "-r", "many"});
    ASSERT_EQ(run.status, 0) << run.err;

    // The GUI thread's timer runs while the export does; it cancels once
    // the first file is written.
    int ticksDuringExport = 0;
    QString label, button;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* progress = form.findChild<QProgressDialog*>();
        if (!progress)
            return;
        ++ticksDuringExport;
        label = progress->labelText();
        button = progress->findChild<QPushButton*>()->text();
        if (!progress->wasCanceled() && fs::exists(target) && !fs::is_empty(target)) {
            progress->show(); // as after half a second
            // The cancel button, clicked through the dialog's window as the system delivers it
            auto* cancel = progress->findChild<QPushButton*>();
            QTest::mouseClick(progress->windowHandle(), Qt::LeftButton, {},
                              cancel->mapTo(progress, cancel->rect().center()));
        }
    });
    watcher.start(5);
    exportTo(target, true, false);
    watcher.stop();
    EXPECT_GT(ticksDuringExport, 0);
    EXPECT_TRUE(QRegularExpression("^Экспорт: \\d+ из 100$").match(label).hasMatch())
        << label.toStdString();
    // Qt's own cancel button, in Qt's Russian
    EXPECT_EQ(button, QCoreApplication::translate("QProgressDialog", "Cancel"));
    EXPECT_NE(button, "Cancel");

    const Tree written = treeOf(target);
    const Tree all = treeOf(expected);
    ASSERT_EQ(all.size(), std::size_t(kFiles));
    ASSERT_LT(written.size(), all.size()) << "the export ended before the cancel";
    for (const auto& [name, bytes] : written) {
        ASSERT_TRUE(all.count(name)) << name; // no temporary or other file
        EXPECT_EQ(bytes, all.at(name)) << name;
    }
    ASSERT_EQ(started.dialogs.informed.size(), 1u);
    EXPECT_EQ(started.dialogs.informed[0].text.toStdString(),
              "Экспорт отменён. Преобразовано изображений: " + std::to_string(written.size()) +
                  " из " + std::to_string(kFiles) + ".");
}

// Each file is converted in the palette in effect when the export began: a
// palette chosen meanwhile colours the window's picture, not the files. The
// window goes on as usual, but a second export and closing the window wait.
TEST_F(ExportingMany, APaletteChosenMeanwhileChangesNoFileAndASecondExportOrACloseWaits) {
    started.dir.write("Pal/other.pal", makePal(makeColours(7)));
    form.FileListBox2->Refresh();
    const std::string target = outside.file("out");
    const std::string expected = outside.file("by-bpxconv"); // in Pal/003W.PAL, the default
    RunResult run = runBpxconv(started.folder(), {"-t", "png", "-o", expected + "/", "-r", "many"});
    ASSERT_EQ(run.status, 0) << run.err;

    int ticksDuringExport = 0;
    std::size_t writtenBeforeTheChoice = kFiles;
    bool paletteChanged = false, closed = true;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!form.findChild<QProgressDialog*>() || ++ticksDuringExport != 1)
            return;
        writtenBeforeTheChoice = 0;
        for (const auto& entry : fs::directory_iterator(target))
            writtenBeforeTheChoice += entry.path().extension() == ".png";
        const TPalette before = Palette;
        clickEntry(*form.FileListBox2, "other.pal");
        paletteChanged = Palette != before;
        form.N5->trigger();
        closed = form.close();
    });
    watcher.start(5);
    exportTo(target, true, false);
    watcher.stop();

    ASSERT_GT(ticksDuringExport, 0);
    ASSERT_LT(writtenBeforeTheChoice, std::size_t(kFiles)) << "the export ended before the choice";
    EXPECT_TRUE(paletteChanged) << "the palette list took no click during the export";
    EXPECT_EQ(started.dialogs.exportsAsked.size(), 1u) << "a second export began";
    EXPECT_FALSE(closed) << "the window closed during the export";
    EXPECT_TRUE(form.isVisible());
    const Tree written = treeOf(target);
    const Tree all = treeOf(expected);
    ASSERT_EQ(all.size(), std::size_t(kFiles));
    ASSERT_EQ(written.size(), all.size());
    for (const auto& [name, bytes] : all) {
        ASSERT_TRUE(written.count(name)) << name;
        EXPECT_EQ(written.at(name), bytes) << name;
    }
    ASSERT_EQ(started.dialogs.informed.size(), 1u);
    EXPECT_EQ(started.dialogs.informed[0].text.toStdString(),
              "Преобразовано изображений: 100 из 100.");
}

TEST(FolderExportDialog, OffersPngWithoutSubfoldersAndNeedsAFolder) {
    TFolderExportDialog dialog(FolderExportSettings{});
    EXPECT_TRUE(dialog.PngButton->isChecked());
    EXPECT_FALSE(dialog.BmpButton->isChecked());
    EXPECT_EQ(dialog.SubfoldersBox->text(), "Включая подпапки");
    EXPECT_FALSE(dialog.SubfoldersBox->isChecked());
    EXPECT_FALSE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    dialog.BmpButton->setChecked(true);
    dialog.SubfoldersBox->setChecked(true);
    dialog.FolderEdit->setText("/some/where");
    EXPECT_TRUE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    const FolderExportSettings chosen = dialog.Settings();
    EXPECT_FALSE(chosen.png);
    EXPECT_TRUE(chosen.subfolders);
    EXPECT_EQ(chosen.folder, "/some/where");
}

TEST(ExportSummary, CountsAndFailures) {
    FolderExportSummary summary;
    summary.total = 3;
    summary.converted = 3;
    EXPECT_EQ(ExportSummaryText(summary), "Преобразовано изображений: 3 из 3.");
    EXPECT_EQ(ExportFailuresText(summary), "");
}

} // namespace export_test
