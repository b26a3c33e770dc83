// Importing a picture through the window's menu: the BPX file written is
// bpxconv's for the same picture and palette, the mapping dialog for colours
// the palette lacks and partial alpha and the question for transparent pixels
// are shown and obeyed, and a picture
// that cannot be taken writes nothing and leaves the window as it was.

#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "ColourMappingDialog.h"
#include "FileListBox.h"
#include "Image.h"
#include "ImportPicture.h"
#include "PageControl.h"
#include "PictureFixtures.h"
#include "StartedWindow.h"
#include "WhenModal.h"
#include "WindowActions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>
#include <gtest/gtest.h>

namespace import_test {

// The tests below name single pixels by their coordinates, so they depend on this size: (0, 0) is
// the first pixel and (5, 2) the last.
constexpr std::uint32_t kWidth = 6, kHeight = 3;

// The sandbox's default palette: makeColours(1), red first.
const Colours kPalette = makeColours(1);

// Gives each of the 18 pixels an index of its own, so a swapped, shifted or flipped pixel changes
// the image. The sum wraps at 256: (4, 2) gives 116 + 142 = 258, stored as 2.
std::uint8_t indexAt(std::uint32_t x, std::uint32_t y) {
    return std::uint8_t((x * 29 + y * 71) % 256);
}

// Row by row from the top with no padding between the rows, so front() is the pixel (0, 0) and
// back() is (5, 2).
Bytes pixels() {
    Bytes out;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            out.push_back(indexAt(x, y));
    return out;
}

// The same indices widened from bytes to 32 bits, the type in which a PNG layout takes its
// samples.
std::vector<std::uint32_t> indexSamples() {
    const Bytes indices = pixels();
    return {indices.begin(), indices.end()};
}

// Entry n of the result is the palette's colour order[n], as three bytes in the order red, green,
// blue.
Bytes plteOf(const std::vector<int>& order) {
    Bytes plte;
    for (int i : order)
        plte.insert(plte.end(), {kPalette[i].red, kPalette[i].green, kPalette[i].blue});
    return plte;
}

// The identity order: with it, an index in the PNG means the same colour as that index in the
// palette.
std::vector<int> inOrder() {
    std::vector<int> order(256);
    for (int i = 0; i < 256; ++i)
        order[i] = i;
    return order;
}

// The palette's colours at every pixel, as an RGBA picture's samples;
// `change` may alter a pixel's four samples.
std::vector<std::uint32_t>
rgbaSamples(const std::function<void(std::uint32_t, std::uint32_t, std::uint32_t*)>& change = {}) {
    std::vector<std::uint32_t> samples;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const Rgb& c = kPalette[indexAt(x, y)];
            // Every pixel starts opaque. `change` sees it only after its colour is filled in, so
            // it can alter one sample and leave the rest.
            std::uint32_t p[4] = {c.red, c.green, c.blue, 255};
            if (change)
                change(x, y, p);
            samples.insert(samples.end(), p, p + 4);
        }
    return samples;
}

// Most tests follow one path: write a picture into the sandbox, queue the answers, trigger the
// menu item through import(), then look at the dialogs recorded and the file written. bpxconv run
// on the same picture gives the expected result. The members are public because the cases of
// ImportingRefused make their files through a reference to the fixture, from outside the class.
class Importing : public ::testing::Test {
public:
    void SetUp() override { started.show(); }

    void writePicture(const std::string& name, const PngFileLayout& layout,
                      std::uint32_t width = kWidth, std::uint32_t height = kHeight) {
        // A fatal assertion leaves only this helper, which must return void for it. The test that
        // called it goes on after a failed write.
        ASSERT_TRUE(writePng(started.path(name), width, height, layout)) << name;
    }

    // "Импорт изображения..." with the dialogs answering: the picture, the
    // questions' buttons in turn, the transparent index, then the BPX file's
    // name (empty: the save dialog is cancelled).
    void import(const std::string& picture, const std::string& target,
                std::vector<int> answers = {}, std::optional<int> index = {}) {
        // All the answers must be in place before the trigger, because the dialogs are answered
        // while it runs. The import is over when trigger() returns, so the tests check the files
        // straight away. An empty index stands for a cancelled question.
        started.dialogs.openedName = started.path(picture);
        started.dialogs.answers = std::move(answers);
        started.dialogs.numberAnswer = index;
        started.dialogs.saveAnswer = !target.empty();
        started.dialogs.savedName = target.empty() ? "" : started.path(target);
        form.N4->trigger();
    }

    // Answers the mapping dialog, once it is up, with `act`, which must close
    // it; `found` tells whether it came.
    void whenMapping(const std::function<void(TColourMappingDialog&)>& act, bool& found) {
        // Must be called before import(), which does not return while the dialog is up. `act` is
        // copied into the callback, as the callback runs after this function has returned. `found`
        // is the caller's own variable and has to live until the import is over.
        whenModal<TColourMappingDialog>(
            [act](TColourMappingDialog* dialog) {
                act(*dialog);
                // A dialog left open would keep its modal loop running and hang the test, so it is
                // reported as a failure and closed.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the mapping dialog stayed open";
                    dialog->reject();
                }
            },
            found);
    }

    // bpxconv -t bpx on the picture, with more options; its output, or its
    // reason for refusing it (the text after "<picture>: ").
    struct ByBpxconv {
        // Filled only when bpxconv succeeds; `reason` is filled only when it fails. A test that
        // needs a refusal therefore checks first that `reason` is not empty.
        Bytes output;
        std::string reason;
    };
    ByBpxconv bpxconv(const std::string& picture, const std::vector<std::string>& more = {}) {
        const std::string folder = started.dir.mkdir("by-bpxconv");
        // mkdir is called for the path it returns; the folder is then removed with whatever an
        // earlier run in the same test left there. An old image can thus never pass for the new
        // output, and bpxconv makes the folder again itself.
        std::filesystem::remove_all(folder);
        std::vector<std::string> args{"-t", "bpx", "-o", "by-bpxconv/"};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(picture);
        RunResult run = runBpxconv(started.folder(), args);
        ByBpxconv result;
        // bpxconv keeps the picture's name and changes the extension: "edited.png" becomes
        // "by-bpxconv/edited.bpx".
        const std::string output =
            folder + "/" + std::filesystem::path(picture).replace_extension(".bpx").string();
        if (run.status == 0) {
            result.output = readFile(output);
        } else {
            const std::string& err = run.err;
            const std::string lead = "bpxconv: " + picture + ": ";
            // From "bpxconv: cut.png: some reason" and a line break, this leaves "some reason".
            // Without a line break the length computed is huge, and substr stops at the end of the
            // text.
            std::size_t at = err.find(lead);
            EXPECT_NE(at, std::string::npos) << err;
            if (at != std::string::npos)
                result.reason = err.substr(at + lead.size(), err.find('\n', at) - at - lead.size());
        }
        return result;
    }

    bool written(const std::string& name) const {
        return std::filesystem::exists(started.path(name));
    }

    // Declared before `form`, which is bound to the window inside it.
    StartedWindow started{{"Pal/003W.PAL", "Pal/fire.pal", "shown.bpx"}};
    TForm1& form = *started.form;
};

// A cancelled open dialog is still recorded with its settings, so these can be checked without a
// picture. Nothing may follow the cancel, neither a save dialog nor an error.
TEST_F(Importing, TheMenuItemStandsAboveExitAndAsksForAPictureInTheListsFolder) {
    EXPECT_EQ(form.N4->text(), "Импорт изображения...");
    EXPECT_EQ(form.N4->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(form.N1->actions().indexOf(form.N4), 0);
    form.N4->trigger(); // the open dialog is cancelled
    ASSERT_EQ(started.dialogs.opens.size(), 1u);
    EXPECT_EQ(started.dialogs.opens[0].Filter,
              "Изображения (*.bmp *.png)|*.bmp;*.png|BMP (*.bmp)|*.bmp|PNG (*.png)|*.png");
    EXPECT_EQ(started.dialogs.opens[0].FilterIndex, 1);
    EXPECT_EQ(started.dialogs.opens[0].InitialDir, started.folder());
    EXPECT_TRUE(started.dialogs.saves.empty());
    EXPECT_TRUE(started.dialogs.errors.empty());
}

TEST_F(Importing, AnExactColourPngBecomesBpxconvsImageWhichIsListedAndOpened) {
    // Colour type 3 is PNG's indexed kind, here with 8 bits a sample. Its table is the palette in
    // its own order, so the samples are already the indices expected in the image.
    writePicture("edited.png", {3, 8, false, plteOf(inOrder()), {}, indexSamples()});
    import("edited.png", "edited.bpx");
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_TRUE(started.dialogs.questions.empty());
    ASSERT_EQ(started.dialogs.saves.size(), 1u);
    const SaveDialogSettings& asked = started.dialogs.saves[0];
    EXPECT_EQ(asked.Filter, "BPX Images (*.bpx)|*.bpx");
    EXPECT_EQ(asked.DefaultExt, "bpx");
    EXPECT_EQ(asked.FileName, "edited.bpx");
    EXPECT_EQ(asked.InitialDir, started.folder());

    const Bytes image = readFile(started.path("edited.bpx"));
    // Compared with the known indices as well as with bpxconv's output: an error shared by the
    // window and bpxconv would pass the second check alone.
    EXPECT_EQ(image, makeBpx(kWidth, kHeight, pixels()));
    EXPECT_EQ(image, bpxconv("edited.png").output);
    EXPECT_EQ(form.FileListBox1->FileName(), started.path("edited.bpx"));
    EXPECT_EQ(form.PageControl1->ActivePage(), form.Tab_BPX);
    EXPECT_EQ(form.Image1->Bitmap().Width(), int(kWidth));
    EXPECT_EQ(form.Image1->Bitmap().Height(), int(kHeight));
}

TEST_F(Importing, AnImageSavedInAnotherFolderIsOpenedThere) {
    // Colour type 6 is RGBA and carries no indices, so each one has to be found again from the
    // pixel's colour.
    writePicture("edited.png", {6, 8, false, {}, {}, rgbaSamples()});
    started.dir.mkdir("elsewhere");
    import("edited.png", "elsewhere/moved.bpx");
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_EQ(readFile(started.path("elsewhere/moved.bpx")), makeBpx(kWidth, kHeight, pixels()));
    // The file list stood in the sandbox; to select the new image it has to move to the folder
    // chosen in the save dialog.
    EXPECT_EQ(form.FileListBox1->Directory(), started.path("elsewhere"));
    EXPECT_EQ(form.FileListBox1->FileName(), started.path("elsewhere/moved.bpx"));
    EXPECT_EQ(form.PageControl1->ActivePage(), form.Tab_BPX);
    EXPECT_EQ(form.Image1->Bitmap().Width(), int(kWidth));
}

// Every picture here is converted without a question; the file is bpxconv's.
struct QuietCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* file;
    std::function<Bytes()> make; // a BMP file; empty: `png` is written
    PngFileLayout png;
};

// The fixture of the cases above; GetParam() gives each run its case.
class ImportingQuietly : public Importing, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(ImportingQuietly, GivesBpxconvsImageOfTheOriginalIndices) {
    const QuietCase& c = GetParam();
    if (c.make)
        started.dir.write(c.file, c.make());
    else
        writePicture(c.file, c.png);
    import(c.file, "back.bpx");
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_TRUE(started.dialogs.questions.empty());
    // The index for transparent pixels must not be asked for either, not even for the sprite with
    // a see-through entry.
    EXPECT_TRUE(started.dialogs.numbersAsked.empty());
    const Bytes image = readFile(started.path("back.bpx"));
    EXPECT_EQ(image, makeBpx(kWidth, kHeight, pixels()));
    EXPECT_EQ(image, bpxconv(c.file).output);
}

// An editor that sorted the colour table backwards, and kept every pixel's
// colour.
Bytes reorderedBmp() {
    // Entry i holds the palette's colour 255 - i and each pixel stores 255 minus its index, so the
    // two reversals cancel out. The pixel (1, 0) has index 29 and stores 226, and entry 226 holds
    // colour 29. The import must write 29 again, which it can do only by going by the colour and
    // not by the stored number.
    std::vector<TPaletteEntry> table(256);
    for (int i = 0; i < 256; ++i) {
        const Rgb& c = kPalette[255 - i];
        table[i] = TPaletteEntry{c.blue, c.green, c.red, 0};
    }
    BmpFileLayout layout;
    return makeBmp(layout, kWidth, kHeight, table,
                   storeBmpRows(layout, kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) {
                       return 255 - indexAt(x, y);
                   }));
}

// A sprite's see-through entry: an ordinary colour unless an index is asked for.
PngFileLayout transparentEntryPng() {
    // PNG's tRNS chunk holds one alpha value for each palette entry, 255 being opaque. Only the
    // entry of pixel (1, 0), which is 29, is made clear. No other pixel uses that entry, and 29
    // must still be its index in the image.
    Bytes trns(256, 255);
    trns[indexAt(1, 0)] = 0;
    return {3, 8, false, plteOf(inOrder()), trns, indexSamples()};
}

// A case fills either `make` or `png`: the BMP comes from its function, the two PNG files from
// their layouts.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ImportingQuietly,
    ::testing::Values(QuietCase{"ReorderedBmp", "reordered.bmp", reorderedBmp, {}},
                      QuietCase{"TransparentEntry", "sprite.png", {}, transparentEntryPng()},
                      QuietCase{
                          "TrueColour", "rgba.png", {}, {6, 8, false, {}, {}, rgbaSamples()}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two pixels whose colours the palette lacks, one at (2, 1) and one at (4, 2).
PngFileLayout missingColoursPng() {
    return {
        6, 8, false, {}, {}, rgbaSamples([](std::uint32_t x, std::uint32_t y, std::uint32_t* p) {
            if ((x == 2 && y == 1) || (x == 4 && y == 2)) {
                // Flipping the lowest bit moves red and blue by one and can't leave the range of a
                // byte: 200 becomes 201, and 201 becomes 200. The two pixels have different
                // indices, 129 and 2, so two separate colours are missing.
                p[0] = p[0] ^ 1;
                p[2] = p[2] ^ 1;
            }
        })};
}

// The dialog at bpxconv's defaults: RGB, no dither, no alpha threshold, all
// indices.
void plainMapping(TColourMappingDialog& dialog) {
    dialog.Distance->setCurrentIndex(0);
    dialog.Dither->setCurrentIndex(0);
    dialog.UseThreshold->setChecked(false);
    dialog.Indices->clear();
}

TEST_F(Importing, MissingColoursAreMappedToTheNearestWhenTheUserSaysSo) {
    writePicture("edited.png", missingColoursPng());
    // Without "--nearest" bpxconv refuses the picture, and its reason names the missing colours.
    // The dialog's text is compared with it below.
    const ByBpxconv refused = bpxconv("edited.png");
    ASSERT_FALSE(refused.reason.empty());
    bool found = false;
    QString why;
    whenMapping(
        [&](TColourMappingDialog& dialog) {
            // Copied while the dialog is up, since it is closed by the time import() returns.
            why = dialog.Why->text();
            plainMapping(dialog);
            dialog.Buttons->button(QDialogButtonBox::Ok)->click();
        },
        found);
    import("edited.png", "edited.bpx");
    ASSERT_TRUE(found);
    EXPECT_TRUE(started.dialogs.questions.empty());
    EXPECT_TRUE(why.startsWith("2 цветов нет в палитре:\n")) << why.toStdString();
    // The colours listed as bpxconv lists them.
    for (const QString& line : why.split('\n').mid(1))
        EXPECT_TRUE(QString::fromStdString(refused.reason).contains(line)) << line.toStdString();
    // One heading and two colours make two line breaks. The loop above would also pass if no
    // colours were listed at all; this check rules that out.
    EXPECT_EQ(why.count('\n'), 2);
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_EQ(readFile(started.path("edited.bpx")), bpxconv("edited.png", {"--nearest"}).output);
}

// The mapping is settled before the file name is asked for, so a cancel here means that the save
// dialog does not appear.
TEST_F(Importing, CancellingTheMappingDialogWritesNothing) {
    writePicture("edited.png", missingColoursPng());
    bool found = false;
    whenMapping(
        [](TColourMappingDialog& dialog) {
            dialog.Buttons->button(QDialogButtonBox::Cancel)->click();
        },
        found);
    import("edited.png", "edited.bpx");
    EXPECT_TRUE(found);
    EXPECT_TRUE(started.dialogs.saves.empty());
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_FALSE(written("edited.bpx"));
}

// The palette's colours, one pixel of alpha 128 at (3, 1).
PngFileLayout partlyTransparentPng() {
    // Only the alpha changes, so every colour is still in the palette and partial alpha is the one
    // thing that stops a plain conversion.
    return {
        6, 8, false, {}, {}, rgbaSamples([](std::uint32_t x, std::uint32_t y, std::uint32_t* p) {
            if (x == 3 && y == 1)
                p[3] = 128;
        })};
}

// bpxconv refuses partial alpha without --alpha-threshold; the window asks
// for one in the mapping dialog, and cannot go on without it.
TEST_F(Importing, PartialAlphaIsMappedWithTheThresholdTheUserGives) {
    writePicture("glass.png", partlyTransparentPng());
    const ByBpxconv refused = bpxconv("glass.png");
    ASSERT_TRUE(refused.reason.ends_with(" without --alpha-threshold")) << refused.reason;
    bool found = false, okWithoutThreshold = true;
    whenMapping(
        [&](TColourMappingDialog& dialog) {
            plainMapping(dialog);
            QPushButton* ok = dialog.Buttons->button(QDialogButtonBox::Ok);
            // Read after plainMapping() has cleared the threshold's box: OK must be disabled until
            // the box is ticked, or the click further down would prove nothing.
            okWithoutThreshold = ok->isEnabled();
            dialog.UseThreshold->setChecked(true);
            // One more than the pixel's alpha of 128, the smallest threshold that puts the pixel
            // below it.
            dialog.Threshold->setValue(129);
            ok->click();
        },
        found);
    import("glass.png", "glass.bpx", {}, 7);
    ASSERT_TRUE(found);
    EXPECT_FALSE(okWithoutThreshold);
    EXPECT_TRUE(started.dialogs.errors.empty());
    // The pixel of alpha 128 is below the threshold: transparent, given the
    // index the user gives after the dialog.
    EXPECT_EQ(started.dialogs.numbersAsked.size(), 1u);
    EXPECT_EQ(readFile(started.path("glass.bpx")),
              bpxconv("glass.png", {"--nearest", "--alpha-threshold", "129", "--transparent", "7"})
                  .output);
}

// Pixels of alpha 0 at (0, 0) and (5, 2).
PngFileLayout clearPixelsPng() {
    // The first and the last pixel of the image, which lets the test below build its expected
    // indices with front() and back().
    return {
        6, 8, false, {}, {}, rgbaSamples([](std::uint32_t x, std::uint32_t y, std::uint32_t* p) {
            if ((x == 0 && y == 0) || (x == 5 && y == 2))
                p[3] = 0;
        })};
}

TEST_F(Importing, TransparentPixelsBecomeTheIndexTheUserGives) {
    writePicture("sprite.png", clearPixelsPng());
    import("sprite.png", "sprite.bpx", {}, 9);
    ASSERT_EQ(started.dialogs.numbersAsked.size(), 1u);
    const auto& asked = started.dialogs.numbersAsked[0];
    // The question starts at 0 and allows 0 to 255, the range of an index stored in one byte.
    EXPECT_EQ(asked.value, 0);
    EXPECT_EQ(asked.minimum, 0);
    EXPECT_EQ(asked.maximum, 255);
    EXPECT_TRUE(started.dialogs.errors.empty());
    const Bytes image = readFile(started.path("sprite.bpx"));
    EXPECT_EQ(image, bpxconv("sprite.png", {"--transparent", "9"}).output);
    Bytes expected = pixels();
    // No pixel has index 9 by itself, so a 9 anywhere else in the image would show as a
    // difference.
    expected.front() = expected.back() = 9;
    EXPECT_EQ(image, makeBpx(kWidth, kHeight, expected));
}

TEST_F(Importing, CancellingTheTransparentIndexWritesNothing) {
    // A file name is queued although the question is cancelled: an import that went on regardless
    // would write sprite.bpx and fail the last check.
    writePicture("sprite.png", clearPixelsPng());
    import("sprite.png", "sprite.bpx", {}, std::nullopt);
    EXPECT_EQ(started.dialogs.numbersAsked.size(), 1u);
    EXPECT_TRUE(started.dialogs.saves.empty());
    EXPECT_FALSE(written("sprite.bpx"));
}

TEST_F(Importing, CancellingTheSaveDialogWritesNothing) {
    writePicture("edited.png", {6, 8, false, {}, {}, rgbaSamples()});
    import("edited.png", "");
    // The save dialog was shown once and cancelled, so the import got that far and only the answer
    // stopped it.
    EXPECT_EQ(started.dialogs.saves.size(), 1u);
    EXPECT_FALSE(written("edited.bpx"));
    EXPECT_TRUE(started.dialogs.errors.empty());
}

// Pictures refused with bpxconv's reason: nothing written, the picture on
// display and its page as they were.
struct RefusedCase {
    const char* name;
    const char* file;
    // Writes the file to be refused under the given name, using the fixture's sandbox and helpers.
    std::function<void(Importing&, const std::string&)> make;
};

class ImportingRefused : public Importing, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ImportingRefused, ReportsBpxconvsReasonAndChangesNothing) {
    const RefusedCase& c = GetParam();
    c.make(*this, c.file);
    // A picture is put on display first, so that there is a page, an image and a selection that
    // the failed import could disturb.
    openEntry(*form.FileListBox1, "shown.bpx");
    ASSERT_EQ(form.PageControl1->ActivePage(), form.Tab_BPX);
    const int width = form.Image1->Bitmap().Width();
    const std::string reason = bpxconv(c.file).reason;
    // Every text starts with an empty one, so without this check the comparison of the messages
    // below could pass on the path alone.
    ASSERT_FALSE(reason.empty());

    import(c.file, "refused.bpx");
    ASSERT_EQ(started.dialogs.errors.size(), 1u);
    const QString text = started.dialogs.errors[0].text;
    // The window puts the full path before the reason, where bpxconv has only the name it was
    // given. Comparing just the start leaves room for what the dialog adds at the end.
    EXPECT_TRUE(text.startsWith(QString::fromStdString(started.path(c.file) + ": " + reason)))
        << text.toStdString() << "\n"
        << reason;
    EXPECT_TRUE(started.dialogs.saves.empty());
    EXPECT_FALSE(written("refused.bpx"));
    EXPECT_EQ(form.PageControl1->ActivePage(), form.Tab_BPX);
    EXPECT_EQ(form.Image1->Bitmap().Width(), width);
    EXPECT_EQ(form.FileListBox1->FileName(), started.path("shown.bpx"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportingRefused,
    ::testing::Values(
        RefusedCase{"NotAPicture", "notes.png",
                    [](Importing& t, const std::string& file) {
                        // Five bytes of plain text under a PNG name: the extension fits, but the
                        // contents lack PNG's signature.
                        t.started.dir.write(file, Bytes{'n', 'o', 't', 'e', 's'});
                    }},
        RefusedCase{"TooWide", "wide.png",
                    [](Importing& t, const std::string& file) {
                        PngFileLayout layout{0, 8, false, {}, {}, {}};
                        // No samples are listed for this picture, so the layout is told to use
                        // zeros instead. A single row keeps the file small in spite of its width.
                        layout.zeroSamples = true;
                        t.writePicture(file, layout, 65536, 1);
                    }},
        RefusedCase{"Truncated", "cut.png",
                    [](Importing& t, const std::string& file) {
                        t.writePicture(file, {6, 8, false, {}, {}, rgbaSamples()}, kWidth, kHeight);
                        Bytes bytes = readFile(t.started.path(file));
                        // The closing IEND chunk takes 12 bytes, so losing 30 removes it and cuts
                        // into what comes before. The file still starts as a proper PNG.
                        bytes.resize(bytes.size() - 30);
                        t.started.dir.write(file, bytes);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Russian uses the singular form after a number ending in 1, as in 1 and 21, and the plural after
// the others. 11 ends in 1 too but takes the plural, so looking at the last digit alone is not
// enough.
TEST(MissingColoursText, TakesTheCaseOfItsNumber) {
    EXPECT_EQ(MissingColoursText(1), "1 цвета нет в палитре");
    EXPECT_EQ(MissingColoursText(2), "2 цветов нет в палитре");
    EXPECT_EQ(MissingColoursText(11), "11 цветов нет в палитре");
    EXPECT_EQ(MissingColoursText(21), "21 цвета нет в палитре");
}

} // namespace import_test
