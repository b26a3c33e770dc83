// The "Вид" menu and the keyboard of the window: zoom items, fit to window,
// the pixel grid, stepping through the images with the keys, the tooltip
// after a zoom under a mouse at rest, and the About box. Driven through the
// real window.

#include "BpxFixtures.h"
#include "FileListBox.h"
#include "Image.h"
#include "PageControl.h"
#include "StartedWindow.h"
#include "WhenModal.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <gtest/gtest.h>

namespace view_menu_test {

// The default palette that the sandbox writes (makeColours of its first
// file's seed).
const Colours colours = makeColours(1);

using Files = std::vector<std::pair<std::string, Bytes>>;

std::vector<std::string> sandBoxPaths(const Files& files) {
    std::vector<std::string> paths{"Pal/", "Pal/003W.PAL"};
    for (const auto& file : files)
        paths.push_back(file.first);
    return paths;
}

std::string nameOf(TZoom z) {
    return z.Reduction() > 1 ? "1/" + std::to_string(z.Reduction())
                             : std::to_string(z.Magnification());
}

// The window, shown and active, on a folder with the default palette and
// these images; given another palette, it is chosen in the palette list.
class ViewWindow {
public:
    explicit ViewWindow(const Files& files, const Colours* palette = nullptr)
        : started(sandBoxPaths(files)) {
        for (const auto& [name, bytes] : files)
            started.dir.write(name, bytes);
        if (palette)
            started.dir.write("Pal/other.pal", makePal(*palette));
        started.show();
        form().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
        if (palette) {
            form().FileListBox2->ApplyFilePath(started.path("Pal/other.pal"));
            form().FileListBox2Click(form().FileListBox2);
        }
    }

    TForm1& form() { return *started.form; }
    TImage& image() { return *form().Image1; }
    TScrollBox& box() { return *form().ScrollBox1; }
    TFileListBox& list() { return *form().FileListBox1; }

    int rowOf(const std::string& name) {
        const auto& names = list().FileNames();
        return int(std::find(names.begin(), names.end(), name) - names.begin());
    }
    // Selects the entry in the list with the keyboard's focus on it and
    // presses Enter there.
    void openWithEnter(const std::string& name) {
        list().setFocus();
        list().SetItemIndex(rowOf(name));
        key(Qt::Key_Return);
    }
    // A key as the user presses it, to whatever has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    }
    std::string zoom() { return nameOf(image().Zoom()); }
    std::string selected() {
        const int row = list().ItemIndex();
        return row < 0 ? std::string() : list().FileNames()[std::size_t(row)];
    }
    bool pictureShown() {
        return form().PageControl1->ActivePage() == form().Tab_BPX && image().isVisible();
    }

    StartedWindow started;
};

QColor colourOf(std::uint8_t index, const Colours& palette = colours) {
    return QColor(palette[index].red, palette[index].green, palette[index].blue);
}

// The pattern picture's index at a pixel (see makePatternBpx).
std::uint8_t patternIndex(int x, int y) {
    return std::uint8_t(x * 7 + y * 13);
}

TEST(ViewMenu, StandsBetweenFileAndAboutWithItsItemsAndKeys) {
    ViewWindow w({});
    QList<QAction*> bar = w.form().MainMenu1->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0], w.form().N1->menuAction());
    EXPECT_EQ(bar[1], w.form().View->ViewMenu->menuAction());
    EXPECT_EQ(bar[1]->text(), "Вид");
    EXPECT_EQ(bar[2], w.form().N3);
    struct Item {
        QAction* action;
        const char* text;
        const char* keys;
    } items[] = {
        {w.form().View->ZoomInItem, "Увеличить", "Ctrl++"},
        {w.form().View->ZoomOutItem, "Уменьшить", "Ctrl+-"},
        {w.form().View->OriginalSizeItem, "Исходный размер", "Ctrl+0"},
        {w.form().View->FitToWindowItem, "По размеру окна", "F"},
        {w.form().View->PixelGridItem, "Сетка пикселей", ""},
    };
    for (const Item& item : items) {
        EXPECT_TRUE(w.form().View->ViewMenu->actions().contains(item.action)) << item.text;
        EXPECT_EQ(item.action->text(), item.text);
        EXPECT_EQ(item.action->shortcut().toString(QKeySequence::PortableText), item.keys);
    }
    EXPECT_TRUE(w.form().View->PixelGridItem->isCheckable());
    EXPECT_FALSE(w.form().View->PixelGridItem->isChecked());
}

TEST(ViewMenu, ZoomItemsStepAboutTheMiddleAndOriginalSizeGoesBackTo1To1) {
    ViewWindow w({{"big.bpx", makePatternBpx(3000, 2000)}});
    w.openWithEnter("big.bpx");
    ASSERT_TRUE(w.pictureShown());
    struct Step {
        QAction* item;
        const char* zoom;
    } steps[] = {{w.form().View->ZoomInItem, "2"},
                 {w.form().View->ZoomInItem, "3"},
                 {w.form().View->OriginalSizeItem, "1"},
                 {w.form().View->ZoomOutItem, "1/2"},
                 {w.form().View->OriginalSizeItem, "1"}};
    for (const Step& step : steps) {
        step.item->trigger();
        EXPECT_EQ(w.zoom(), step.zoom);
    }
}

// After Enter in the list the picture area has the focus: the zoom keys
// and F work there without a click.
TEST(ViewMenu, AfterAnOpenTheKeysZoomAndFitWithoutAClick) {
    ViewWindow w({{"big.bpx", makePatternBpx(3000, 2000)}});
    w.openWithEnter("big.bpx");
    ASSERT_TRUE(w.pictureShown());
    EXPECT_TRUE(w.box().isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == &w.box());
    w.key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(w.zoom(), "2");
    w.key(Qt::Key_Minus, Qt::ControlModifier);
    w.key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w.zoom(), "1/2");
    w.key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w.zoom(), "1");
    w.key(Qt::Key_F);
    EXPECT_NE(w.zoom(), "1");
    EXPECT_EQ(w.box().horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(w.box().verticalScrollBar()->maximum(), 0);
}

// F in the image list is an ordinary letter there.
TEST(ViewMenu, FOutsideThePictureAreaDoesNotFit) {
    ViewWindow w({{"big.bpx", makePatternBpx(3000, 2000)}});
    w.openWithEnter("big.bpx");
    w.list().setFocus();
    w.key(Qt::Key_F);
    EXPECT_EQ(w.zoom(), "1");
}

struct FitCase {
    const char* name;
    std::uint16_t width, height;
};

class FitToWindow : public ::testing::TestWithParam<FitCase> {};

// The whole picture inside the area, without scroll bars, at the largest
// zoom that allows it: one step up would not fit. What shows at the corners
// are the corner pixels that the picking reaches.
TEST_P(FitToWindow, ShowsTheWholePictureAtTheLargestZoomThatFits) {
    const FitCase& c = GetParam();
    ViewWindow w({{"p.bpx", makePatternBpx(c.width, c.height)}});
    w.openWithEnter("p.bpx");
    ASSERT_TRUE(w.pictureShown());
    w.form().View->FitToWindowItem->trigger();
    QApplication::processEvents();
    const QSize area = w.box().maximumViewportSize();
    const TZoom fit = w.image().Zoom();
    SCOPED_TRACE("area " + std::to_string(area.width()) + " x " + std::to_string(area.height()) +
                 ", zoom " + nameOf(fit));
    EXPECT_LE(w.image().width(), area.width());
    EXPECT_LE(w.image().height(), area.height());
    EXPECT_EQ(w.image().size(),
              QSize(int(fit.ScreenLength(c.width)), int(fit.ScreenLength(c.height))));
    const TZoom larger = fit.In();
    if (larger == fit) {
        EXPECT_EQ(fit, TZoom::Magnify(TZoom::MaxFactor));
    } else {
        EXPECT_TRUE(larger.ScreenLength(c.width) > area.width() ||
                    larger.ScreenLength(c.height) > area.height());
    }
    EXPECT_EQ(w.box().horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(w.box().verticalScrollBar()->maximum(), 0);
    QImage shown = w.box().viewport()->grab().toImage();
    const QPoint last(w.image().width() - 1, w.image().height() - 1);
    const int lastX = int(fit.PicturePixel(last.x())), lastY = int(fit.PicturePixel(last.y()));
    EXPECT_LT(lastX, c.width);
    EXPECT_LT(lastY, c.height);
    EXPECT_EQ(shown.pixelColor(w.image().pos()), colourOf(patternIndex(0, 0)));
    EXPECT_EQ(shown.pixelColor(w.image().pos() + last), colourOf(patternIndex(lastX, lastY)));
    w.key(Qt::Key_0, Qt::ControlModifier); // and back
    EXPECT_EQ(w.image().size(), QSize(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(Pictures, FitToWindow,
                         ::testing::Values(FitCase{"wide", 4000, 30}, FitCase{"tall", 20, 3000},
                                           FitCase{"tiny", 3, 2}, FitCase{"square", 700, 700},
                                           FitCase{"widest", 65535, 3},
                                           FitCase{"one_by_n", 1, 9000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Four files: a, c and d are pictures of different sizes, b is not a BPX
// image. The keys act in the picture area; the list follows every step.
TEST(PictureKeys, EnterOpensAndPageKeysHomeAndEndStepThroughTheList) {
    ViewWindow w({{"a.bpx", makePatternBpx(3, 2)},
                  {"b.bpx", Bytes{1, 2, 3}},
                  {"c.bpx", makePatternBpx(5, 4)},
                  {"d.bpx", makePatternBpx(6, 1)}});
    const QSize sizes[] = {{3, 2}, {}, {5, 4}, {6, 1}};
    w.openWithEnter("a.bpx");
    ASSERT_TRUE(w.pictureShown());
    EXPECT_EQ(w.image().size(), sizes[0]);
    struct Step {
        Qt::Key key;
        const char* file;
    } steps[] = {
        {Qt::Key_PageDown, "b.bpx"}, {Qt::Key_PageDown, "c.bpx"}, {Qt::Key_End, "d.bpx"},
        {Qt::Key_PageDown, "d.bpx"}, {Qt::Key_Home, "a.bpx"},     {Qt::Key_PageUp, "a.bpx"},
        {Qt::Key_End, "d.bpx"},      {Qt::Key_PageUp, "c.bpx"},   {Qt::Key_PageUp, "b.bpx"},
        {Qt::Key_PageUp, "a.bpx"},
    };
    for (const Step& step : steps) {
        w.key(step.key);
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString() + " to " + step.file);
        ASSERT_EQ(w.selected(), step.file);
        const int row = w.rowOf(step.file);
        EXPECT_EQ(w.pictureShown(), row != 1);
        if (row != 1) {
            EXPECT_EQ(w.image().size(), sizes[row]);
        }
    }
    EXPECT_TRUE(w.started.dialogs.errors.empty());
}

TEST(PictureKeys, AStepOpensAtOneToOneAndAtTheEndLeavesTheZoomAlone) {
    ViewWindow w({{"a.bpx", makePatternBpx(30, 20)}, {"b.bpx", makePatternBpx(40, 10)}});
    w.openWithEnter("a.bpx");
    w.key(Qt::Key_Plus, Qt::ControlModifier);
    w.key(Qt::Key_PageDown);
    EXPECT_EQ(w.selected(), "b.bpx");
    EXPECT_EQ(w.zoom(), "1");
    w.key(Qt::Key_Plus, Qt::ControlModifier);
    w.key(Qt::Key_PageDown); // the last already: nothing opens
    EXPECT_EQ(w.zoom(), "2");
}

// Enter follows the list's keyboard; with nothing selected it does what a
// double-click does then: the error of a file that cannot be opened.
TEST(PictureKeys, EnterInTheListOpensWhatTheArrowKeysSelected) {
    ViewWindow w({{"a.bpx", makePatternBpx(3, 2)}, {"b.bpx", makePatternBpx(5, 4)}});
    w.openWithEnter("a.bpx");
    w.list().setFocus();
    w.key(Qt::Key_Down);
    ASSERT_EQ(w.selected(), "b.bpx");
    EXPECT_EQ(w.image().size(), QSize(3, 2)); // moving alone opens nothing
    w.key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.image().size(), QSize(5, 4));

    w.list().setFocus();
    w.list().SetItemIndex(-1);
    w.key(Qt::Key_Return);
    ASSERT_EQ(w.started.dialogs.errors.size(), 1u);
    EXPECT_EQ(w.image().size(), QSize(5, 4));
}

// Before any open the page keys in the picture area open nothing.
TEST(PictureKeys, WithoutASelectionThePageKeysDoNothing) {
    ViewWindow w({{"a.bpx", makePatternBpx(3, 2)}});
    w.box().setFocus();
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home})
        w.key(key);
    EXPECT_EQ(w.selected(), "");
    EXPECT_FALSE(w.pictureShown());
}

// The tooltip as hovering shows it, with the mouse resting at `at` on the
// picture control.
QString hoverTip(TImage& image, QPoint at) {
    QToolTip::hideText();
    QCursor::setPos(image.mapToGlobal(at));
    QHelpEvent event(QEvent::ToolTip, at, image.mapToGlobal(at));
    QApplication::sendEvent(&image, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QString describedPixel(QPoint pixel) {
    const std::uint8_t index = patternIndex(pixel.x(), pixel.y());
    const Rgb& c = colours[index];
    return QString::asprintf("x %d, y %d: index %d, #%02X%02X%02X", pixel.x(), pixel.y(), index,
                             c.red, c.green, c.blue);
}

// The keys zoom about the middle of the view, so the picture moves under
// the mouse; the tip names the pixel under it now. Zoomed out so far that
// the mouse is off the picture, the tip goes.
TEST(PixelTip, AZoomUnderAMouseAtRestRenamesThePixel) {
    ViewWindow w({{"big.bpx", makePatternBpx(2000, 1500)}});
    w.openWithEnter("big.bpx");
    const QPoint mouseInView(30, 40);
    const QPoint onImage = mouseInView - w.image().pos();
    ASSERT_EQ(hoverTip(w.image(), onImage), describedPixel(onImage));
    for (QAction* item :
         {w.form().View->ZoomInItem, w.form().View->ZoomInItem, w.form().View->ZoomOutItem}) {
        item->trigger();
        std::optional<QPoint> under = w.image().PixelAt(w.image().mapFromGlobal(QCursor::pos()));
        ASSERT_TRUE(under.has_value());
        SCOPED_TRACE("at " + w.zoom());
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), describedPixel(*under));
    }
    w.form().View->ZoomInItem->trigger();
    EXPECT_NE(w.image().PixelAt(onImage), std::optional<QPoint>(onImage)); // it did move
    while (!(w.image().Zoom() == TZoom::Reduce(TZoom::MaxReduction)))
        w.form().View->ZoomOutItem->trigger();
    ASSERT_FALSE(w.image().PixelAt(w.image().mapFromGlobal(QCursor::pos())).has_value());
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

// A tooltip that another control shows is not ours to change.
TEST(PixelTip, AnotherControlsTipStays) {
    ViewWindow w({{"big.bpx", makePatternBpx(2000, 1500)}});
    w.openWithEnter("big.bpx");
    QToolTip::showText(w.list().mapToGlobal(QPoint(5, 5)), "a list's tip", &w.list());
    w.form().View->ZoomInItem->trigger();
    EXPECT_EQ(QToolTip::text(), "a list's tip");
    QToolTip::hideText();
}

struct GridCase {
    int magnification;
    bool asked;
    bool drawn;
};

class PixelGrid : public ::testing::TestWithParam<GridCase> {};

// On a grey ramp from black to white: the grid's lines lie on the first
// screen row and column of every picture pixel but the first ones, black
// over light pixels and white over dark ones; everything else shows the
// picture pixel for pixel.
TEST_P(PixelGrid, LinesBetweenPixelsFrom8TimesWhenAsked) {
    const GridCase& c = GetParam();
    const Colours grey = greyColours();
    const int width = 16, height = 16;
    Bytes pixels(std::size_t(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i); // every grey once
    ViewWindow w({{"ramp.bpx", makeBpx(width, height, pixels)}}, &grey);
    w.openWithEnter("ramp.bpx");
    if (c.asked)
        w.form().View->PixelGridItem->trigger();
    EXPECT_EQ(w.form().View->PixelGridItem->isChecked(), c.asked);
    w.box().ZoomAt(TZoom::Magnify(c.magnification), QPoint(0, 0));
    QApplication::processEvents();
    const int n = c.magnification;
    const QSize view = w.box().viewport()->size();
    QImage shown = w.box().viewport()->grab().toImage();
    int lines = 0;
    for (int y = 0; y < std::min(height * n, view.height()); ++y)
        for (int x = 0; x < std::min(width * n, view.width()); ++x) {
            const std::uint8_t index = pixels[std::size_t(y / n * width + x / n)];
            const bool onLine = c.drawn && ((x % n == 0 && x > 0) || (y % n == 0 && y > 0));
            const QColor expected = !onLine       ? colourOf(index, grey)
                                    : index < 128 ? QColor(Qt::white)
                                                  : QColor(Qt::black);
            ASSERT_EQ(shown.pixelColor(x, y), expected) << "at " << x << ", " << y;
            lines += onLine;
        }
    EXPECT_EQ(lines > 0, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Zooms, PixelGrid,
                         ::testing::Values(GridCase{8, true, true}, GridCase{16, true, true},
                                           GridCase{7, true, false}, GridCase{16, false, false}),
                         [](const auto& info) {
                             return std::to_string(info.param.magnification) +
                                    (info.param.asked ? "_asked" : "_not_asked");
                         });

TEST(PixelGrid, TurnedOffTheLinesGo) {
    ViewWindow w({{"p.bpx", makePatternBpx(20, 20)}});
    w.openWithEnter("p.bpx");
    w.form().View->PixelGridItem->trigger();
    w.box().ZoomAt(TZoom::Magnify(10), QPoint(0, 0));
    w.form().View->PixelGridItem->trigger();
    EXPECT_FALSE(w.image().PixelGrid());
    QImage shown = w.box().viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 5), colourOf(patternIndex(1, 0)));
}

TEST(AboutBox, NamesTheProgramItsVersionWhatItDoesAndTheKeys) {
    ViewWindow w({});
    bool found = false;
    QString text, title;
    whenModal<QMessageBox>(
        [&](QMessageBox* box) {
            text = box->text();
            title = box->windowTitle();
            box->accept();
        },
        found);
    w.form().N3->trigger();
    ASSERT_TRUE(found);
    EXPECT_TRUE(text.startsWith(QString("Ostrevan Converter ") + OSTREVAN_VERSION))
        << text.toStdString();
    for (const char* part :
         {"BPX", "Enter", "Page Down", "Home", "End", "Ctrl++", "Ctrl+-", "Ctrl+0", "F "})
        EXPECT_TRUE(text.contains(part)) << part;
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(w.form().isVisible());
    EXPECT_TRUE(w.started.dialogs.errors.empty());
}

} // namespace view_menu_test
