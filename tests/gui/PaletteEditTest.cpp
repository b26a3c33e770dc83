// The palette panel as an editor, through the real window and its real
// dialogs: each edit and its undo seen in the painted picture, the selection
// by mouse and keys, the gradient and the sliders against colours worked out
// here, the clipboard both ways, saving in every format beside bpxconv, the
// question about unsaved changes, and saving over the targets a careful
// editor meets.

#include "BitmapBytes.h"
#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "ChildProcess.h"
#include "FileListBox.h"
#include "HueChromaLightnessDialog.h"
#include "Image.h"
#include "PaletteDocument.h"
#include "PaletteEditor.h"
#include "PaletteFile.h"
#include "PaletteFileItems.h"
#include "PaletteFixtures.h"
#include "PalettePanel.h"
#include "QtDialogs.h"
#include "SaveTargets.h"
#include "StartedWindow.h"
#include "WhenModal.h"
#include "WindowActions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDockWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <numbers>

namespace palette_edit_test {

// ---- OKLab, worked out here from Ottosson's reference matrices ----

double toLinear(double c) {
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double l) {
    l = std::clamp(l, 0.0, 1.0);
    return 255 * (l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055);
}

struct Lab {
    double L, a, b;
};

Lab labOf(const Rgb& c) {
    const double r = toLinear(c.red), g = toLinear(c.green), b = toLinear(c.blue);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Red, green and blue before rounding.
std::array<double, 3> rgbOf(const Lab& c) {
    const double l = std::pow(c.L + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
    const double m = std::pow(c.L - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
    const double s = std::pow(c.L - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
    return {fromLinear(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
            fromLinear(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
            fromLinear(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)};
}

// A painted colour is within one step of each channel worked out here.
::testing::AssertionResult near(const QColor& shown, const std::array<double, 3>& expected) {
    const int channels[] = {shown.red(), shown.green(), shown.blue()};
    for (int k = 0; k < 3; ++k)
        if (std::abs(channels[k] - expected[std::size_t(k)]) > 1.0)
            return ::testing::AssertionFailure()
                   << shown.name().toStdString() << " is not near (" << expected[0] << ", "
                   << expected[1] << ", " << expected[2] << ")";
    return ::testing::AssertionSuccess();
}

// ---- the window ----

// The window, shown and active, on a folder whose default palette holds
// defaultColours, with the palettes given (Pal/NAME) and a 16 × 16 picture
// of every index, open, and the palette panel on show.
class EditWindow {
public:
    using Files = std::vector<std::pair<std::string, Bytes>>;

    explicit EditWindow(const Files& palettes = {}) : started(paths(palettes)) {
        for (const auto& [name, bytes] : palettes)
            started.dir.write("Pal/" + name, bytes);
        started.dir.write("all.bpx", makeBpx(16, 16, everyIndex()));
        started.show();
        form().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
        selectImage("all.bpx");
        form().FileListBox1DblClick(form().FileListBox1);
        form().PaletteView->PaletteItem->trigger();
        QApplication::processEvents();
        panel().setFocus();
    }

    TForm1& form() { return *started.form; }
    TImage& image() { return *form().Image1; }
    TPalettePanel& panel() { return *form().PaletteView->PalettePanel; }
    TPaletteEditor& editor() { return *form().PaletteView->Editor; }
    TPaletteDocument& document() { return *form().PaletteDocument; }

    void selectImage(const std::string& name) {
        const auto& names = form().FileListBox1->FileNames();
        auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        form().FileListBox1->SetItemIndex(int(at - names.begin()));
    }
    // A click on the palette's row of the list.
    void choosePalette(const std::string& name) {
        clickEntry(*form().FileListBox2, name);
        QApplication::processEvents();
    }
    void click(int index, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(&panel(), Qt::LeftButton, modifiers, panel().SwatchRect(index).center());
    }
    // A key pressed on the panel; the window active again after a dialog,
    // as the window manager makes it outside the headless platform.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        if (QApplication::activeWindow() != &form()) {
            form().activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
        }
        QTest::keyClick(&panel(), key, modifiers);
        QApplication::processEvents();
    }
    // The picture as painted: the colour of index i at pixel (i % 16, i / 16).
    std::vector<QColor> painted() {
        const QImage shown = image().grab().toImage();
        std::vector<QColor> colours;
        for (int i = 0; i < 256; ++i)
            colours.push_back(shown.pixelColor(i % 16, i / 16));
        return colours;
    }
    // The colour that the colour dialog opened on a swatch is closed with.
    void editColour(int index, const QColor& colour, bool accept = true) {
        const QColor before = painted()[std::size_t(index)];
        bool found = false;
        QColor offered;
        whenModal<QColorDialog>(
            [&](QColorDialog* dialog) {
                offered = dialog->currentColor();
                dialog->setCurrentColor(colour);
                QApplication::processEvents();
                shownWhileOpen = painted()[std::size_t(index)];
                accept ? dialog->accept() : dialog->reject();
            },
            found);
        QTest::mouseDClick(&panel(), Qt::LeftButton, {}, panel().SwatchRect(index).center());
        EXPECT_TRUE(found);
        EXPECT_EQ(offered, before);
    }

    StartedWindow started;
    QColor shownWhileOpen; // the colour painted while the last dialog was open

private:
    static std::vector<std::string> paths(const Files& palettes) {
        std::vector<std::string> all{"Pal/", "Pal/003W.PAL", "all.bpx"};
        for (const auto& file : palettes)
            all.push_back("Pal/" + file.first);
        return all;
    }
};

std::vector<QColor> coloursOf(const Colours& colours) {
    std::vector<QColor> list;
    for (const Rgb& c : colours)
        list.push_back(colourOf(c));
    return list;
}

QColor quarter(const QColor& c) {
    return QColor(c.red() / 4, c.green() / 4, c.blue() / 4);
}

// ---- editing ----

// The panel's context menu: the edits with their keys, then the two save
// items of "Файл", whose first saves with Ctrl+Shift+S.
TEST(PaletteEdit, TheContextMenuHoldsTheEditsAndTheSaveItems) {
    EditWindow w;
    EXPECT_EQ(w.panel().contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList items;
    for (QAction* action : w.panel().actions()) {
        if (action->isSeparator())
            items << "-";
        else
            items << action->text() + " " + action->shortcut().toString(QKeySequence::PortableText);
    }
    EXPECT_EQ(items, (QStringList{"Градиент Ctrl+G", "Тон, насыщенность, яркость... Ctrl+U", "-",
                                  "Копировать Ctrl+C", "Вставить Ctrl+V", "-", "Отменить Ctrl+Z",
                                  "Повторить Ctrl+Shift+Z", "-", "Сохранить палитру Ctrl+Shift+S",
                                  "Сохранить палитру как... "}));
    EXPECT_TRUE(w.form().N1->actions().contains(w.form().PaletteFiles->SaveItem));
    EXPECT_FALSE(w.editor().UndoItem->isEnabled());
    EXPECT_FALSE(w.editor().RedoItem->isEnabled());
}

// A colour chosen in the dialog shows at once, while it is open, and stays
// as one step that Ctrl+Z takes back and Ctrl+Shift+Z gives again; a
// cancelled dialog leaves nothing. No pixel of the picture changes.
TEST(PaletteEdit, AColourDialogEditAndItsUndoAndRedoShowInThePicture) {
    EditWindow w;
    const std::vector<QColor> before = coloursOf(defaultColours);
    ASSERT_EQ(w.painted(), before);

    w.editColour(37, QColor(1, 2, 3));

    std::vector<QColor> after = before;
    after[37] = QColor(1, 2, 3);
    EXPECT_EQ(w.shownWhileOpen, QColor(1, 2, 3));
    EXPECT_EQ(w.painted(), after);
    EXPECT_EQ(pixelsOf(w.image().Bitmap()), everyIndex());
    EXPECT_EQ(w.form().PaletteView->PaletteDock->windowTitle(), "Палитра: 003W.PAL *");
    EXPECT_EQ(w.form().PaletteView->PaletteItem->text(), "Палитра");
    w.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.painted(), before);
    EXPECT_EQ(w.form().PaletteView->PaletteDock->windowTitle(), "Палитра: 003W.PAL");
    w.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.painted(), after);

    // Enter opens the dialog on the selected swatch; Escape there changes nothing.
    w.click(40);
    bool found = false;
    whenModal<QColorDialog>(
        [&](QColorDialog* dialog) {
            dialog->setCurrentColor(QColor(9, 9, 9));
            QApplication::processEvents();
            w.shownWhileOpen = w.painted()[40];
            dialog->reject();
        },
        found);
    w.key(Qt::Key_Return);
    EXPECT_TRUE(found);
    EXPECT_EQ(w.shownWhileOpen, QColor(9, 9, 9));
    EXPECT_EQ(w.painted(), after);
    EXPECT_EQ(w.document().UndoStack()->count(), 1);
}

// A click selects and lights one index; Shift+click and Shift+arrows extend
// the selection, lit together; arrows move it, the light with it; Esc puts
// the light out and keeps the selection.
TEST(PaletteEdit, RangesAreSelectedAndLitByMouseAndKeys) {
    EditWindow w;
    const std::vector<QColor> colours = coloursOf(defaultColours);
    auto expectLit = [&](int first, int last) {
        EXPECT_EQ(w.panel().SelectionFirst(), first);
        EXPECT_EQ(w.panel().SelectionLast(), last);
        EXPECT_EQ(w.image().LitIndex(), first);
        EXPECT_EQ(w.image().LitLast(), last);
        const std::vector<QColor> shown = w.painted();
        for (int i = 0; i < 256; ++i) {
            const QColor expected = i >= first && i <= last ? colours[std::size_t(i)]
                                                            : quarter(colours[std::size_t(i)]);
            ASSERT_EQ(shown[std::size_t(i)], expected) << "index " << i;
        }
    };
    w.click(20);
    expectLit(20, 20);
    w.click(23, Qt::ShiftModifier);
    expectLit(20, 23);
    w.click(17, Qt::ShiftModifier); // from the swatch clicked first
    expectLit(17, 20);
    w.key(Qt::Key_Right); // from the swatch clicked last
    expectLit(18, 18);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    expectLit(18, 34);
    w.key(Qt::Key_Left, Qt::ShiftModifier);
    expectLit(18, 33);
    w.key(Qt::Key_Escape);
    EXPECT_EQ(w.image().LitIndex(), std::nullopt);
    EXPECT_EQ(w.painted(), colours);
    EXPECT_EQ(w.panel().SelectionFirst(), 18);
    EXPECT_EQ(w.panel().SelectionLast(), 33);
    w.click(21);
    w.click(21); // a second click: the light goes out, the selection stays
    EXPECT_EQ(w.image().LitIndex(), std::nullopt);
    EXPECT_EQ(w.panel().SelectionFirst(), 21);
}

// The entries between the first and the last of the range become even steps
// in OKLab; the ends keep their colours; one step to undo.
TEST(PaletteEdit, GradientIsEvenStepsInOkLab) {
    EditWindow w;
    w.click(10);
    w.click(20, Qt::ShiftModifier);
    w.editor().GradientItem->trigger();
    QApplication::processEvents();

    const Lab first = labOf(defaultColours[10]), last = labOf(defaultColours[20]);
    const std::vector<QColor> shown = w.painted();
    for (int i = 10; i <= 20; ++i) {
        const double t = (i - 10) / 10.0;
        const Lab step{first.L + (last.L - first.L) * t, first.a + (last.a - first.a) * t,
                       first.b + (last.b - first.b) * t};
        EXPECT_TRUE(near(shown[std::size_t(i)], rgbOf(step))) << "index " << i;
    }
    EXPECT_EQ(shown[10], colourOf(defaultColours[10]));
    EXPECT_EQ(shown[20], colourOf(defaultColours[20]));
    EXPECT_EQ(shown[9], colourOf(defaultColours[9]));
    EXPECT_EQ(shown[21], colourOf(defaultColours[21]));
    w.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.painted(), coloursOf(defaultColours));
}

// The three sliders, in OKLCh: the picture shows the change while the dialog
// is open; OK keeps it as one step, Cancel leaves the colours as they were.
TEST(PaletteEdit, SlidersTurnHueAndScaleChromaAndLightnessLive) {
    EditWindow w;
    w.click(30);
    w.click(45, Qt::ShiftModifier);
    struct Move {
        int hue, chroma, lightness;
        bool accept;
    };
    for (Move move : {Move{90, 50, 120, false}, Move{-135, 150, 80, true}}) {
        SCOPED_TRACE(move.hue);
        std::vector<QColor> whileOpen;
        bool found = false;
        whenModal<THueChromaLightnessDialog>(
            [&](THueChromaLightnessDialog* dialog) {
                dialog->findChild<QSlider*>("hue")->setValue(move.hue);
                dialog->findChild<QSlider*>("chroma")->setValue(move.chroma);
                dialog->findChild<QSlider*>("lightness")->setValue(move.lightness);
                QApplication::processEvents();
                whileOpen = w.painted();
                move.accept ? dialog->accept() : dialog->reject();
            },
            found);
        w.key(Qt::Key_U, Qt::ControlModifier);
        ASSERT_TRUE(found);
        const std::vector<QColor> shown = w.painted();
        for (int i = 30; i <= 45; ++i) {
            const Lab lab = labOf(defaultColours[std::size_t(i)]);
            const double chroma = std::hypot(lab.a, lab.b) * move.chroma / 100;
            const double hue = std::atan2(lab.b, lab.a) + move.hue * std::numbers::pi / 180;
            const Lab turned{std::clamp(lab.L * move.lightness / 100, 0.0, 1.0),
                             chroma * std::cos(hue), chroma * std::sin(hue)};
            EXPECT_TRUE(near(whileOpen[std::size_t(i)], rgbOf(turned))) << "index " << i;
            if (move.accept) {
                EXPECT_EQ(shown[std::size_t(i)], whileOpen[std::size_t(i)]);
            } else {
                EXPECT_EQ(shown[std::size_t(i)], colourOf(defaultColours[std::size_t(i)]));
            }
        }
        EXPECT_EQ(shown[29], colourOf(defaultColours[29]));
        EXPECT_EQ(shown[46], colourOf(defaultColours[46]));
        EXPECT_EQ(w.document().UndoStack()->count(), move.accept ? 1 : 0);
    }
}

// "Копировать" puts the range on the clipboard, one #RRGGBB a line;
// "Вставить" writes such lines, or a GIMP palette's colours, from the first
// selected index on, what does not fit left out.
TEST(PaletteEdit, TheClipboardTakesAndGivesColourLines) {
    EditWindow w;
    w.click(5);
    w.click(7, Qt::ShiftModifier);
    w.key(Qt::Key_C, Qt::ControlModifier);
    QString expected;
    for (int i = 5; i <= 7; ++i)
        expected += colourOf(defaultColours[std::size_t(i)]).name().toUpper() + "\n";
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    struct Paste {
        const char* name;
        QString text;
        int at;
        std::vector<QColor> colours;
    };
    const Paste pastes[] = {
        {"hex lines",
         "#010203\n  a0b0c0\r\n\n#FfEeDd\n",
         100,
         {QColor(1, 2, 3), QColor(0xA0, 0xB0, 0xC0), QColor(0xFF, 0xEE, 0xDD)}},
        {"GIMP palette",
         "GIMP Palette\nName: x\n#\n  4   5   6\tone\n250 251 252\n",
         254,
         {QColor(4, 5, 6), QColor(250, 251, 252)}},
        {"past the end", "#111111\n#222222\n#333333\n", 255, {QColor(0x11, 0x11, 0x11)}},
    };
    std::vector<QColor> colours = coloursOf(defaultColours);
    for (const Paste& paste : pastes) {
        SCOPED_TRACE(paste.name);
        QApplication::clipboard()->setText(paste.text);
        w.click(paste.at);
        w.key(Qt::Key_V, Qt::ControlModifier);
        std::copy(paste.colours.begin(), paste.colours.end(), colours.begin() + paste.at);
        EXPECT_EQ(w.painted(), colours);
    }
    const std::size_t steps = std::size(pastes);
    QApplication::clipboard()->setText("not colours\n");
    w.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.painted(), colours);
    EXPECT_EQ(std::size_t(w.document().UndoStack()->count()), steps);
}

// ---- saving ----

// The colours of the file as they go on disk: red and blue exchanged when
// the byte-order box is cleared.
Colours fileColours(const Colours& shown, bool boxTicked) {
    Colours colours = shown;
    if (!boxTicked)
        for (Rgb& c : colours)
            std::swap(c.red, c.blue);
    return colours;
}

// bpxconv's bytes for these colours: -p a raw file of them, --palette-out
// NAME in `format`, in its own folder.
Bytes bpxconvPalette(const Colours& colours, const std::string& format, const std::string& name) {
    TempDir dir;
    dir.write("edited.raw", makePal(colours));
    RunResult run = runBpxconv(
        dir.path(), {"-p", "edited.raw", "--palette-out", name, "--palette-format", format});
    EXPECT_EQ(run.status, 0) << run.err;
    return readFile(dir.file(name));
}

TPalette paletteOf(const Colours& colours) {
    TPalette palette{};
    for (std::size_t i = 0; i < 256; ++i)
        palette[i] = {colours[i].blue, colours[i].green, colours[i].red, 0};
    return palette;
}

// Index 3 pasted as #102030 through the clipboard: one edit.
void editEntry3(EditWindow& w) {
    QApplication::clipboard()->setText("#102030\n");
    w.click(3);
    w.key(Qt::Key_V, Qt::ControlModifier);
}

// "Сохранить палитру" writes the file in the format it was read in, in the
// byte order of the box: the bytes bpxconv writes for the same colours, read
// back by the palette list as the colours edited.
TEST(PaletteSave, SaveWritesTheFormatReadInAsBpxconvDoes) {
    const Colours file = makeColours(5);
    TempDir jascDir;
    ASSERT_TRUE(
        WritePaletteFile(jascDir.file("j.pal"), paletteOf(file), PaletteWriteFormat::Jasc, false)
            .Ok());
    ASSERT_TRUE(
        WritePaletteFile(jascDir.file("r.pal"), paletteOf(file), PaletteWriteFormat::Riff, false)
            .Ok());
    struct Case {
        const char* name;
        Bytes bytes;
        bool boxTicked;
        const char* format; // as bpxconv names it
    };
    const Case cases[] = {
        {"raw, box ticked", makePal(file), true, "raw"},
        {"raw, box cleared", makePal(file), false, "raw"},
        {"JASC-PAL", readFile(jascDir.file("j.pal")), true, "jasc"},
        {"JASC-PAL, box cleared", readFile(jascDir.file("j.pal")), false, "jasc"},
        {"RIFF", readFile(jascDir.file("r.pal")), true, "riff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindow w({{"p.pal", c.bytes}});
        w.form().CheckBox1->setChecked(c.boxTicked);
        w.choosePalette("p.pal");
        const Colours shown = fileColours(file, c.boxTicked); // as the list reads it
        ASSERT_EQ(w.painted(), coloursOf(shown));
        editEntry3(w);
        Colours edited = shown;
        edited[3] = {0x10, 0x20, 0x30};
        EXPECT_EQ(w.form().PaletteView->PaletteDock->windowTitle(), "Палитра: p.pal *");

        w.form().PaletteFiles->SaveItem->trigger();

        EXPECT_TRUE(w.started.dialogs.errors.empty());
        EXPECT_EQ(w.form().PaletteView->PaletteDock->windowTitle(), "Палитра: p.pal");
        const std::string saved = w.started.path("Pal/p.pal");
        EXPECT_EQ(readFile(saved),
                  bpxconvPalette(fileColours(edited, c.boxTicked), c.format, "p.pal"));
        w.choosePalette("003W.PAL");
        w.choosePalette("p.pal");
        EXPECT_EQ(w.painted(), coloursOf(edited));
    }
}

// "Сохранить палитру как..." in each of its file types: bpxconv's bytes in
// that format, read back by our reader as the colours shown; saved into the
// palette folder, the file is listed, chosen, and the one saved from then on.
TEST(PaletteSave, SaveAsWritesEachFileTypeAsBpxconvDoes) {
    struct FileType {
        int index; // in the dialog, from 1
        const char* name;
        const char* format;
    };
    const FileType types[] = {
        {1, "game.pal", "raw"},
        {2, "jasc.pal", "jasc"},
        {3, "gimp.gpl", "gpl"},
        {4, "adobe.act", "act"},
    };
    for (bool boxTicked : {true, false}) {
        for (const FileType& type : types) {
            SCOPED_TRACE(std::string(type.name) + (boxTicked ? "" : ", box cleared"));
            EditWindow w;
            w.form().CheckBox1->setChecked(boxTicked);
            editEntry3(w);
            Colours edited = defaultColours;
            edited[3] = {0x10, 0x20, 0x30};
            const std::string target = w.started.path(std::string("Pal/") + type.name);
            w.started.dialogs.saveAnswer = true;
            w.started.dialogs.savedName = target;
            w.started.dialogs.chosenFilter = type.index;

            w.form().PaletteFiles->SaveAsItem->trigger();

            ASSERT_EQ(w.started.dialogs.saves.size(), 1u);
            EXPECT_EQ(w.started.dialogs.saves[0].Filter, SavePaletteFilter);
            EXPECT_EQ(w.started.dialogs.saves[0].InitialDir, w.started.path("Pal"));
            EXPECT_TRUE(w.started.dialogs.errors.empty());
            EXPECT_EQ(readFile(target),
                      bpxconvPalette(fileColours(edited, boxTicked), type.format, type.name));
            TPalette back{};
            PaletteReadOptions options;
            options.blueFirst = !boxTicked;
            ASSERT_TRUE(ReadPaletteFile(target, options, back).Ok());
            EXPECT_EQ(back, paletteOf(edited));
            EXPECT_EQ(w.form().PaletteView->PaletteDock->windowTitle(),
                      QString("Палитра: ") + type.name);
            if (std::string(type.name).ends_with(".pal")) { // the list shows .pal files
                EXPECT_EQ(w.form().FileListBox2->FileName(), target);
            }
            // From now on "Сохранить палитру" writes that file.
            QApplication::clipboard()->setText("#405060\n");
            w.click(4);
            w.key(Qt::Key_V, Qt::ControlModifier);
            w.form().PaletteFiles->SaveItem->trigger();
            edited[4] = {0x40, 0x50, 0x60};
            EXPECT_EQ(readFile(target),
                      bpxconvPalette(fileColours(edited, boxTicked), type.format, type.name));
        }
    }
}

// Choosing another palette with unsaved changes asks, through Qt's own box:
// "Сохранить" saves, then chooses; "Не сохранять" chooses; "Отмена" leaves
// the colours, the changes and the list's row as they were. Closing the
// window asks the same.
TEST(PaletteSave, TheUnsavedQuestionsThreeAnswers) {
    const Colours other = makeColours(9);
    for (int answer : {0, 1, 2}) {
        SCOPED_TRACE(answer);
        EditWindow w({{"other.pal", makePal(other)}});
        const std::string defaultFile = w.started.path("Pal/003W.PAL");
        const Bytes oldBytes = readFile(defaultFile);
        editEntry3(w);
        const std::vector<QColor> edited = w.painted();
        QtDialogs real;
        DialogOverride useReal(real);
        bool found = false;
        QString text;
        QStringList captions;
        whenModal<QMessageBox>(
            [&](QMessageBox* box) {
                text = box->text();
                for (QAbstractButton* button : box->buttons())
                    captions << button->text();
                for (QAbstractButton* button : box->buttons())
                    if (button->text() ==
                        QStringList{"Сохранить", "Не сохранять", "Отмена"}[answer])
                        button->click();
            },
            found);

        w.choosePalette("other.pal");

        ASSERT_TRUE(found);
        EXPECT_EQ(text, "Палитра изменена. Сохранить изменения?");
        EXPECT_EQ(captions.size(), 3);
        for (const char* caption : {"Сохранить", "Не сохранять", "Отмена"})
            EXPECT_TRUE(captions.contains(caption)) << caption;
        if (answer == 2) {
            EXPECT_EQ(w.painted(), edited);
            EXPECT_TRUE(w.document().IsModified());
            EXPECT_EQ(w.form().FileListBox2->FileName(), defaultFile);
            EXPECT_EQ(readFile(defaultFile), oldBytes);
            continue;
        }
        EXPECT_EQ(w.painted(), coloursOf(other));
        EXPECT_FALSE(w.document().IsModified());
        Colours saved = defaultColours;
        saved[3] = {0x10, 0x20, 0x30};
        EXPECT_EQ(readFile(defaultFile), answer == 0 ? makePal(saved) : oldBytes);
    }
}

TEST(PaletteSave, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindow) {
    EditWindow w;
    editEntry3(w);
    w.started.dialogs.answers = {2, 1};
    EXPECT_FALSE(w.form().close());
    EXPECT_TRUE(w.form().isVisible());
    ASSERT_EQ(w.started.dialogs.questions.size(), 1u);
    EXPECT_EQ(w.started.dialogs.questions[0].text, "Палитра изменена. Сохранить изменения?");
    EXPECT_TRUE(w.form().close());
    EXPECT_EQ(w.started.dialogs.questions.size(), 2u);
}

// The shared table of save targets with palette names: saved as an ordinary
// user through "Сохранить палитру как...", each left as the picture's save
// leaves it (a read-only file refused and kept, a link followed, a second
// hard link kept).
std::vector<SaveTargetCase> paletteTargets() {
    static std::deque<std::string> names; // the cases point into it
    auto pal = [](const char* path) -> const char* {
        if (!path)
            return nullptr;
        std::string name = path;
        if (std::size_t dot = name.rfind(".bmp"); dot != std::string::npos)
            name.replace(dot, 4, ".pal");
        return names.emplace_back(name).c_str();
    };
    std::vector<SaveTargetCase> cases = kSaveTargets;
    for (SaveTargetCase& c : cases) {
        for (TargetEntry& entry : c.entries) {
            entry.path = pal(entry.path);
            entry.linkTo = pal(entry.linkTo);
        }
        c.target = pal(c.target);
        c.receives = pal(c.receives);
    }
    return cases;
}

class PaletteSavingTo : public ::testing::TestWithParam<SaveTargetCase> {};

TEST_P(PaletteSavingTo, LeavesTheTargetAsThePicturesSaveDoes) {
    const SaveTargetCase& c = GetParam();
    SaveTargetSandbox sandbox(c);
    if (!sandbox.Usable())
        GTEST_SKIP() << "needs another user: run as root";
    EditWindow w;
    editEntry3(w);
    Colours edited = defaultColours;
    edited[3] = {0x10, 0x20, 0x30};
    const std::string target = sandbox.Path(c.target);
    w.started.dialogs.saveAnswer = true;
    w.started.dialogs.savedName = target;
    w.started.dialogs.chosenFilter = 1;

    int status = runInChild([&] {
        if (!BecomeTheSaver(true))
            return 3;
        w.form().PaletteFiles->SaveAsItem->trigger();
        const auto& errors = w.started.dialogs.errors;
        if (c.refused)
            return errors.size() == 1 && errors[0].text.contains("Cannot create file") &&
                           w.document().IsModified()
                       ? 0
                       : 2;
        return errors.empty() && !w.document().IsModified() ? 0 : 1;
    });

    EXPECT_EQ(status, 0) << "1: an error reported, 2: not the expected error, 3: no ordinary user";
    sandbox.ExpectAfterSave(makePal(edited));
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteSavingTo, ::testing::ValuesIn(paletteTargets()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace palette_edit_test
