// The window remembers: its place and size, the palette dock, the thumbnails,
// the pixel grid and the zoom rule come back at the next start from
// $XDG_CONFIG_HOME/ostrevan/ostrevan.conf; the first start, and a start on a
// settings file that cannot be read, show the designed window.

#include "BpxFixtures.h"
#include "FileListBox.h"
#include "Image.h"
#include "StartedWindow.h"
#include "ThumbnailGrid.h"
#include "WindowActions.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace window_settings_test {

const QPoint designedPlace(100, 96);
// The size of the central widget alone, so it is compared with centralWidget()->size() and not
// with the window's own size.
const QSize designedClient(657, 363);

// Reads the variable anew at each call, so the path follows the environment the test runs in.
std::string settingsFile() {
    return qEnvironmentVariable("XDG_CONFIG_HOME").toStdString() + "/ostrevan/ostrevan.conf";
}

const std::vector<std::string> sandBox = {"Pal/", "Pal/003W.PAL", "a.bpx"};

// Leaves the window object alive: the first test then finds the settings file already there, which
// shows that the close writes it and not the destructor.
void closeThroughMenu(StartedWindow& started) {
    started.form->N2->trigger();
    QApplication::processEvents();
}

// Uses EXPECT and not ASSERT, so one run reports every difference from the design. The thumbnails
// and ScrollBox1 are checked as a pair: one is hidden while the other shows.
void expectDesignedWindow(const TForm1& form) {
    EXPECT_EQ(form.pos(), designedPlace);
    EXPECT_EQ(form.centralWidget()->size(), designedClient);
    EXPECT_FALSE(form.PaletteView->PaletteDock->isVisible());
    EXPECT_FALSE(form.ThumbnailView->ThumbnailsItem->isChecked());
    EXPECT_FALSE(form.ThumbnailView->Thumbnails->isVisible());
    EXPECT_TRUE(form.ScrollBox1->isVisible());
    EXPECT_FALSE(form.View->PixelGridItem->isChecked());
}

TEST(WindowSettings, TheFirstStartIsTheDesignedWindowAndTheCloseWritesTheSettings) {
    // A settings file left by an earlier run would make this no first start, so the test stops
    // here if there is one.
    ASSERT_FALSE(std::filesystem::exists(settingsFile()));
    StartedWindow started(sandBox);
    started.show();
    expectDesignedWindow(*started.form);
    EXPECT_FALSE(std::filesystem::exists(settingsFile())) << "written before the close";
    closeThroughMenu(started);
    EXPECT_TRUE(std::filesystem::exists(settingsFile()));
    EXPECT_TRUE(started.dialogs.errors.empty());
}

TEST(WindowSettings, PlaceSizeAndViewsComeBackButNotTheFolder) {
    // Differs from the designed window in place (40, 30 against 100, 96) and in size, so a window
    // that merely opened as designed cannot pass for a restored one.
    const QRect closedAt(40, 30, 700, 480);
    {
        StartedWindow started(sandBox);
        started.show();
        TForm1& form = *started.form;
        form.PaletteView->PaletteItem->trigger();
        form.ThumbnailView->ThumbnailsItem->setChecked(true);
        form.View->PixelGridItem->setChecked(true);
        form.setGeometry(closedAt);
        // Lets the pending move, resize and dock events be handled before the state is checked and
        // the window closed.
        QApplication::processEvents();
        ASSERT_TRUE(form.PaletteView->PaletteDock->isVisible());
        closeThroughMenu(started);
    }
    // The first window is destroyed by now, so only the settings file carries state over. This
    // sandbox holds b.bpx in place of a.bpx, which tells the two folders apart.
    StartedWindow again({"Pal/", "Pal/003W.PAL", "b.bpx"});
    again.show();
    TForm1& form = *again.form;
    EXPECT_EQ(form.geometry(), closedAt);
    EXPECT_TRUE(form.PaletteView->PaletteDock->isVisible());
    EXPECT_TRUE(form.PaletteView->PaletteItem->isChecked());
    EXPECT_EQ(form.dockWidgetArea(form.PaletteView->PaletteDock), Qt::RightDockWidgetArea);
    EXPECT_TRUE(form.ThumbnailView->ThumbnailsItem->isChecked());
    EXPECT_TRUE(form.ThumbnailView->Thumbnails->isVisible());
    EXPECT_FALSE(form.ScrollBox1->isVisible());
    // The one row is b.bpx: the Pal/ folder and the palette in it are not counted.
    EXPECT_EQ(form.ThumbnailView->Thumbnails->model()->rowCount(), 1);
    EXPECT_TRUE(form.View->PixelGridItem->isChecked());
    EXPECT_TRUE(form.Image1->PixelGrid());
    // The folder is the one thing that must not come back: the list has to show the second run's
    // own folder.
    EXPECT_EQ(form.FileListBox1->Directory(), again.folder());
    EXPECT_TRUE(again.dialogs.errors.empty());
}

// The zoom the picture was shown at when the window closed is the one the
// first picture of the next run is shown at; "fit" fits that picture anew.
struct ZoomCase {
    const char* name;
    // Pointers to members, because the cases are built before any window exists; each run applies
    // them to the menu of its own window.
    std::vector<QAction * TViewMenu::*> steps;
    // True when the next run must compute the fit again, false when it must show exactly the zoom
    // of the close.
    bool fitted;
};

class ZoomRule : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomRule, TheFirstPictureOfTheNextRunTakesIt) {
    const ZoomCase& c = GetParam();
    // Larger both ways than the designed central widget of 657 by 363, so that fitting it has to
    // shrink it.
    const Bytes picture = makePatternBpx(900, 700);
    TZoom closedWith;
    {
        StartedWindow started(sandBox);
        // Replaces the sandbox's a.bpx before the window is shown and the entry opened, so the
        // large picture is the one that loads.
        started.dir.write("a.bpx", picture);
        started.show();
        openEntry(*started.form->FileListBox1, "a.bpx");
        for (QAction* TViewMenu::*step : c.steps)
            (started.form->View->*step)->trigger();
        closedWith = started.form->Image1->Zoom();
        closeThroughMenu(started);
    }
    // If the steps had left the zoom at 1:1, a remembered zoom could not be told from the default,
    // and the rest would prove nothing.
    ASSERT_FALSE(closedWith == TZoom());
    StartedWindow again(sandBox);
    again.dir.write("a.bpx", picture);
    again.show();
    TForm1& form = *again.form;
    openEntry(*form.FileListBox1, "a.bpx");
    // Taken before FitToWindowItem is triggered below, since that sets the zoom again and would
    // hide what the opening chose.
    const TZoom shown = form.Image1->Zoom();
    if (c.fitted) {
        // A fit has no fixed value to compare with, so the expected one is made here: fitting by
        // hand must change nothing.
        form.View->FitToWindowItem->trigger();
        EXPECT_EQ(shown, form.Image1->Zoom()) << "not fitted to this window";
        EXPECT_FALSE(shown == TZoom());
    } else {
        EXPECT_EQ(shown, closedWith);
    }
    // Opening the same file a second time is enough to count as a later picture: the remembered
    // zoom serves once.
    openEntry(*form.FileListBox1, "a.bpx");
    EXPECT_EQ(form.Image1->Zoom(), TZoom()) << "later pictures open at 1:1";
}

// The name function puts each case's name into the test's name. In fit_then_in the zoom step ends
// the fitting, so its exact zoom is expected, as for plain zoom steps.
INSTANTIATE_TEST_SUITE_P(
    Zooms, ZoomRule,
    ::testing::Values(
        ZoomCase{"fit", {&TViewMenu::FitToWindowItem}, true},
        ZoomCase{"in", {&TViewMenu::ZoomInItem, &TViewMenu::ZoomInItem}, false},
        ZoomCase{"out", {&TViewMenu::ZoomOutItem}, false},
        ZoomCase{"fit_then_in", {&TViewMenu::FitToWindowItem, &TViewMenu::ZoomInItem}, false}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return info.param.name; });

// Whatever the file holds, the start shows the designed window and works.
struct CorruptCase {
    const char* name;
    // A byte array and not a C string, because the content may hold zero bytes.
    QByteArray content;
};

class CorruptSettings : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptSettings, TheStartShowsTheDesignedWindow) {
    // QFile creates the file but not the folders above it, so these have to be made first.
    std::filesystem::create_directories(std::filesystem::path(settingsFile()).parent_path());
    QFile file(QString::fromStdString(settingsFile()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
    // Closed before the window starts, so that the whole content is on disk when the settings are
    // read.
    file.close();
    StartedWindow started(sandBox);
    started.show();
    TForm1& form = *started.form;
    EXPECT_EQ(form.pos(), designedPlace);
    EXPECT_EQ(form.centralWidget()->size(), designedClient);
    EXPECT_FALSE(form.PaletteView->PaletteDock->isVisible());
    // A start that only looks right is not enough: a picture must still open, here the sandbox's
    // own, 3 pixels wide, at 1:1 and without an error dialog.
    openEntry(*form.FileListBox1, "a.bpx");
    EXPECT_EQ(form.Image1->Bitmap().Width(), 3);
    EXPECT_EQ(form.Image1->Zoom(), TZoom());
    EXPECT_TRUE(started.dialogs.errors.empty());
}

// The binary case gives its length, 14, because its first byte is zero and a plain C string would
// end there, leaving the file empty. The truncated case breaks off inside a value, before its
// closing bracket.
INSTANTIATE_TEST_SUITE_P(
    Contents, CorruptSettings,
    ::testing::Values(
        CorruptCase{"binary", QByteArray("\x00\xff\x13[window\n\xfe=\x01", 14)},
        CorruptCase{"bad_values", "[window]\ngeometry=@ByteArray(\\x1d\\xd9\\xd0\\xcb)\n"
                                  "state=@ByteArray(garbage)\n[view]\nzoom=1/0\n"},
        CorruptCase{"truncated", "[window]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3\\0"}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

} // namespace window_settings_test
