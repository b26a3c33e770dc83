// "Подобрать палитру..." beside bpxconv --rank-palettes: the same folder and
// picture give the same palettes in the same order with the same scores, and
// the dialog opens before the scoring ends, fills as it goes and stops it
// when closed. Driven through the real window and the real bpxconv.

#include "RankingDialog.h"
#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "DrawnArt.h"
#include "FileListBox.h"
#include "Image.h"
#include "StartedWindow.h"
#include "WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace ranking_dialog_test {

using Files = std::vector<std::pair<std::string, Bytes>>;

// The window, shown, with `picture` open and these files in Pal/.
class RankingWindow {
public:
    RankingWindow(const Bytes& picture, const Files& palettes) : started(paths(palettes)) {
        started.dir.write("pic.bpx", picture);
        for (const auto& [name, bytes] : palettes)
            started.dir.write("Pal/" + name, bytes);
        started.show();
        TForm1& form = *started.form;
        form.FileListBox1->ApplyFilePath(started.path("pic.bpx"));
        form.FileListBox1DblClick(form.FileListBox1);
    }

    TForm1& form() { return *started.form; }

    // Opens the dialog through the menu item and hands it to `act`, which
    // must close it; false when no dialog came.
    bool withDialog(const std::function<void(TRankingDialog&)>& act) {
        bool found = false;
        whenModal<TRankingDialog>(
            [&](TRankingDialog* dialog) {
                act(*dialog);
                if (dialog->isVisible()) { // the test fails rather than waits
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog->reject();
                }
            },
            found);
        form().Ranking->RankPalettesItem->trigger();
        return found;
    }

    StartedWindow started;

private:
    static std::vector<std::string> paths(const Files& palettes) {
        std::vector<std::string> all{"Pal/"};
        for (const auto& file : palettes)
            all.push_back("Pal/" + file.first);
        return all;
    }
};

struct Row {
    std::string name, score;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name << " " << row.score;
}

void waitForRanking(TRankingDialog& dialog) {
    QSignalSpy finished(&dialog, &TRankingDialog::rankingFinished);
    if (dialog.Ranking()) {
        EXPECT_TRUE(finished.wait(30000));
    }
}

std::vector<Row> shownRows(const QTreeWidget& table) {
    std::vector<Row> rows;
    for (int i = 0; i < table.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = table.topLevelItem(i);
        EXPECT_EQ(item->text(0), QString::number(i + 1)) << "the rank of row " << i;
        rows.push_back({item->text(1).toStdString(), item->text(2).toStdString()});
    }
    return rows;
}

// bpxconv's rows for the picture, from its JSON; its warnings in `err`.
std::vector<Row> bpxconvRows(const std::filesystem::path& folder, std::vector<std::string> args,
                             std::string& err) {
    args.insert(args.end(), {"--json", "--rank-palettes", "Pal", "pic.bpx"});
    const RunResult run = runBpxconv(folder, args);
    EXPECT_EQ(run.status, 0) << run.err;
    err = run.err;
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    std::vector<Row> rows;
    for (const QJsonValue& palette : report["palettes"].toArray()) {
        const QJsonObject entry = palette.toObject();
        EXPECT_EQ(entry["rank"].toInt(), int(rows.size()) + 1);
        rows.push_back({entry["name"].toString().toStdString(),
                        QString::number(entry["score"].toDouble(), 'f', 1).toStdString()});
    }
    return rows;
}

// A GIMP palette of the colours: a palette file outside the list's "*.pal".
Bytes gimpPalette(const Colours& colours) {
    std::string text = "GIMP Palette\nName: warm\nColumns: 16\n#\n";
    for (const Rgb& c : colours)
        text += std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                std::to_string(c.blue) + "\tcolour\n";
    return Bytes(text.begin(), text.end());
}

// The drawn picture's palette among look-alikes, names in mixed letter case
// (two of them alike but for case, with one palette, so that they tie), a
// GIMP palette, and a file no palette reader takes.
Files mixedFolder(bool redFirst) {
    const Colours other = makeColours(3);
    return {{"b.PAL", makePal(shuffledColours(rampColours()), redFirst)},
            {"A.pal", makePal(rampColours(), redFirst)},
            {"c.Pal", makePal(shiftedColours(rampColours(), 5), redFirst)},
            {"twin.PAL", makePal(other, redFirst)},
            {"Twin.pal", makePal(other, redFirst)},
            {"grey.pal", makePal(greyColours(), redFirst)},
            {"warm.gpl", gimpPalette(makeColours(7))},
            {"broken.gpl", {'G', 'I', 'M', 'P', '?'}}};
}

// What follows the file's name in each reason given for it.
std::vector<std::string> reasonsFor(const std::string& text, const std::string& name) {
    std::vector<std::string> reasons;
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = text.find('\n', at);
        reasons.push_back(text.substr(at + name.size(), end - at - name.size()));
    }
    return reasons;
}

struct ByteOrderCase {
    const char* name;
    bool redFirst;                    // the files' triples; the box is ticked for red first
    std::vector<std::string> bpxconv; // how bpxconv is told
};

class RankingBesideBpxconv : public ::testing::TestWithParam<ByteOrderCase> {};

TEST_P(RankingBesideBpxconv, ListsTheSamePalettesInTheSameOrderWithTheSameScores) {
    const ByteOrderCase& c = GetParam();
    RankingWindow w(makeBpx(120, 120, drawnArtPixels(120)), mixedFolder(c.redFirst));
    w.form().CheckBox1->setChecked(c.redFirst);

    std::vector<Row> shown;
    std::string leftOut;
    ASSERT_TRUE(w.withDialog([&](TRankingDialog& dialog) {
        waitForRanking(dialog);
        shown = shownRows(*dialog.Table);
        leftOut = dialog.LeftOut->isVisible() ? dialog.LeftOut->text().toStdString() : "";
        dialog.reject();
    }));

    std::string warnings;
    const std::vector<Row> expected = bpxconvRows(w.started.folder(), c.bpxconv, warnings);
    EXPECT_EQ(shown, expected);
    // Every readable file, the picture's own palette first, the twins in the
    // lists' order: letter case ignored first, then capitals first.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0].name, "A.pal");
    const auto place = [&](const std::string& name) {
        return std::find_if(shown.begin(), shown.end(),
                            [&](const Row& row) { return row.name == name; }) -
               shown.begin();
    };
    EXPECT_EQ(place("twin.PAL"), place("Twin.pal") + 1);
    // The broken file left out in both, for the same reason.
    EXPECT_EQ(reasonsFor(leftOut, "broken.gpl").size(), 1u) << leftOut;
    EXPECT_EQ(reasonsFor(leftOut, "broken.gpl"), reasonsFor(warnings, "broken.gpl")) << warnings;
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, RankingBesideBpxconv,
                         ::testing::Values(ByteOrderCase{"RedFirst", true, {}},
                                           ByteOrderCase{"BlueFirst", false, {"--bgr"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A palette file that the palette list does not show is applied in the
// colours it was ranked in, and the list chooses none.
TEST(RankingDialogChoice, APaletteOutsideTheListIsAppliedAsRanked) {
    const Bytes art = drawnArtPixels(120);
    RankingWindow w(makeBpx(120, 120, art), mixedFolder(true));
    w.form().CheckBox1->setChecked(true);
    ASSERT_TRUE(w.withDialog([&](TRankingDialog& dialog) {
        waitForRanking(dialog);
        const QList<QTreeWidgetItem*> found =
            dialog.Table->findItems("warm.gpl", Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1);
        dialog.Table->setCurrentItem(found[0]);
        QTest::keyClick(dialog.Table, Qt::Key_Return);
    }));
    QApplication::processEvents();
    EXPECT_EQ(w.form().FileListBox2->ItemIndex(), -1);
    const Rgb expected = makeColours(7)[art[0]];
    EXPECT_EQ(w.form().Image1->grab().toImage().pixelColor(0, 0),
              QColor(expected.red, expected.green, expected.blue));
}

// Many palettes for a picture of every index beside every other: scoring
// them all takes half a minute, far longer than any check here waits.
constexpr int ManyPalettes = 500;

Files manyPalettes() {
    std::mt19937 random(11);
    Files files;
    for (int i = 0; i < ManyPalettes; ++i) {
        Bytes colours(768);
        for (std::uint8_t& byte : colours)
            byte = std::uint8_t(random());
        files.push_back({"p" + std::to_string(1000 + i) + ".pal", colours});
    }
    return files;
}

Bytes noisePicture() {
    std::mt19937 random(5);
    Bytes pixels(256 * 256);
    for (std::uint8_t& index : pixels)
        index = std::uint8_t(random());
    return makeBpx(256, 256, pixels);
}

// Waits for the dialog's first row; true when it came while the work went on.
bool firstRowCame(TRankingDialog& dialog) {
    QSignalSpy added(dialog.Table->model(), &QAbstractItemModel::rowsInserted);
    return (dialog.Table->topLevelItemCount() > 0 || added.wait(30000)) && dialog.Ranking();
}

void clickClose(TRankingDialog& dialog) {
    QPushButton* close = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
    EXPECT_EQ(close->text(), "Закрыть");
    QTest::mouseClick(close, Qt::LeftButton);
}

// Opens at once, the rows coming later; "Закрыть" then stops the work, and
// the dialog goes without waiting for more than the palettes being scored.
TEST(RankingDialogWork, OpensBeforeTheScoringEndsFillsAsItGoesAndStopsWhenClosed) {
    RankingWindow w(noisePicture(), manyPalettes());
    int shownAtOnce = -1, scoredAtClose = -1, scoredAfter = -1;
    ASSERT_TRUE(w.withDialog([&](TRankingDialog& dialog) {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.Ranking());
        shownAtOnce = dialog.Table->topLevelItemCount();
        ASSERT_TRUE(firstRowCame(dialog));
        EXPECT_GT(dialog.Table->topLevelItemCount(), shownAtOnce);

        QSignalSpy finished(&dialog, &TRankingDialog::rankingFinished);
        clickClose(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.Ranking());
        EXPECT_EQ(finished.count(), 1);
        const int rowsAtClose = dialog.Table->topLevelItemCount();
        scoredAtClose = dialog.ScoredCount();
        // What was being scored ends; nothing else starts, nor shows.
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        scoredAfter = dialog.ScoredCount();
        EXPECT_EQ(dialog.Table->topLevelItemCount(), rowsAtClose);
    }));
    EXPECT_LT(shownAtOnce, ManyPalettes);
    EXPECT_GE(scoredAfter, scoredAtClose);
    EXPECT_LE(scoredAfter, scoredAtClose + 1); // the one being scored
    EXPECT_LT(scoredAfter, ManyPalettes);
}

// Work that lasts shows its progress, out of every palette of the folder.
TEST(RankingDialogWork, ShowsTheProgressWhileTheWorkLasts) {
    RankingWindow w(noisePicture(), manyPalettes());
    ASSERT_TRUE(w.withDialog([&](TRankingDialog& dialog) {
        ASSERT_TRUE(firstRowCame(dialog));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return dialog.Progress->isVisible() || !dialog.Ranking(); }, 30000));
        EXPECT_TRUE(dialog.Progress->isVisible());
        EXPECT_EQ(dialog.Progress->maximum(), ManyPalettes);
        EXPECT_GT(dialog.Progress->value(), 0);
        clickClose(dialog);
        EXPECT_FALSE(dialog.Progress->isVisible());
    }));
}

// Closed while the folder is still being read or the first palettes scored:
// the dialog is destroyed at once, and nothing of it is used afterwards.
TEST(RankingDialogWork, ClosedAtOnceEndsCleanly) {
    RankingWindow w(noisePicture(), manyPalettes());
    ASSERT_TRUE(w.withDialog([&](TRankingDialog& dialog) { dialog.reject(); }));
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    EXPECT_FALSE(w.form().Image1->Bitmap().Empty());
}

} // namespace ranking_dialog_test
