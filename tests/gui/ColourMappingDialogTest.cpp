// "Подбор цветов" through the real window: a true-colour picture imported
// with the dialog's choices gives the bytes bpxconv writes with the same
// options, the dialog's own result is those indices, "Отмена" writes nothing,
// the last choice comes back the next time, and a large result shows its rows
// as they are done.

#include "ColourMappingDialog.h"
#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "MappingPreview.h"
#include "PictureFixtures.h"
#include "StartedWindow.h"
#include "WhenModal.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

namespace colour_mapping_dialog_test {

constexpr std::uint32_t kWidth = 16, kHeight = 12;

// A smooth ramp of colours, few of them in the palette; `alpha` gives each
// pixel's alpha.
PngFileLayout rampPng(const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& alpha) {
    std::vector<std::uint32_t> samples;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            samples.insert(samples.end(), {x * 16, y * 21, (x + y) * 9, alpha(x, y)});
    return {6, 8, false, {}, {}, samples};
}

std::uint32_t opaque(std::uint32_t, std::uint32_t) {
    return 255;
}

// Alpha 40 down the second column, 170 down the third.
std::uint32_t softEdge(std::uint32_t x, std::uint32_t) {
    return x == 1 ? 40 : x == 2 ? 170 : 255;
}

// The dialog's controls set as a row says; `args` are bpxconv's options for
// the same choice.
struct Choice {
    std::string name;
    bool soft = false; // the picture with partial alpha
    int distance = 0, dither = 0, strength = 100;
    std::optional<int> threshold;
    std::optional<QColor> matte;
    QString indices;
    std::optional<int> transparent; // the index asked for after the dialog
    std::vector<std::string> args;
};

inline void PrintTo(const Choice& c, std::ostream* out) {
    *out << c.name;
}

std::vector<Choice> choices() {
    const char* distances[] = {"rgb", "oklab", "ciede2000"};
    const char* dithers[] = {"none", "ordered", "floyd-steinberg"};
    std::vector<Choice> rows;
    for (int d = 0; d < 3; ++d)
        for (int k = 0; k < 3; ++k) {
            Choice c;
            c.name = std::string(distances[d]) + "_" + dithers[k];
            std::replace(c.name.begin(), c.name.end(), '-', '_');
            c.distance = d;
            c.dither = k;
            c.strength = k == 2 ? 60 : 100;
            c.args = {"--distance", distances[d],        "--dither",
                      dithers[k],   "--dither-strength", std::to_string(c.strength)};
            rows.push_back(c);
        }
    Choice threshold;
    threshold.name = "threshold";
    threshold.soft = true;
    threshold.threshold = 100;
    threshold.transparent = 5;
    threshold.args = {"--nearest", "--alpha-threshold", "100", "--transparent", "5"};
    rows.push_back(threshold);
    Choice matte;
    matte.name = "threshold_matte";
    matte.soft = true;
    matte.distance = 1;
    matte.dither = 2;
    matte.threshold = 30;
    matte.matte = QColor(0x33, 0x66, 0x99);
    matte.args = {"--distance",        "oklab", "--dither", "floyd-steinberg",
                  "--alpha-threshold", "30",    "--matte",  "336699"};
    rows.push_back(matte);
    Choice indices;
    indices.name = "indices";
    indices.distance = 2;
    indices.dither = 1;
    indices.strength = 70;
    indices.indices = "16-31, 48-255";
    indices.args = {"--distance",        "ciede2000", "--dither",  "ordered",
                    "--dither-strength", "70",        "--indices", "16-31,48-255"};
    rows.push_back(indices);
    return rows;
}

// The window, with the two pictures in its folder.
class MappingDialogTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(writePng(started.path("ramp.png"), kWidth, kHeight, rampPng(opaque)));
        ASSERT_TRUE(writePng(started.path("soft.png"), kWidth, kHeight, rampPng(softEdge)));
        started.show();
    }

    // "Импорт изображения..." of `picture` into `target` (empty: the save
    // dialog is cancelled), the mapping dialog handed to `act`, which must
    // close it; false when no dialog came.
    bool import(const std::string& picture, const std::string& target,
                const std::function<void(TColourMappingDialog&)>& act,
                std::optional<int> transparent = {}) {
        started.dialogs.openedName = started.path(picture);
        started.dialogs.numberAnswer = transparent;
        started.dialogs.saveAnswer = !target.empty();
        started.dialogs.savedName = target.empty() ? "" : started.path(target);
        bool found = false;
        whenModal<TColourMappingDialog>(
            [act](TColourMappingDialog* dialog) {
                act(*dialog);
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog->reject();
                }
            },
            found);
        started.form->N4->trigger();
        return found;
    }

    // bpxconv -t bpx on the picture with these options: its BPX file.
    Bytes bpxconv(const std::string& picture, std::vector<std::string> args) {
        std::filesystem::remove_all(started.path("by-bpxconv"));
        args.insert(args.begin(), {"-t", "bpx", "-o", "by-bpxconv/"});
        args.push_back(picture);
        const RunResult run = runBpxconv(started.folder(), args);
        EXPECT_EQ(run.status, 0) << run.err;
        return readFile(started.path(
            "by-bpxconv/" + std::filesystem::path(picture).replace_extension(".bpx").string()));
    }

    StartedWindow started{{"Pal/003W.PAL", "Pal/fire.pal"}};
};

void setMatte(TColourMappingDialog& dialog, const QColor& colour) {
    bool found = false;
    whenModal<QColorDialog>(
        [colour](QColorDialog* colours) {
            colours->setCurrentColor(colour);
            colours->accept();
        },
        found);
    dialog.UseMatte->setChecked(true);
    dialog.MatteButton->click();
    EXPECT_TRUE(found);
}

void choose(TColourMappingDialog& dialog, const Choice& c) {
    dialog.Distance->setCurrentIndex(c.distance);
    dialog.Dither->setCurrentIndex(c.dither);
    dialog.Strength->setValue(c.strength);
    dialog.UseThreshold->setChecked(c.threshold.has_value());
    if (c.threshold)
        dialog.Threshold->setValue(*c.threshold);
    if (c.matte)
        setMatte(dialog, *c.matte);
    else
        dialog.UseMatte->setChecked(false);
    dialog.Indices->setText(c.indices);
}

// The indices on show in the dialog's result, rows top first.
Bytes shownIndices(TColourMappingDialog& dialog) {
    const QImage& result = dialog.Preview->Result();
    Bytes indices;
    for (int y = 0; y < result.height(); ++y)
        indices.insert(indices.end(), result.constScanLine(y),
                       result.constScanLine(y) + result.width());
    return indices;
}

class MappingChoices : public MappingDialogTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(MappingChoices, ImportBpxconvsBytesAndShowTheirIndices) {
    const Choice& c = GetParam();
    const std::string picture = c.soft ? "soft.png" : "ramp.png";
    const Bytes expected = bpxconv(picture, c.args);
    ASSERT_EQ(expected.size(), 4 + kWidth * kHeight);
    Bytes shown;
    ASSERT_TRUE(import(
        picture, "mapped.bpx",
        [&](TColourMappingDialog& dialog) {
            choose(dialog, c);
            // Each change above restarted the work: what
            // shows at last is for the last choice.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Working(); }, 10000));
            shown = shownIndices(dialog);
            dialog.Buttons->button(QDialogButtonBox::Ok)->click();
        },
        c.transparent));
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_EQ(readFile(started.path("mapped.bpx")), expected);
    // The dialog shows transparent pixels in index 0 until an index is given.
    if (!c.transparent)
        EXPECT_EQ(shown, Bytes(expected.begin() + 4, expected.end()));
}

INSTANTIATE_TEST_SUITE_P(Rows, MappingChoices, ::testing::ValuesIn(choices()),
                         [](const auto& info) { return info.param.name; });

TEST_F(MappingDialogTest, CancelWritesNothingAndTheLastChoiceComesBack) {
    ASSERT_TRUE(import("ramp.png", "first.bpx", [](TColourMappingDialog& dialog) {
        dialog.Distance->setCurrentIndex(2);
        dialog.Dither->setCurrentIndex(2);
        dialog.Strength->setValue(35);
        dialog.UseThreshold->setChecked(true);
        dialog.Threshold->setValue(77);
        setMatte(dialog, QColor(0x12, 0x34, 0x56));
        dialog.Indices->setText("1-200");
        dialog.Buttons->button(QDialogButtonBox::Ok)->click();
    }));
    ASSERT_TRUE(std::filesystem::exists(started.path("first.bpx")));

    // A cancelled choice writes nothing and is not remembered.
    ASSERT_TRUE(import("ramp.png", "second.bpx", [](TColourMappingDialog& dialog) {
        dialog.Distance->setCurrentIndex(0);
        dialog.Indices->setText("3-9");
        dialog.Buttons->button(QDialogButtonBox::Cancel)->click();
    }));
    EXPECT_FALSE(std::filesystem::exists(started.path("second.bpx")));
    EXPECT_EQ(started.dialogs.saves.size(), 1u);

    ColourMapping shown;
    ASSERT_TRUE(import("ramp.png", "", [&](TColourMappingDialog& dialog) {
        EXPECT_EQ(dialog.Distance->currentText(), "CIEDE2000");
        EXPECT_EQ(dialog.Dither->currentText(), "Флойд–Стейнберг");
        EXPECT_EQ(dialog.Matte(), QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(dialog.Indices->text(), "1-200");
        shown = dialog.Mapping();
        dialog.Buttons->button(QDialogButtonBox::Cancel)->click();
    }));
    EXPECT_EQ(shown.ditherStrength, 35);
    EXPECT_EQ(shown.alphaThreshold, std::optional<std::uint8_t>(77));
    EXPECT_EQ(shown.matte, (std::optional<MatteColour>(MatteColour{0x12, 0x34, 0x56})));
}

TEST_F(MappingDialogTest, OkWaitsForAValidIndexList) {
    const std::pair<QString, bool> lists[] = {{"", true},     {"0-255", true}, {" 4, 9-12 ", true},
                                              {"9-3", false}, {"256", false},  {"1;2", false},
                                              {"-", false}};
    ASSERT_TRUE(import("ramp.png", "", [&](TColourMappingDialog& dialog) {
        for (const auto& [text, valid] : lists) {
            dialog.Indices->setText(text);
            EXPECT_EQ(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled(), valid)
                << text.toStdString();
        }
        dialog.Buttons->button(QDialogButtonBox::Cancel)->click();
    }));
}

// The rows on show of the dialog's result, top first.
Bytes shownRows(TColourMappingDialog& dialog) {
    const QImage& result = dialog.Preview->Result();
    Bytes indices;
    for (int y = 0; y < dialog.Preview->ResultRows(); ++y)
        indices.insert(indices.end(), result.constScanLine(y),
                       result.constScanLine(y) + result.width());
    return indices;
}

// A picture large enough that error diffusion by CIEDE2000 takes many looks
// for rows: some of its rows show while the rest are being worked out, and
// they are the rows of the finished result.
TEST(MappingDialogRows, ShowBeforeTheEndAndStayAsTheyWere) {
    auto picture = std::make_shared<RgbaPicture>();
    picture->width = 1024;
    picture->height = 512;
    for (std::uint32_t y = 0; y < picture->height; ++y)
        for (std::uint32_t x = 0; x < picture->width; ++x)
            picture->pixels.insert(picture->pixels.end(), {std::uint8_t(x / 4), std::uint8_t(y / 2),
                                                           std::uint8_t((x ^ y) & 0xFF), 255});
    TPalette palette{};
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i),
                                   std::uint8_t(i * 7 % 256), 0};
    ColourMapping mapping;
    mapping.distance = ColourDistance::Ciede2000;
    mapping.dither = DitherKind::FloydSteinberg;
    TColourMappingDialog dialog(picture, palette, std::nullopt, false, mapping);
    ASSERT_TRUE(dialog.Working());

    Bytes early;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int rows = dialog.Preview->ResultRows();
            if (dialog.Working() && rows > 0 && rows < int(picture->height))
                early = shownRows(dialog);
            return !early.empty() || !dialog.Working();
        },
        60000));
    ASSERT_FALSE(early.empty()) << "no rows showed before the result was done";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Working(); }, 60000));
    EXPECT_EQ(dialog.Preview->ResultRows(), int(picture->height));
    const Bytes whole = shownRows(dialog);
    ASSERT_EQ(whole.size(), std::size_t(picture->width) * picture->height);
    EXPECT_TRUE(std::equal(early.begin(), early.end(), whole.begin()))
        << "rows shown early changed by the end";
}

} // namespace colour_mapping_dialog_test
