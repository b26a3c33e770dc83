// TZoom: the steps between 1/1024 and 16, which picture pixel each screen
// pixel shows, and the zoom that fits a picture in an area.

#include "Zoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zoom_test {

std::string nameOf(TZoom z) {
    return z.Reduction() > 1 ? "1/" + std::to_string(z.Reduction())
                             : std::to_string(z.Magnification());
}

TEST(Zoom, StepsThroughEveryWholeFactorAndStopsAtTheEnds) {
    std::vector<std::string> up;
    TZoom z = TZoom::Reduce(1024);
    for (int i = 0; i < 38; ++i, z = z.In())
        up.push_back(nameOf(z));
    std::vector<std::string> expected;
    for (int d = 1024; d > 16; d /= 2)
        expected.push_back("1/" + std::to_string(d));
    for (int d = 16; d >= 2; --d)
        expected.push_back("1/" + std::to_string(d));
    for (int n = 1; n <= 16; ++n)
        expected.push_back(std::to_string(n));
    expected.push_back("16"); // In() at 16 stays
    EXPECT_EQ(up, expected);
    EXPECT_EQ(TZoom::Reduce(1024).Out(), TZoom::Reduce(1024));
    EXPECT_EQ(TZoom::Reduce(16).Out(), TZoom::Reduce(32));
    EXPECT_EQ(TZoom::Reduce(32).In(), TZoom::Reduce(16));
    EXPECT_EQ(TZoom().Out(), TZoom::Reduce(2));
    EXPECT_EQ(TZoom::Reduce(2).In(), TZoom());
    EXPECT_EQ(TZoom::Magnify(5).Out(), TZoom::Magnify(4));
}

TEST(Zoom, ScreenPixelsShowOnePicturePixelEach) {
    struct {
        TZoom zoom;
        std::int64_t pictureLength, screenLength;
        std::vector<std::int64_t> shown; // picture pixel of screen pixels 0, 1, 2, …
    } cases[] = {
        {TZoom(), 5, 5, {0, 1, 2, 3, 4}},
        {TZoom::Magnify(3), 2, 6, {0, 0, 0, 1, 1, 1}},
        {TZoom::Reduce(2), 5, 3, {0, 2, 4}},
        {TZoom::Reduce(4), 9, 3, {0, 4, 8}},
        {TZoom::Reduce(4), 8, 2, {0, 4}},
        {TZoom::Reduce(16), 65535, 4096, {0, 16, 32}},
        {TZoom::Magnify(16), 65535, 1048560, {0, 0}},
        {TZoom::Reduce(64), 130, 3, {0, 64, 128}},
        {TZoom::Reduce(1024), 65535, 64, {0, 1024, 2048}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.zoom));
        EXPECT_EQ(c.zoom.ScreenLength(c.pictureLength), c.screenLength);
        for (std::size_t x = 0; x < c.shown.size(); ++x)
            EXPECT_EQ(c.zoom.PicturePixel(std::int64_t(x)), c.shown[x]) << "screen pixel " << x;
        // The last screen pixel shows a pixel of the picture.
        EXPECT_LT(c.zoom.PicturePixel(c.screenLength - 1), c.pictureLength);
    }
}

// A point under the mouse names one picture pixel; after any change of zoom
// the screen pixel of the anchor shows that pixel again, or, reduced, the
// nearest shown one at or before it.
TEST(Zoom, AnAnchorKeepsThePicturePixel) {
    std::vector<TZoom> zooms;
    for (TZoom z = TZoom::Reduce(1024); zooms.empty() || !(zooms.back() == z); z = z.In())
        zooms.push_back(z);
    for (TZoom from : zooms)
        for (TZoom to : zooms)
            for (std::int64_t screen : {0, 1, 7, 63, 100, 1001}) {
                std::int64_t pixel = from.PicturePixel(screen);
                std::int64_t after = to.PicturePixel(to.AnchorScreenPixel(from.Anchor(screen)));
                EXPECT_EQ(after, pixel - pixel % to.Reduction())
                    << nameOf(from) << " to " << nameOf(to) << ", screen pixel " << screen;
            }
}

// Between 16 and 1024 only the powers of two are steps; a reduction asked
// for between them shows the picture no larger than asked.
TEST(Zoom, ReductionsPast16AreThePowersOfTwoUpTo1024) {
    struct {
        int asked, given;
    } cases[] = {{16, 16}, {17, 32}, {32, 32}, {33, 64}, {1000, 1024}, {1024, 1024}, {5000, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(TZoom::Reduce(c.asked).Reduction(), c.given) << "asked 1/" << c.asked;
}

// The zoom that fits is the largest step at which both sides fit.
TEST(Zoom, FittingIsTheLargestStepAtWhichTheWholePictureFits) {
    struct {
        const char* what;
        std::int64_t width, height, areaWidth, areaHeight;
        const char* zoom;
    } cases[] = {
        {"tiny", 9, 7, 1000, 800, "16"},
        {"as large as the area", 1000, 800, 1000, 800, "1"},
        {"one pixel too wide", 1001, 10, 1000, 800, "1/2"},
        {"wide", 4000, 30, 1000, 800, "1/4"},
        {"tall", 30, 3300, 1000, 800, "1/5"},
        {"magnified a little", 300, 200, 1000, 800, "3"},
        {"one pixel wide", 1, 5000, 1000, 800, "1/7"},
        {"65535 square in 1920 x 1080", 65535, 65535, 1920, 1080, "1/64"},
        {"65535 wide in 100", 65535, 1, 100, 100, "1/1024"},
        {"65535 square in 100", 65535, 65535, 100, 100, "1/1024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TZoom fit = TZoom::Fitting(c.width, c.height, c.areaWidth, c.areaHeight);
        EXPECT_EQ(nameOf(fit), c.zoom);
        // Fits, and the next step up does not.
        EXPECT_LE(fit.ScreenLength(c.width), c.areaWidth);
        EXPECT_LE(fit.ScreenLength(c.height), c.areaHeight);
        if (!(fit.In() == fit)) {
            EXPECT_TRUE(fit.In().ScreenLength(c.width) > c.areaWidth ||
                        fit.In().ScreenLength(c.height) > c.areaHeight);
        }
    }
    // Where nothing fits, the smallest step.
    EXPECT_EQ(nameOf(TZoom::Fitting(65535, 65535, 10, 10)), "1/1024");
    EXPECT_EQ(nameOf(TZoom::Fitting(5, 5, 0, 0)), "1/1024");
}

} // namespace zoom_test
