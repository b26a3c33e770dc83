// Saving the picture as PNG through the window: the file is bpxconv's for the
// same BPX file and palette, a decoder that is not ours reads it back, and the
// name's extension or the file type chosen says which format is written.

#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "FileListBox.h"
#include "Python.h"
#include "QtDialogs.h"
#include "StartedWindow.h"
#include "WhenModal.h"
#include "WindowActions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace save_png_test {

constexpr std::uint16_t kWidth = 37, kHeight = 5; // rows padded in the bitmap

class SavingAsPng : public ::testing::Test {
protected:
    void SetUp() override {
        started.dir.write("pic.bpx", makePatternBpx(kWidth, kHeight));
        started.show();
    }

    // bpxconv's PNG of pic.bpx with these palette options, as bytes.
    Bytes bpxconvPng(const std::vector<std::string>& paletteArgs) {
        const std::string out = started.dir.mkdir("by-bpxconv");
        std::vector<std::string> args{"-t", "png", "-o", "by-bpxconv"};
        args.insert(args.end(), paletteArgs.begin(), paletteArgs.end());
        args.push_back("pic.bpx");
        RunResult run = runBpxconv(started.folder(), args);
        EXPECT_EQ(run.status, 0) << run.err;
        return readFile(out + "/pic.png");
    }

    // A click on "Сохранить..." whose dialog answers OK with the name and the
    // file type (1 BMP, 2 PNG).
    void saveAs(const std::string& name, int fileType) {
        started.dialogs.saveAnswer = true;
        started.dialogs.savedName = started.path(name);
        started.dialogs.chosenFilter = fileType;
        form.Button1->click();
    }

    // pic.bpx is listed from the start; SetUp gives it its picture.
    StartedWindow started{{"Pal/003W.PAL", "Pal/fire.pal", "pic.bpx"}};
    TForm1& form = *started.form;
};

TEST_F(SavingAsPng, TheDialogOffersBmpFirstThenPng) {
    openEntry(*form.FileListBox1, "pic.bpx");
    form.Button1->click(); // cancelled
    ASSERT_EQ(started.dialogs.saves.size(), 1u);
    EXPECT_EQ(started.dialogs.saves[0].Filter, "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png");
    EXPECT_EQ(started.dialogs.saves[0].FilterIndex, 1);
    EXPECT_EQ(started.dialogs.saves[0].FileName, "pic.bmp");
    // A PNG chosen last time does not carry over to the next click.
    saveAs("first.png", 2);
    form.Button1->click();
    EXPECT_EQ(started.dialogs.saves.back().FilterIndex, 1);
}

// The palette in effect, as the window and bpxconv are told of it.
struct PaletteCase {
    const char* name;
    const char* chosen; // the palette list's entry clicked; nullptr: the default
    bool ticked;        // "Инвертировать палитру"
    std::vector<std::string> bpxconvArgs;
    int seed;     // the palette file's colours (makeColours), as the sandbox made it
    bool swapped; // read with red and blue exchanged
};

class SavingAsPngIn : public SavingAsPng, public ::testing::WithParamInterface<PaletteCase> {
protected:
    // pic.bpx opened, then the case's palette chosen with its byte order.
    void openInPalette(const PaletteCase& c) {
        openEntry(*form.FileListBox1, "pic.bpx");
        if (c.chosen) {
            form.CheckBox1->setChecked(c.ticked);
            clickEntry(*form.FileListBox2, c.chosen);
        }
    }
};

TEST_P(SavingAsPngIn, ThePngIsBpxconvsForTheSameFileAndPalette) {
    const PaletteCase& c = GetParam();
    openInPalette(c);
    saveAs("pic.png", 2);
    EXPECT_TRUE(started.dialogs.errors.empty());
    const Bytes saved = readFile(started.path("pic.png"));
    EXPECT_EQ(saved, bpxconvPng(c.bpxconvArgs));

    // Qt's own reader finds the indices and the colours of the picture.
    QImage decoded(QString::fromStdString(started.path("pic.png")));
    ASSERT_EQ(decoded.format(), QImage::Format_Indexed8);
    ASSERT_EQ(decoded.size(), QSize(kWidth, kHeight));
    const Bytes pixels = patternPixels(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(decoded.pixelIndex(x, y), pixels[y * kWidth + x]) << x << ", " << y;
    const Colours colours = makeColours(c.seed);
    ASSERT_EQ(decoded.colorCount(), 256);
    for (int i = 0; i < 256; ++i) {
        const Rgb& e = colours[i];
        EXPECT_EQ(decoded.color(i),
                  c.swapped ? qRgb(e.blue, e.green, e.red) : qRgb(e.red, e.green, e.blue))
            << i;
    }
}

// Pillow reads it as the same palette picture.
TEST_P(SavingAsPngIn, PillowReadsTheIndicesAndColours) {
    if (!pillowAvailable())
        GTEST_SKIP() << "needs python3-pil";
    const PaletteCase& c = GetParam();
    openInPalette(c);
    saveAs("pic.png", 2);
    const char* script = R"(import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(im.mode, im.size[0], im.size[1])
print(bytes(im.getdata()).hex())
print(bytes(im.getpalette()[:768]).hex())
)";
    PythonRun run = runPython(script, {started.path("pic.png")});
    ASSERT_EQ(run.status, 0);
    std::string pixels, colours;
    for (std::uint8_t index : patternPixels(kWidth, kHeight))
        pixels += QByteArray(1, char(index)).toHex().toStdString();
    for (const Rgb& e : makeColours(c.seed)) {
        const Rgb shown = c.swapped ? Rgb{e.blue, e.green, e.red} : e;
        colours +=
            QByteArray::fromRawData(reinterpret_cast<const char*>(&shown), 3).toHex().toStdString();
    }
    EXPECT_EQ(run.output, "P " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n" +
                              pixels + "\n" + colours + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, SavingAsPngIn,
    ::testing::Values(
        PaletteCase{"Default", nullptr, true, {}, 1, false},
        PaletteCase{"Chosen", "fire.pal", true, {"-p", "Pal/fire.pal"}, 2, false},
        PaletteCase{"ChosenReversed", "fire.pal", false, {"-p", "Pal/fire.pal", "--bgr"}, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavingAsPng, TheExtensionSaysTheFormatAndAnyOtherNameTakesTheFileType) {
    openEntry(*form.FileListBox1, "pic.bpx");
    const Bytes png = bpxconvPng({});
    const Bytes bmp =
        expectedBmp(kWidth, kHeight, patternPixels(kWidth, kHeight), makeColours(1), 256);
    struct {
        const char* name;
        int fileType;
        const Bytes& expected;
    } cases[] = {
        {"a.png", 1, png}, {"b.PNG", 1, png}, {"c.bmp", 2, bmp},
        {"d.dat", 2, png}, {"e.dat", 1, bmp}, {"f.bmp", 1, bmp},
    };
    for (const auto& c : cases) {
        saveAs(c.name, c.fileType);
        EXPECT_EQ(readFile(started.path(c.name)), c.expected) << c.name;
    }
    EXPECT_TRUE(started.dialogs.errors.empty());
}

TEST_F(SavingAsPng, ATargetThatCannotBeCreatedIsReportedAndWritesNothing) {
    openEntry(*form.FileListBox1, "pic.bpx");
    saveAs("missing/pic.png", 2);
    ASSERT_EQ(started.dialogs.errors.size(), 1u);
    EXPECT_TRUE(started.dialogs.errors[0].text.contains(
        QString::fromStdString(started.path("missing/pic.png"))))
        << started.dialogs.errors[0].text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(started.path("missing")));
}

// The real dialog: choosing the file type renames the file in the box, and a
// name typed without an extension takes the chosen type's.
TEST_F(SavingAsPng, TheRealDialogSwitchesTheExtensionWithTheFileType) {
    openEntry(*form.FileListBox1, "pic.bpx");
    QtDialogs real;
    DialogOverride useReal(real);
    bool found = false;
    QStringList filters, names;
    QString selectedFirst;
    whenModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            selectedFirst = dialog->selectedNameFilter();
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            auto* type = dialog->findChild<QComboBox*>("fileTypeCombo");
            names << name->text();
            QTest::keyClick(type, Qt::Key_Down);
            names << name->text();
            QTest::keyClick(type, Qt::Key_Up);
            names << name->text();
            QTest::keyClick(type, Qt::Key_Down);
            name->setText("typed");
            QDialog* asDialog = dialog; // accept() is public here
            asDialog->accept();
        },
        found);
    form.Button1->click();
    ASSERT_TRUE(found);
    EXPECT_EQ(filters, (QStringList{"Bitmaps (*.bmp)", "PNG (*.png)"}));
    EXPECT_EQ(selectedFirst, "Bitmaps (*.bmp)");
    EXPECT_EQ(names, (QStringList{"pic.bmp", "pic.png", "pic.bmp"}));
    EXPECT_EQ(form.SaveDialog1.FileName, started.path("typed.png"));
    EXPECT_EQ(form.SaveDialog1.FilterIndex, 2);
    EXPECT_EQ(readFile(started.path("typed.png")), bpxconvPng({}));
    EXPECT_TRUE(started.dialogs.errors.empty());
}

} // namespace save_png_test
