// The palette on screen ("Вид", "Палитра"), one index lit up in the picture,
// and the palettes ranked for the picture ("Подобрать палитру..."), driven
// through the real window.

#include "PalettePanel.h"
#include "BpxFixtures.h"
#include "DrawnArt.h"
#include "FileListBox.h"
#include "Image.h"
#include "PaletteFixtures.h"
#include "RankingDialog.h"
#include "StartedWindow.h"
#include "WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace palette_panel_test {

Colours swapped(Colours colours) {
    for (Rgb& c : colours)
        std::swap(c.red, c.blue);
    return colours;
}

// The window, shown and active, on a folder with the default palette, the
// palettes given (Pal/NAME) and these images.
class PaletteWindow {
public:
    using Files = std::vector<std::pair<std::string, Bytes>>;

    explicit PaletteWindow(const Files& images, const Files& palettes = {})
        : started(paths(images, palettes)) {
        for (const auto& [name, bytes] : images)
            started.dir.write(name, bytes);
        for (const auto& [name, bytes] : palettes)
            started.dir.write("Pal/" + name, bytes);
        started.show();
        form().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
    }

    TForm1& form() { return *started.form; }
    TImage& image() { return *form().Image1; }
    TPalettePanel& panel() { return *form().PaletteView->PalettePanel; }

    void open(const std::string& name) {
        const auto& names = form().FileListBox1->FileNames();
        auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        form().FileListBox1->SetItemIndex(int(at - names.begin()));
        form().FileListBox1DblClick(form().FileListBox1);
    }
    // A click in the palette list, as the user makes it.
    void choosePalette(const std::string& name) {
        form().FileListBox2->ApplyFilePath(started.path("Pal/" + name));
        form().FileListBox2Click(form().FileListBox2);
        QApplication::processEvents();
    }
    void showPanel() {
        form().PaletteView->PaletteItem->trigger();
        QApplication::processEvents();
    }
    void clickSwatch(int index) {
        QTest::mouseClick(&panel(), Qt::LeftButton, {}, panel().SwatchRect(index).center());
    }
    // The panel as painted, the colour in the middle of each swatch.
    std::vector<QColor> swatchColours() {
        const QImage shown = panel().grab().toImage();
        std::vector<QColor> colours;
        for (int i = 0; i < 256; ++i)
            colours.push_back(shown.pixelColor(panel().SwatchRect(i).center()));
        return colours;
    }
    QString swatchTip(int index) {
        QToolTip::hideText();
        const QPoint at = panel().SwatchRect(index).center();
        QHelpEvent event(QEvent::ToolTip, at, panel().mapToGlobal(at));
        QApplication::sendEvent(&panel(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    void moveOverPicture(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(image().mapToGlobal(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&image(), &move);
    }

    StartedWindow started;

private:
    static std::vector<std::string> paths(const Files& images, const Files& palettes) {
        std::vector<std::string> all{"Pal/", "Pal/003W.PAL"};
        for (const auto& file : images)
            all.push_back(file.first);
        for (const auto& file : palettes)
            all.push_back("Pal/" + file.first);
        return all;
    }
};

TEST(PalettePanel, IsACheckItemOfTheViewMenuOffAtStartDockedAtTheRight) {
    PaletteWindow w({});
    QAction* item = w.form().PaletteView->PaletteItem;
    EXPECT_TRUE(w.form().View->ViewMenu->actions().contains(item));
    EXPECT_EQ(item->text(), "Палитра");
    EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText), "Ctrl+P");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(w.form().PaletteView->PaletteDock->isVisible());
    w.showPanel();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(w.form().PaletteView->PaletteDock->isVisible());
    EXPECT_EQ(w.form().dockWidgetArea(w.form().PaletteView->PaletteDock), Qt::RightDockWidgetArea);
    EXPECT_GT(w.form().PaletteView->PaletteDock->x(),
              w.form().ScrollBox1->mapTo(&w.form(), QPoint()).x());
    item->trigger();
    EXPECT_FALSE(w.form().PaletteView->PaletteDock->isVisible());
}

struct ByteOrderCase {
    const char* name;
    bool fileRedFirst; // the palette file's triples
    bool boxTicked;    // "Инвертировать палитру"
    bool seenSwapped;  // the colours shown have red and blue exchanged
};

class PanelColours : public ::testing::TestWithParam<ByteOrderCase> {};

// Index i at column i % 16, row i / 16, in the colour the picture shows it
// in: a palette read in the other byte order shows the other colours, and
// its byte-order twin read with the box the other way shows the same.
TEST_P(PanelColours, ShowTheChosenPaletteRowByRowAsThePictureShowsIt) {
    const ByteOrderCase& c = GetParam();
    const Colours colours = makeColours(7);
    PaletteWindow w({{"all.bpx", makeBpx(16, 16, everyIndex())}},
                    {{"p.pal", makePal(colours, c.fileRedFirst)}});
    w.showPanel();
    w.open("all.bpx");
    w.form().CheckBox1->setChecked(c.boxTicked);
    w.choosePalette("p.pal");
    const Colours seen = c.seenSwapped ? swapped(colours) : colours;
    const std::vector<QColor> swatches = w.swatchColours();
    const QImage picture = w.image().grab().toImage();
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(w.panel().SwatchRect(i).topLeft(),
                  w.panel().SwatchRect(0).topLeft() +
                      QPoint(i % 16, i / 16) * TPalettePanel::SwatchSize);
        ASSERT_EQ(swatches[std::size_t(i)], colourOf(seen[std::size_t(i)])) << "index " << i;
        ASSERT_EQ(swatches[std::size_t(i)], picture.pixelColor(i % 16, i / 16)) << "index " << i;
    }
    // The box alone changes nothing on screen; the next palette choice reads it.
    w.form().CheckBox1->toggle();
    QApplication::processEvents();
    EXPECT_EQ(w.swatchColours(), swatches);
    w.choosePalette("p.pal");
    const Colours other = c.seenSwapped ? colours : swapped(colours);
    EXPECT_EQ(w.swatchColours()[1], colourOf(other[1]));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, PanelColours,
                         ::testing::Values(ByteOrderCase{"RgbFileTicked", true, true, false},
                                           ByteOrderCase{"BgrFileUnticked", false, false, false},
                                           ByteOrderCase{"BgrFileTicked", false, true, true},
                                           ByteOrderCase{"RgbFileUnticked", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// 1 300 × 2 pixels: index 37 on 1 234 of them, the rest 0 to 4 in turn.
Bytes countedPixels() {
    Bytes pixels(2600);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i < 1234 ? 37 : std::uint8_t(i % 5);
    return pixels;
}

QString expectedTip(int index, const Colours& colours, const Bytes& pixels) {
    const Rgb& c = colours[std::size_t(index)];
    const auto count = std::count(pixels.begin(), pixels.end(), std::uint8_t(index));
    QString digits = QString::number(count);
    if (count >= 1000)
        digits.insert(digits.size() - 3, ' ');
    return QString::asprintf("index %d, #%02X%02X%02X, ", index, c.red, c.green, c.blue) + digits +
           " pixels";
}

// Hovering a swatch names its index, colour and the pixels of that index in
// the picture on display, counted anew for each picture, also for one
// opened while the panel was hidden.
TEST(PalettePanel, HoveringASwatchNamesItsIndexColourAndPixelCount) {
    const Bytes first = countedPixels();
    const Bytes second = patternPixels(40, 30);
    PaletteWindow w({{"a.bpx", makeBpx(1300, 2, first)}, {"b.bpx", makeBpx(40, 30, second)}});
    w.open("a.bpx");
    w.showPanel();
    EXPECT_EQ(w.swatchTip(37),
              "index 37, #" +
                  QString::asprintf("%02X%02X%02X", defaultColours[37].red,
                                    defaultColours[37].green, defaultColours[37].blue) +
                  ", 1 234 pixels");
    for (int index : {0, 4, 37, 255})
        EXPECT_EQ(w.swatchTip(index), expectedTip(index, defaultColours, first)) << index;
    w.open("b.bpx");
    for (int index : {0, 4, 37, 255})
        EXPECT_EQ(w.swatchTip(index), expectedTip(index, defaultColours, second)) << index;
    w.form()
        .PaletteView->PaletteItem->trigger(); // hidden: a picture opened now is counted when shown
    w.open("a.bpx");
    w.showPanel();
    EXPECT_EQ(w.swatchTip(37), expectedTip(37, defaultColours, first));
    EXPECT_EQ(w.swatchTip(4), expectedTip(4, defaultColours, first));
}

TEST(PalettePanel, HoveringThePictureMarksTheSwatchOfThePixelUnderTheMouse) {
    PaletteWindow w({{"all.bpx", makeBpx(16, 16, everyIndex())}});
    w.showPanel();
    w.open("all.bpx");
    for (QPoint pixel : {QPoint(0, 0), QPoint(5, 2), QPoint(15, 15)}) {
        w.moveOverPicture(pixel);
        EXPECT_EQ(w.panel().Marked(), pixel.y() * 16 + pixel.x());
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w.image(), &leave);
    EXPECT_EQ(w.panel().Marked(), std::nullopt);
}

// What the picture shows: index `lit` in its colour, every other at a
// quarter of its brightness; nothing lit, every colour as it is.
void expectPictureLit(TImage& image, const Colours& colours, std::optional<int> lit) {
    const QImage shown = image.grab().toImage();
    for (int i = 0; i < 256; ++i) {
        const Rgb& c = colours[std::size_t(i)];
        const QColor expected =
            !lit || *lit == i ? colourOf(c) : QColor(c.red / 4, c.green / 4, c.blue / 4);
        ASSERT_EQ(shown.pixelColor(i % 16, i / 16), expected) << "index " << i;
    }
}

struct EndCase {
    const char* name;
    std::function<void(PaletteWindow&, int lit)> end;
};

class Highlight : public ::testing::TestWithParam<EndCase> {};

// A click on a swatch lights its index up without touching the picture's
// colour table, so a picture saved meanwhile has the true palette; each of
// the three ways puts it out.
TEST_P(Highlight, LightsOneIndexUpLeavesTheSavedFileAloneAndEnds) {
    const Colours other = makeColours(9);
    PaletteWindow w({{"all.bpx", makeBpx(16, 16, everyIndex())}}, {{"other.pal", makePal(other)}});
    w.showPanel();
    w.open("all.bpx");
    w.clickSwatch(37);
    EXPECT_EQ(w.image().LitIndex(), 37);
    expectPictureLit(w.image(), defaultColours, 37);
    w.clickSwatch(200); // another swatch lights that one up instead
    EXPECT_EQ(w.image().LitIndex(), 200);
    expectPictureLit(w.image(), defaultColours, 200);

    w.started.dialogs.saveAnswer = true;
    w.started.dialogs.savedName = w.started.path("saved.bmp");
    w.form().Button1->click();
    EXPECT_TRUE(w.started.dialogs.errors.empty());
    EXPECT_EQ(readFile(w.started.path("saved.bmp")),
              expectedBmp(16, 16, everyIndex(), defaultColours, 256));

    GetParam().end(w, 200);
    EXPECT_EQ(w.image().LitIndex(), std::nullopt);
    const bool recoloured = std::string(GetParam().name) == "PaletteChoice";
    expectPictureLit(w.image(), recoloured ? other : defaultColours, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Highlight,
    ::testing::Values(EndCase{"SecondClick", [](PaletteWindow& w, int lit) { w.clickSwatch(lit); }},
                      EndCase{"Esc",
                              [](PaletteWindow& w, int) {
                                  w.form().ScrollBox1->setFocus();
                                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                              }},
                      EndCase{"PaletteChoice",
                              [](PaletteWindow& w, int) { w.choosePalette("other.pal"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- "Подобрать палитру..." ----

const std::vector<std::string> rankedNames = {"003W.PAL",    "other.pal", "own.pal",
                                              "shifted.pal", "grey.pal",  "shuffled.pal"};

// The drawn picture, and in the palette list the palette it was drawn in
// among its look-alikes and unrelated ones, all in one byte order.
PaletteWindow::Files rankPalettes(bool redFirst) {
    return {{"own.pal", makePal(rampColours(), redFirst)},
            {"shuffled.pal", makePal(shuffledColours(rampColours()), redFirst)},
            {"shifted.pal", makePal(shiftedColours(rampColours(), 5), redFirst)},
            {"grey.pal", makePal(greyColours(), redFirst)},
            {"other.pal", makePal(makeColours(3), redFirst)}};
}

struct ShownRow {
    QString rank, name, score;
    QImage thumbnail;
};

// The dialog fills as the palettes are scored: waits for the last.
void waitForRanking(TRankingDialog& dialog) {
    QSignalSpy finished(&dialog, &TRankingDialog::rankingFinished);
    if (dialog.Ranking()) {
        EXPECT_TRUE(finished.wait(10000));
    }
}

std::vector<ShownRow> shownRows(QTreeWidget& table) {
    std::vector<ShownRow> rows;
    for (int i = 0; i < table.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = table.topLevelItem(i);
        rows.push_back({item->text(0), item->text(1), item->text(2),
                        item->icon(1).pixmap(TRankingDialog::ThumbnailSide).toImage()});
    }
    return rows;
}

struct ChoiceCase {
    const char* name;
    bool redFirst; // the files' byte order; the box is ticked for red first
    bool doubleClick;
    int row; // chosen in the dialog
};

class RankingDialog : public ::testing::TestWithParam<ChoiceCase> {};

// Every palette of the list, best first, the picture's own first; the one
// chosen is applied as a click in the palette list applies it.
TEST_P(RankingDialog, RanksThePicturesOwnPaletteFirstAndAppliesTheChoiceAsAClick) {
    const ChoiceCase& c = GetParam();
    const Bytes art = drawnArtPixels(120);
    PaletteWindow w({{"art.bpx", makeBpx(120, 120, art)}}, rankPalettes(c.redFirst));
    EXPECT_EQ(w.form().Ranking->RankPalettesItem->text(), "Подобрать палитру...");
    EXPECT_EQ(w.form().Ranking->RankPalettesItem->shortcut().toString(QKeySequence::PortableText),
              "Ctrl+R");
    EXPECT_TRUE(w.form().View->ViewMenu->actions().contains(w.form().Ranking->RankPalettesItem));
    w.form().CheckBox1->setChecked(c.redFirst);
    w.open("art.bpx");

    std::vector<ShownRow> rows;
    bool found = false;
    whenModal<TRankingDialog>(
        [&](TRankingDialog* dialog) {
            waitForRanking(*dialog);
            rows = shownRows(*dialog->Table);
            QTreeWidgetItem* item = dialog->Table->topLevelItem(c.row);
            if (c.doubleClick) {
                const QPoint at = dialog->Table->visualItemRect(item).center();
                QTest::mouseClick(dialog->Table->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(dialog->Table->viewport(), Qt::LeftButton, {}, at);
            } else {
                dialog->Table->setCurrentItem(item);
                QTest::keyClick(dialog->Table, Qt::Key_Return);
            }
            if (dialog->isVisible()) { // not chosen: the test fails rather than waits
                ADD_FAILURE() << "the dialog stayed open";
                dialog->reject();
            }
        },
        found);
    w.form().Ranking->RankPalettesItem->trigger();
    ASSERT_TRUE(found);
    ASSERT_EQ(rows.size(), 6u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].rank, QString::number(i + 1));
        names.push_back(rows[i].name.toStdString());
        if (i > 0) {
            EXPECT_LE(rows[i - 1].score.toDouble(), rows[i].score.toDouble());
        }
    }
    EXPECT_EQ(names[0], "own.pal");
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = rankedNames;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    // The own palette's thumbnail: every second pixel of the 120 × 120 picture.
    const QImage& thumbnail = rows[0].thumbnail;
    ASSERT_EQ(thumbnail.size(), QSize(60, 60));
    for (QPoint at : {QPoint(0, 0), QPoint(30, 17), QPoint(59, 59)})
        EXPECT_EQ(thumbnail.pixelColor(at),
                  colourOf(rampColours()[art[std::size_t(at.y() * 2 * 120 + at.x() * 2)]]));

    // The list selects the choice, and the picture is what a click on it shows.
    const std::string chosen = names[std::size_t(c.row)];
    QApplication::processEvents();
    const auto& listed = w.form().FileListBox2->FileNames();
    ASSERT_GE(w.form().FileListBox2->ItemIndex(), 0);
    EXPECT_EQ(listed[std::size_t(w.form().FileListBox2->ItemIndex())], chosen);
    const BmpColourTable applied = w.image().Bitmap().ColourTable();
    w.choosePalette("003W.PAL");
    w.choosePalette(chosen);
    EXPECT_EQ(std::memcmp(&applied, &w.image().Bitmap().ColourTable(), sizeof applied), 0);
    if (chosen == "own.pal") {
        EXPECT_EQ(w.image().grab().toImage().pixelColor(0, 0), colourOf(rampColours()[art[0]]));
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, RankingDialog,
                         ::testing::Values(ChoiceCase{"EnterOnTheBest", true, false, 0},
                                           ChoiceCase{"DoubleClickOnTheLast", true, true, 5},
                                           ChoiceCase{"BlueFirstFilesUnticked", false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace palette_panel_test
