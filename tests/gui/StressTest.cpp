// Ten thousand double-clicks on valid and invalid images and palette choices
// in random order: after each one the window is in the state the rules give,
// and memory at the end is what it was after the first hundred (no leak).

#include "BpxFixtures.h"
#include "FileListBox.h"
#include "Format_BPX.h"
#include "Image.h"
#include "PageControl.h"
#include "Sanitizers.h"
#include "StartedWindow.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace stress_test {

constexpr int kActions = 10000;
constexpr int kWarmUp = 100;

// What opening each image must do.
enum class Kind { Picture, Rejected, NoBitmap, Gone };

struct ImageFile {
    std::string name;
    Bytes bytes;
    Kind kind;
    int width = 0, height = 0;
};

std::vector<ImageFile> imageFiles() {
    Bytes wrongSize = makePatternBpx(9, 9);
    wrongSize.pop_back();
    return {{"a.bpx", makePatternBpx(31, 17), Kind::Picture, 31, 17},
            {"b.bpx", makePatternBpx(64, 64), Kind::Picture, 64, 64},
            {"c.bpx", makePatternBpx(5, 3), Kind::Picture, 5, 3},
            {"bad.bpx", wrongSize, Kind::Rejected},
            {"tiny.bpx", {1, 0}, Kind::Rejected},
            {"empty.bpx", makeBpx(0, 9, {}), Kind::NoBitmap},
            {"gone.bpx", makePatternBpx(2, 2), Kind::Gone}};
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Each relayout of a main window starts a zero-length geometry animation that
// is deleted when the animation clock next ticks. Between real clicks time
// passes and it does; here the test moves the clock itself instead of
// sleeping.
class SteppedAnimationClock : public QAnimationDriver {
public:
    SteppedAnimationClock() { install(); }
    ~SteppedAnimationClock() override { uninstall(); }
    qint64 elapsed() const override { return elapsed_; }
    void tick() {
        elapsed_ += 20;
        advance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    qint64 elapsed_ = 0;
};
constexpr int kActionsPerTick = 50;

// The state the window must be in, kept beside it.
struct Expected {
    TTabSheet* page = nullptr;
    bool visible = true;
    int width = 0, height = 0; // 0: no picture yet
    std::size_t errors = 0;
};

TEST(Stress, TenThousandRandomActionsKeepTheRulesAndLeakNothing) {
    const std::vector<ImageFile> images = imageFiles();
    std::vector<std::string> paths{"Pal/003W.PAL", "Pal/b.pal", "Pal/c.pal", "Pal/gone.pal"};
    for (const ImageFile& image : images)
        paths.push_back(image.name);
    StartedWindow started(paths);
    for (const ImageFile& image : images)
        started.dir.write(image.name, image.bytes);
    started.dir.write("Pal/c.pal", Bytes(100, 0x33)); // a short palette
    started.show();
    std::filesystem::remove(started.path("gone.bpx"));
    std::filesystem::remove(started.path("Pal/gone.pal"));
    TForm1& f = *started.form;
    SteppedAnimationClock clock;
    Expected expected{f.Tab_None};

    std::mt19937 random(20261215);
    std::size_t residentAfterWarmUp = 0;
    std::size_t reported = 0; // error boxes shown so far
    for (int action = 0; action < kActions; ++action) {
        if (action == kWarmUp)
            residentAfterWarmUp = residentBytes();
        const bool onPicturePage = f.PageControl1->ActivePage() == f.Tab_BPX;
        if (action % 2 == 0 || !onPicturePage) {
            const ImageFile& image = images[random() % images.size()];
            const auto& names = f.FileListBox1->FileNames();
            f.FileListBox1->SetItemIndex(static_cast<int>(
                std::find(names.begin(), names.end(), image.name) - names.begin()));
            ASSERT_EQ(f.FileListBox1->FileName(), started.path(image.name));
            emit f.FileListBox1->dblClick();
            switch (image.kind) {
            case Kind::Picture:
                expected = {f.Tab_BPX, true, image.width, image.height, expected.errors};
                break;
            case Kind::Rejected:
                expected.page = f.Tab_None;
                expected.visible = false;
                break;
            case Kind::NoBitmap:
                expected.page = f.Tab_BPX;
                expected.visible = true;
                ++expected.errors;
                break;
            case Kind::Gone:
                ++expected.errors;
                break;
            }
        } else {
            if (random() % 4 == 0)
                f.CheckBox1->setChecked(!f.CheckBox1->isChecked());
            f.FileListBox2->SetItemIndex(static_cast<int>(random() % f.FileListBox2->count()));
            emit f.FileListBox2->click();
            if (expected.width != 0) {
                const BmpColourTable& table = f.Image1->Bitmap().ColourTable();
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE(table[i].Blue == Palette[i].Blue &&
                                table[i].Green == Palette[i].Green &&
                                table[i].Red == Palette[i].Red)
                        << "action " << action << ", entry " << i;
            }
        }
        QApplication::processEvents(); // what the event loop does between two user actions
        if (action % kActionsPerTick == kActionsPerTick - 1)
            clock.tick();
        ASSERT_EQ(f.PageControl1->ActivePage(), expected.page) << "action " << action;
        ASSERT_EQ(f.Image1->isVisible(), expected.visible) << "action " << action;
        ASSERT_EQ(f.Image1->Bitmap().Width(), expected.width) << "action " << action;
        ASSERT_EQ(f.Image1->Bitmap().Height(), expected.height) << "action " << action;
        ASSERT_EQ(reported += started.dialogs.errors.size(), expected.errors)
            << "action " << action;
        started.dialogs.errors.clear(); // a box is gone once it is answered
    }
    const std::size_t residentAtEnd = residentBytes();
    std::printf("resident memory: %zu KiB after %d actions, %zu KiB after %d\n",
                residentAfterWarmUp / 1024, kWarmUp, residentAtEnd / 1024, kActions);
    // The sanitizer holds freed memory back on purpose; its leak check at
    // exit speaks for that build instead.
    if (!UnderAddressSanitizer()) {
        EXPECT_LE(residentAtEnd, residentAfterWarmUp + residentAfterWarmUp / 10);
    }
}

} // namespace stress_test
