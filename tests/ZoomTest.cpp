// TZoom: the steps between 1/16 and 16, and which picture pixel each screen
// pixel shows.

#include "Zoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string nameOf(TZoom z) {
    return z.Reduction() > 1 ? "1/" + std::to_string(z.Reduction())
                             : std::to_string(z.Magnification());
}

TEST(Zoom, StepsThroughEveryWholeFactorAndStopsAtTheEnds) {
    std::vector<std::string> up;
    TZoom z = TZoom::Reduce(16);
    for (int i = 0; i < 32; ++i, z = z.In())
        up.push_back(nameOf(z));
    std::vector<std::string> expected;
    for (int d = 16; d >= 2; --d)
        expected.push_back("1/" + std::to_string(d));
    for (int n = 1; n <= 16; ++n)
        expected.push_back(std::to_string(n));
    expected.push_back("16"); // In() at 16 stays
    EXPECT_EQ(up, expected);
    EXPECT_EQ(TZoom::Reduce(16).Out(), TZoom::Reduce(16));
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
    for (TZoom z = TZoom::Reduce(16); zooms.empty() || !(zooms.back() == z); z = z.In())
        zooms.push_back(z);
    for (TZoom from : zooms)
        for (TZoom to : zooms)
            for (std::int64_t screen : {0, 1, 7, 100, 1001}) {
                std::int64_t pixel = from.PicturePixel(screen);
                std::int64_t after = to.PicturePixel(to.AnchorScreenPixel(from.Anchor(screen)));
                EXPECT_EQ(after, pixel - pixel % to.Reduction())
                    << nameOf(from) << " to " << nameOf(to) << ", screen pixel " << screen;
            }
}

} // namespace
