// The thumbnail grid ("Эскизы" in the "Вид" menu), driven through the real
// window: its files and order, its pixels and colours, the red cross of a
// file that is no picture, opening from it, a new folder, and a fast scroll
// through many files.

#include "BpxFixtures.h"
#include "FileListBox.h"
#include "Image.h"
#include "PageControl.h"
#include "PaletteFixtures.h"
#include "StartedWindow.h"
#include "StaticText.h"
#include "ThumbnailGrid.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace thumbnail_test {

// The palette written beside the sandbox's default one.
const Colours otherColours = makeColours(7);

using Files = std::vector<std::pair<std::string, Bytes>>;

class ThumbnailWindow {
public:
    explicit ThumbnailWindow(const Files& files) : started(pathsOf(files)) {
        for (const auto& [name, bytes] : files)
            started.dir.write(name, bytes);
        started.dir.write("Pal/other.pal", makePal(otherColours));
        started.show();
    }
    static std::vector<std::string> pathsOf(const Files& files) {
        std::vector<std::string> paths{"Pal/", "Pal/003W.PAL"};
        for (const auto& file : files)
            paths.push_back(file.first);
        return paths;
    }

    TForm1& form() { return *started.form; }
    TThumbnailGrid& grid() { return *form().ThumbnailView->Thumbnails; }
    TFileListBox& list() { return *form().FileListBox1; }

    void thumbnailsOn() {
        form().ThumbnailView->ThumbnailsItem->setChecked(true);
        QApplication::processEvents();
    }
    int rowOf(const std::string& name) {
        const auto& names = list().FileNames();
        return int(std::find(names.begin(), names.end(), name) - names.begin());
    }
    std::vector<int> shownRows() {
        std::vector<int> rows;
        for (int row = 0; row < grid().model()->rowCount(); ++row)
            if (grid().Shows(row))
                rows.push_back(row);
        return rows;
    }
    // Waits until the grid has made the row's thumbnail.
    bool made(int row) {
        grid().scrollTo(grid().model()->index(row, 0));
        grid().viewport()->update();
        return QTest::qWaitFor([&] { return grid().IsMade(row); }, 10000);
    }
    void choosePalette(const std::string& name) {
        TFileListBox& palettes = *form().FileListBox2;
        const auto& names = palettes.FileNames();
        palettes.SetItemIndex(int(std::find(names.begin(), names.end(), name) - names.begin()));
        emit palettes.click(); // as the user's choice sends it
        QApplication::processEvents();
        EXPECT_TRUE(started.dialogs.errors.empty());
        EXPECT_EQ(palettes.FileName(), started.path("Pal/" + name));
    }

    StartedWindow started;
};

QColor colourOf(const Colours& colours, std::uint8_t index) {
    return QColor(colours[index].red, colours[index].green, colours[index].blue);
}

TEST(Thumbnails, OffAtStartThenTheListsFilesInItsOrderInPlaceOfThePicture) {
    ThumbnailWindow w({{"b.bpx", makePatternBpx(4, 4)},
                       {"a.bpx", makePatternBpx(5, 5)},
                       {"C.bpx", makePatternBpx(6, 6)}});
    EXPECT_FALSE(w.form().ThumbnailView->ThumbnailsItem->isChecked());
    EXPECT_TRUE(w.form().ThumbnailView->ThumbnailsItem->isCheckable());
    EXPECT_EQ(w.form().ThumbnailView->ThumbnailsItem->text(), "Эскизы");
    EXPECT_EQ(
        w.form().ThumbnailView->ThumbnailsItem->shortcut().toString(QKeySequence::PortableText),
        "Ctrl+T");
    EXPECT_TRUE(
        w.form().View->ViewMenu->actions().contains(w.form().ThumbnailView->ThumbnailsItem));
    EXPECT_FALSE(w.grid().isVisible());
    w.thumbnailsOn();
    EXPECT_TRUE(w.grid().isVisible());
    EXPECT_FALSE(w.form().ScrollBox1->isVisible());
    EXPECT_EQ(w.form().PageControl1->ActivePage(), w.form().Tab_BPX);
    std::vector<std::string> shown;
    for (int row = 0; row < w.grid().model()->rowCount(); ++row)
        shown.push_back(w.grid().model()->index(row, 0).data().toString().toStdString());
    EXPECT_EQ(shown, w.list().FileNames());
    w.form().ThumbnailView->ThumbnailsItem->setChecked(false);
    EXPECT_FALSE(w.grid().isVisible());
    EXPECT_TRUE(w.form().ScrollBox1->isVisible());
    EXPECT_EQ(w.form().PageControl1->ActivePage(), w.form().Tab_None);
}

struct SizeCase {
    const char* name;
    std::uint16_t width, height;
    int thumbWidth, thumbHeight;
};

class ThumbnailPixels : public ::testing::TestWithParam<SizeCase> {};

// Each thumbnail pixel is the picture pixel under its centre, in the palette
// in effect; a palette choice recolours it.
TEST_P(ThumbnailPixels, ArePickedPixelsOfThePictureInThePalette) {
    const SizeCase& c = GetParam();
    ThumbnailWindow w({{"p.bpx", makePatternBpx(c.width, c.height)}});
    w.thumbnailsOn();
    ASSERT_TRUE(w.made(0));
    for (const Colours* colours : {&defaultColours, &otherColours}) {
        SCOPED_TRACE(colours == &otherColours ? "other palette" : "default palette");
        if (colours == &otherColours)
            w.choosePalette("other.pal");
        const QImage thumbnail = w.grid().ThumbnailOf(0);
        ASSERT_EQ(thumbnail.size(), QSize(c.thumbWidth, c.thumbHeight));
        for (int y = 0; y < thumbnail.height(); ++y)
            for (int x = 0; x < thumbnail.width(); ++x) {
                const int sx = int((2 * x + 1) * std::int64_t(c.width) / (2 * thumbnail.width()));
                const int sy = int((2 * y + 1) * std::int64_t(c.height) / (2 * thumbnail.height()));
                ASSERT_EQ(thumbnail.pixelColor(x, y),
                          colourOf(*colours, std::uint8_t(sx * 7 + sy * 13)))
                    << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ThumbnailPixels,
                         ::testing::Values(SizeCase{"smaller", 20, 10, 20, 10},
                                           SizeCase{"exactly_128", 128, 128, 128, 128},
                                           SizeCase{"wide", 300, 40, 128, 17},
                                           SizeCase{"tall", 50, 400, 16, 128},
                                           SizeCase{"one_by_n", 1, 300, 1, 128}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether `part` stands somewhere in `whole`, pixel for pixel.
bool contains(const QImage& whole, const QImage& part) {
    for (int top = 0; top + part.height() <= whole.height(); ++top)
        for (int left = 0; left + part.width() <= whole.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < part.height(); ++y)
                for (int x = 0; same && x < part.width(); ++x)
                    same = whole.pixel(left + x, top + y) == part.pixel(x, y);
            if (same)
                return true;
        }
    return false;
}

// What the grid shows: each cell holds its whole thumbnail, pixel for pixel,
// with room for the name under it, though the cells were laid out before
// any thumbnail was made.
TEST(Thumbnails, EachCellShowsItsWholeThumbnailWithRoomForItsName) {
    ThumbnailWindow w({{"a.bpx", makePatternBpx(20, 10)}, {"b.bpx", makePatternBpx(40, 90)}});
    w.thumbnailsOn();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(w.made(row));
        const QRect cell = w.grid().visualRect(w.grid().model()->index(row, 0));
        EXPECT_GE(cell.height(), TThumbnailGrid::MaxSide + w.grid().fontMetrics().height());
        const QImage thumbnail = w.grid().ThumbnailOf(row).convertToFormat(QImage::Format_RGB32);
        const QImage shown =
            w.grid().viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(contains(shown, thumbnail));
    }
}

TEST(Thumbnails, AFileThatIsNoPictureShowsARedCrossAndWhyInItsTooltip) {
    ThumbnailWindow w({{"bad.bpx", Bytes{5, 0, 5, 0, 1}}, {"good.bpx", makePatternBpx(3, 3)}});
    w.thumbnailsOn();
    const int bad = w.rowOf("bad.bpx");
    ASSERT_TRUE(w.made(bad));
    EXPECT_TRUE(w.grid().ThumbnailOf(bad).isNull());
    const QString tip = w.grid().model()->index(bad, 0).data(Qt::ToolTipRole).toString();
    EXPECT_FALSE(tip.isEmpty());
    EXPECT_EQ(tip, w.grid().FaultOf(bad));
    const QImage cross = w.grid().model()->index(bad, 0).data(Qt::DecorationRole).value<QImage>();
    ASSERT_FALSE(cross.isNull());
    EXPECT_EQ(cross.pixelColor(cross.width() / 2, cross.height() / 2), QColor(Qt::red));
    ASSERT_TRUE(w.made(w.rowOf("good.bpx")));
    EXPECT_TRUE(w.grid().FaultOf(w.rowOf("good.bpx")).isEmpty());
}

// Thumbnails go off and the picture opens as a double-click in the list
// opens it; the list selects it.
TEST(Thumbnails, ADoubleClickOrEnterOnAThumbnailOpensItsPicture) {
    ThumbnailWindow w({{"a.bpx", makePatternBpx(3, 2)}, {"b.bpx", makePatternBpx(7, 5)}});
    for (bool byEnter : {false, true}) {
        SCOPED_TRACE(byEnter ? "Enter" : "double-click");
        w.thumbnailsOn();
        const int row = w.rowOf(byEnter ? "a.bpx" : "b.bpx");
        const QModelIndex index = w.grid().model()->index(row, 0);
        if (byEnter) {
            w.grid().SelectRow(row);
            w.grid().setFocus();
            QTest::keyClick(&w.grid(), Qt::Key_Return);
        } else {
            const QPoint at = w.grid().visualRect(index).center();
            QTest::mouseClick(w.grid().viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(w.grid().viewport(), Qt::LeftButton, {}, at);
        }
        QApplication::processEvents();
        EXPECT_FALSE(w.form().ThumbnailView->ThumbnailsItem->isChecked());
        EXPECT_FALSE(w.grid().isVisible());
        EXPECT_EQ(w.list().ItemIndex(), row);
        EXPECT_EQ(w.form().PageControl1->ActivePage(), w.form().Tab_BPX);
        EXPECT_TRUE(w.form().Image1->isVisible());
        EXPECT_EQ(w.form().Image1->size(), byEnter ? QSize(3, 2) : QSize(7, 5));
    }
    EXPECT_TRUE(w.started.dialogs.errors.empty());
}

// Selecting a thumbnail selects its file in the list and shows its size
// from the header alone: its pixels are read when the save button asks for
// them, in the palette in effect then, or when the grid goes.
struct SelectionCase {
    const char* name;
    std::vector<std::string> selected; // in turn; the last BPX image one counts
    bool otherPalette;                 // chosen after the selection
};

class ThumbnailSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(ThumbnailSelection, ShowsTheHeadersSizeAndSavesThePicture) {
    const SelectionCase& c = GetParam();
    ThumbnailWindow w({{"a.bpx", makePatternBpx(3, 2)},
                       {"b.bpx", makePatternBpx(7, 5)},
                       {"c.bpx", makePatternBpx(4, 9)},
                       {"bad.bpx", Bytes{7, 0, 5, 0, 1, 2}}});
    w.thumbnailsOn();
    for (const std::string& name : c.selected)
        w.grid().SelectRow(w.rowOf(name));
    EXPECT_EQ(w.list().ItemIndex(), w.rowOf(c.selected.back()));
    EXPECT_EQ(w.form().StaticText1->text(), "7");
    EXPECT_EQ(w.form().StaticText2->text(), "5");
    EXPECT_TRUE(w.form().Image1->Bitmap().Empty()) << "the pixels were read on selection";
    if (c.otherPalette)
        w.choosePalette("other.pal");

    w.started.dialogs.saveAnswer = true;
    w.started.dialogs.savedName = w.started.path("saved.bmp");
    w.form().Button1->click();
    EXPECT_TRUE(w.started.dialogs.errors.empty());
    EXPECT_EQ(readFile(w.started.path("saved.bmp")),
              expectedBmp(7, 5, patternPixels(7, 5), c.otherPalette ? otherColours : defaultColours,
                          256));

    w.form().ThumbnailView->ThumbnailsItem->setChecked(false);
    EXPECT_EQ(w.form().Image1->Bitmap().Width(), 7);
    EXPECT_EQ(w.form().Image1->Bitmap().Height(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, ThumbnailSelection,
    ::testing::Values(SelectionCase{"one", {"b.bpx"}, false},
                      SelectionCase{"stepped", {"a.bpx", "c.bpx", "b.bpx"}, false},
                      SelectionCase{"then_no_picture", {"b.bpx", "bad.bpx"}, false},
                      SelectionCase{"then_a_palette", {"b.bpx"}, true}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST(Thumbnails, AnotherFolderFillsTheGridAnew) {
    ThumbnailWindow w({{"a.bpx", makePatternBpx(3, 2)},
                       {"sub/x.bpx", makePatternBpx(4, 4)},
                       {"sub/y.bpx", makePatternBpx(2, 9)}});
    w.thumbnailsOn();
    ASSERT_EQ(w.grid().model()->rowCount(), 1);
    w.list().SetDirectory(w.started.path("sub"));
    QApplication::processEvents();
    ASSERT_EQ(w.grid().model()->rowCount(), 2);
    EXPECT_EQ(w.grid().model()->index(1, 0).data().toString(), "y.bpx");
    ASSERT_TRUE(w.made(1));
    EXPECT_EQ(w.grid().ThumbnailOf(1).size(), QSize(2, 9));
}

// Scrolled to the end a page at a time, faster than any thumbnail comes:
// each page is painted, and so asks for its rows, while the workers are still
// busy with the first page's. The thumbnails then on screen come, the rows
// scrolled past are not made on the way (all would be, were requests taken in
// the order asked), and one of those comes once it is seen again.
TEST(Thumbnails, AFastScrollMakesTheRowsOnScreenNotThoseScrolledPast) {
    constexpr int Count = 600;
    Files files;
    for (int i = 0; i < Count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d.bpx", i);
        files.emplace_back(name, makePatternBpx(3, 2));
    }
    ThumbnailWindow w(files);
    w.form().resize(1200, 900);
    w.thumbnailsOn();
    QScrollBar* bar = w.grid().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        w.grid().viewport()->repaint();
    }
    const std::vector<int> shown = w.shownRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Count - 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(shown.begin(), shown.end(),
                               [&](int row) { return w.grid().IsMade(row); });
        },
        10000));
    EXPECT_LT(w.grid().ThumbnailsMade(), Count / 4);
    const int passed = Count / 2;
    EXPECT_FALSE(w.grid().IsMade(passed));
    EXPECT_TRUE(w.made(passed));
    EXPECT_EQ(w.grid().ThumbnailOf(passed).size(), QSize(3, 2));
}

} // namespace thumbnail_test
