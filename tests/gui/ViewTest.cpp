// Looking at the picture: zoom by Ctrl + wheel and Ctrl + keys, the pixel kept
// under the mouse, and the tooltip that names each pixel. Driven through the
// real window.

#include "BpxFixtures.h"
#include "FileListBox.h"
#include "Image.h"
#include "StartedWindow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace view_test {

const Colours colours = makeColours(1);

// The window on a folder with the default palette and two pattern pictures,
// a large one (larger than the view at every zoom used here) and a small one.
class View : public ::testing::Test {
protected:
    static constexpr int BigWidth = 4000, BigHeight = 3200;

    View() : started({"Pal/", "Pal/003W.PAL", "big.bpx", "small.bpx"}) {
        started.dir.write("Pal/003W.PAL", makePal(colours));
        started.dir.write("big.bpx", makePatternBpx(BigWidth, BigHeight));
        started.dir.write("small.bpx", makePatternBpx(9, 7));
        started.show();
    }

    TForm1& form() { return *started.form; }
    TImage& image() { return *form().Image1; }
    TScrollBox& box() { return *form().ScrollBox1; }
    QWidget& viewport() { return *box().viewport(); }

    void open(const std::string& name) {
        TFileListBox& list = *form().FileListBox1;
        const auto& names = list.FileNames();
        list.SetItemIndex(int(std::find(names.begin(), names.end(), name) - names.begin()));
        form().FileListBox1DblClick(&list);
        QApplication::processEvents();
    }
    void scrollTo(int x, int y) {
        box().horizontalScrollBar()->setValue(x);
        box().verticalScrollBar()->setValue(y);
    }
    // One notch of the wheel at a point of the view, with Ctrl held or not.
    void wheel(QPoint at, int notches, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QWheelEvent event(at, viewport().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&viewport(), &event);
    }
    // The picture pixel shown at a point of the view.
    QPoint pixelUnder(QPoint at) {
        std::optional<QPoint> pixel = image().PixelAt(at - image().pos());
        EXPECT_TRUE(pixel.has_value()) << "no picture pixel under the point";
        return pixel.value_or(QPoint(-1, -1));
    }
    std::string zoomName() {
        TZoom z = image().Zoom();
        return z.Reduction() > 1 ? "1/" + std::to_string(z.Reduction())
                                 : std::to_string(z.Magnification());
    }
    // The colour on screen at a point of the view, and the colour of the
    // picture's pixel by the pattern and the palette.
    QColor shownAt(QPoint at) { return viewport().grab().toImage().pixelColor(at); }
    static std::uint8_t indexOf(QPoint pixel) {
        return std::uint8_t(pixel.x() * 7 + pixel.y() * 13);
    }
    static QColor colourOf(QPoint pixel) {
        const Rgb& c = colours[indexOf(pixel)];
        return QColor(c.red, c.green, c.blue);
    }

    StartedWindow started;
};

// The pixel under the mouse stays there; reduced, the nearest shown pixel at
// or before it takes its place (1/d shows every d-th pixel).
TEST_F(View, CtrlWheelZoomsStepByStepKeepingThePixelUnderTheMouse) {
    open("big.bpx");
    scrollTo(1000, 800);
    const QPoint mouse(100, 90);
    struct Step {
        int notches;
        const char* zoom;
    } steps[] = {{1, "2"}, {2, "4"}, {-4, "1/2"}, {-2, "1/4"}, {5, "3"}, {-2, "1"}};
    for (const Step& step : steps) {
        for (int notch = 0; notch < std::abs(step.notches); ++notch) {
            QPoint before = pixelUnder(mouse);
            wheel(mouse, step.notches > 0 ? 1 : -1);
            const int d = image().Zoom().Reduction();
            QPoint after = pixelUnder(mouse);
            EXPECT_EQ(after, QPoint(before.x() - before.x() % d, before.y() - before.y() % d))
                << "at " << zoomName();
            EXPECT_EQ(shownAt(mouse), colourOf(after)) << "at " << zoomName();
        }
        ASSERT_EQ(zoomName(), step.zoom);
        const int n = image().Zoom().Magnification(), d = image().Zoom().Reduction();
        EXPECT_EQ(image().size(), QSize(BigWidth * n / d + (BigWidth % d != 0),
                                        BigHeight * n / d + (BigHeight % d != 0)));
    }
}

TEST_F(View, TheWheelWithoutCtrlScrollsAndDoesNotZoom) {
    open("big.bpx");
    scrollTo(0, 800);
    wheel(QPoint(50, 50), -1, Qt::NoModifier);
    EXPECT_EQ(zoomName(), "1");
    EXPECT_GT(box().verticalScrollBar()->value(), 800);
}

TEST_F(View, CtrlKeysZoomAroundTheMiddleOfTheViewAndCtrl0GoesBackTo1To1) {
    open("big.bpx");
    scrollTo(1500, 1200);
    const QPoint middle = viewport().rect().center();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* zoom;
    } steps[] = {
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "2"},
        {Qt::Key_Equal, Qt::ControlModifier, "3"},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "4"},
        {Qt::Key_0, Qt::ControlModifier, "1"},
        {Qt::Key_Minus, Qt::ControlModifier, "1/2"},
        {Qt::Key_Minus, Qt::ControlModifier, "1/3"},
        {Qt::Key_0, Qt::ControlModifier, "1"},
    };
    for (const Step& step : steps) {
        QPoint before = pixelUnder(middle);
        QTest::keyClick(&box(), step.key, step.modifiers);
        ASSERT_EQ(zoomName(), step.zoom);
        const int d = image().Zoom().Reduction();
        EXPECT_EQ(pixelUnder(middle),
                  QPoint(before.x() - before.x() % d, before.y() - before.y() % d))
            << "at " << step.zoom;
    }
    QTest::keyClick(&box(), Qt::Key_Minus); // without Ctrl: no zoom
    EXPECT_EQ(zoomName(), "1");
}

TEST_F(View, AClickOnThePictureGivesTheKeysToThePictureArea) {
    open("small.bpx");
    form().activateWindow();
    form().FileListBox1->setFocus();
    QTest::mouseClick(&image(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(box().hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(zoomName(), "2");
}

TEST_F(View, ZoomStopsAt16And1To1024) {
    open("small.bpx");
    wheel(QPoint(1, 1), 40);
    EXPECT_EQ(zoomName(), "16");
    EXPECT_EQ(image().size(), QSize(9 * 16, 7 * 16));
    wheel(QPoint(1, 1), -15 - 15);
    EXPECT_EQ(zoomName(), "1/16");
    wheel(QPoint(1, 1), -1);
    EXPECT_EQ(zoomName(), "1/32");
    wheel(QPoint(1, 1), -60);
    EXPECT_EQ(zoomName(), "1/1024");
    EXPECT_EQ(image().size(), QSize(1, 1));
    EXPECT_EQ(shownAt(QPoint(0, 0)), colourOf(QPoint(0, 0)));
}

TEST_F(View, EveryNewlyOpenedPictureStartsAt1To1) {
    open("small.bpx");
    wheel(QPoint(2, 2), 5);
    ASSERT_EQ(zoomName(), "6");
    open("big.bpx");
    EXPECT_EQ(zoomName(), "1");
    EXPECT_EQ(image().size(), QSize(BigWidth, BigHeight));
    wheel(QPoint(2, 2), -3);
    open("big.bpx"); // the same file again is a new picture too
    EXPECT_EQ(zoomName(), "1");
    for (QPoint p : {QPoint(0, 0), QPoint(5, 3), QPoint(200, 100)})
        EXPECT_EQ(shownAt(p), colourOf(p));
}

TEST_F(View, MagnifiedEachPixelIsASquareOfOneColour) {
    open("small.bpx");
    wheel(QPoint(0, 0), 4);
    ASSERT_EQ(zoomName(), "5");
    QImage shown = viewport().grab().toImage();
    for (int y = 0; y < 7 * 5; ++y)
        for (int x = 0; x < 9 * 5; ++x)
            ASSERT_EQ(shown.pixelColor(x, y), colourOf(QPoint(x / 5, y / 5))) << x << "," << y;
}

// Reduced by 16 and more the picture paints from a copy of its picked
// pixels; every screen pixel still shows the pixel that the zoom picks, also
// after another picture replaced the one the copy was made from.
TEST_F(View, ReducedEachScreenPixelShowsThePickedPixel) {
    for (const char* name : {"big.bpx", "small.bpx", "big.bpx"}) {
        open(name);
        for (int d : {15, 16, 32, 64}) {
            box().ZoomAt(TZoom::Reduce(d), QPoint(0, 0));
            QApplication::processEvents();
            SCOPED_TRACE(std::string(name) + " at 1/" + std::to_string(d));
            QImage shown = viewport().grab().toImage();
            for (int y = 0; y < image().height(); ++y)
                for (int x = 0; x < image().width(); ++x)
                    ASSERT_EQ(shown.pixelColor(x, y), colourOf(QPoint(x * d, y * d)))
                        << x << "," << y;
        }
    }
}

// The tooltip at a point of the picture control, as hovering shows it.
QString tipAt(TImage& image, QPoint at) {
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, at, image.mapToGlobal(at));
    QApplication::sendEvent(&image, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(View, TheTooltipNamesThePixelItsIndexAndItsColour) {
    open("big.bpx");
    struct Case {
        int notches; // Ctrl + wheel from 1:1
        QPoint at;   // on the picture control
        QPoint pixel;
    } cases[] = {
        {0, {0, 0}, {0, 0}},       {0, {12, 40}, {12, 40}},        {0, {3999, 3199}, {3999, 3199}},
        {3, {13, 9}, {3, 2}},      {3, {15999, 8}, {3999, 2}},     {-1, {3, 5}, {6, 10}},
        {-7, {10, 20}, {80, 160}}, {-7, {499, 399}, {3992, 3192}},
    };
    for (const Case& c : cases) {
        box().ZoomToOriginal(); // back to 1:1, then to the zoom
        wheel(QPoint(0, 0), c.notches);
        const std::uint8_t index = indexOf(c.pixel);
        const Rgb& colour = colours[index];
        char expected[64];
        std::snprintf(expected, sizeof expected, "x %d, y %d: index %d, #%02X%02X%02X", c.pixel.x(),
                      c.pixel.y(), index, colour.red, colour.green, colour.blue);
        EXPECT_EQ(tipAt(image(), c.at).toStdString(), expected) << "at zoom " << zoomName();
    }
}

TEST_F(View, TheTooltipFollowsARecolouring) {
    open("small.bpx");
    Colours other = makeColours(5);
    BmpColourTable table{};
    for (std::size_t i = 0; i < 256; ++i)
        table[i] = {other[i].blue, other[i].green, other[i].red, 0};
    image().SetColourTable(table);
    const Rgb& c = other[indexOf(QPoint(2, 1))];
    char expected[64];
    std::snprintf(expected, sizeof expected, "x 2, y 1: index %d, #%02X%02X%02X",
                  indexOf(QPoint(2, 1)), c.red, c.green, c.blue);
    EXPECT_EQ(tipAt(image(), QPoint(2, 1)).toStdString(), expected);
}

} // namespace view_test
