// The viewer's own work on large pictures, beside a memcpy of the same bytes
// in the same run:
//  - a double-click on a square BPX file of 1024², 8192² and 16384² pixels,
//    from the call to the picture ready in the control;
//  - one palette choice on such a picture, with the allocations it makes
//    (allocs: calls per choice; largest_alloc: bytes of the largest one);
//  - one repaint of a 1000 × 800 view of an 8192² picture at zoom 1, 8 and
//    1/8 (the cost must follow the view, not the picture or the zoom);
//  - lighting one index up by a click on its swatch in the palette panel, on
//    a 1024² and a 16384² picture, from the click to the view painted (must
//    stay flat in the picture's size: only the shown colours change);
//  - one colour of the palette document edited, on a 1024² and a 16384²
//    picture, from the edit to the view painted (flat too: the colour table
//    alone changes, no pixel);
//  - a slider of "Тон, насыщенность, яркость..." moved one step over all 256
//    entries, from the OKLCh colours worked out to the picture's view and a
//    thumbnail grid of at least 100 visible thumbnails painted.
//   build/bin/viewer_bench
//
// Two runs outside Google Benchmark, each on its own, for whole-process
// figures:
//   /usr/bin/time -v build/bin/viewer_bench --open-once=8192
//     opens one picture of that side into an empty window and ends (side 0:
//     the window alone); "Maximum resident set size" is the peak.
//   /usr/bin/time -v build/bin/viewer_bench --largest [--dense]
//     opens, recolours, scrolls through and saves the largest legal picture,
//     65535² from a sparse file (needs about 4.3 GB of memory and of disk).
//   build/bin/viewer_bench --largest-view [--dense]
//     a memcpy of 65535² bytes into fresh memory, then the open of the
//     65535² picture and the ratio of the two; then, in a view of
//     1920 × 1080, fits it to the window and paints the view at every zoom
//     from 1/1024 to 16 (twice: the first paint after a zoom also lays the
//     scroll area out), once with the pixel grid; each step's time in
//     milliseconds. The picked copy is made with the open. --dense (also
//     after --largest): the file holds real pixels, 4 GiB written first and
//     so read from the page cache, instead of a hole.
//   build/bin/viewer_bench --thumbnails
//     a folder of 10,000 BPX images of 64² to 1024² (sparse files) in a
//     1920 × 1080 view: thumbnails on and the grid painted, every visible
//     thumbnail made, a palette choice, a page scrolled, a jump to the end
//     and a fast scroll back to the middle (each until the thumbnails then
//     visible are painted, with the count of thumbnails made on the way), the
//     peak memory.
//   build/bin/viewer_bench --largest-steps
//     a folder of 24 pictures of 65535² (sparse files) in the thumbnail
//     grid: the right arrow key pressed from the first thumbnail to the
//     last, 20 ms apart, as a user steps through it; each key's handling in
//     milliseconds (the size fields follow the selection, the pixels are
//     not read) and the longest time the GUI thread left a 1 ms timer
//     waiting meanwhile, which must stay under 50 ms; beside it the same
//     wait with the window at rest for as long, the machine's own noise.

#include "AllocationCount.h"
#include "BenchImages.h"
#include "FileListBox.h"
#include "Format_BPX.h"
#include "Image.h"
#include "MainUnit.h"
#include "OkLab.h"
#include "PaletteDocument.h"
#include "PalettePanel.h"
#include "PaletteView.h"
#include "ScrollBox.h"
#include "StaticText.h"
#include "ThumbnailGrid.h"
#include "ThumbnailView.h"
#include "ViewMenu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

// --dense: the 65535² file holds a pattern of pixels, not a hole.
bool denseLargest = false;

// A folder with Pal/003W.PAL, Pal/other.pal and the pictures, the working
// directory while the window lives.
class ViewerFolder {
public:
    explicit ViewerFolder(const std::vector<int>& sides, bool largest = false) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ostrevan-viewer-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root_ = pattern;
        std::filesystem::create_directory(root_ / "Pal");
        writePalette("003W.PAL", 1);
        writePalette("other.pal", 2);
        for (int side : sides)
            writeSquareBpx(root_ / imageName(side), side);
        if (largest && denseLargest)
            writeSquareBpx(root_ / imageName(65535), 65535);
        else if (largest)
            writeLargestSparseBpx(root_ / imageName(65535));
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
        Format_BPX::Initialization();
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
        form_->show();
        QApplication::processEvents();
    }
    ~ViewerFolder() {
        form_.reset();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TForm1& form() { return *form_; }
    const std::filesystem::path& root() const { return root_; }
    void open(int side) {
        TFileListBox& list = *form_->FileListBox1;
        for (int i = 0; i < list.count(); ++i)
            if (list.FileNames()[i] == imageName(side))
                list.SetItemIndex(i);
        form_->FileListBox1DblClick(&list);
    }
    // Chooses a palette by index in the list, as a click does.
    void choosePalette(int index) {
        form_->FileListBox2->SetItemIndex(index);
        form_->FileListBox2Click(form_->FileListBox2);
    }
    static std::string imageName(int side) { return "image" + std::to_string(side) + ".bpx"; }

private:
    void writePalette(const std::string& name, int seed) {
        std::vector<char> bytes(768);
        for (int i = 0; i < 768; ++i)
            bytes[i] = static_cast<char>(i * seed);
        std::ofstream(root_ / "Pal" / name, std::ios::binary).write(bytes.data(), 768);
    }
    std::filesystem::path root_, previous_;
    std::unique_ptr<TForm1> form_;
};

// Made on first use; ended in main() while Qt still runs, so that the
// window closes and the folder goes.
std::unique_ptr<ViewerFolder> sharedFolder;

ViewerFolder& folder() {
    if (!sharedFolder)
        sharedFolder = std::make_unique<ViewerFolder>(std::vector<int>{1024, 8192, 16384});
    return *sharedFolder;
}

std::int64_t pixelsOf(const benchmark::State& state) {
    return state.range(0) * state.range(0);
}

void BM_DoubleClickOpen(benchmark::State& state) {
    folder().open(int(state.range(0)));
    for (auto _ : state)
        folder().open(int(state.range(0)));
    state.SetBytesProcessed(state.iterations() * pixelsOf(state));
}
BENCHMARK(BM_DoubleClickOpen)
    ->Arg(1024)
    ->Arg(8192)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Copies `source` into fresh memory, pages never touched before (mapped
// anew: a malloc of a block freed just before would hand back warm pages).
void copyIntoFreshMemory(const std::vector<char>& source) {
    void* target =
        ::mmap(nullptr, source.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (target == MAP_FAILED)
        std::abort();
    std::memcpy(target, source.data(), source.size());
    benchmark::DoNotOptimize(target);
    ::munmap(target, source.size());
}

// Into fresh memory each time.
void BM_Memcpy(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(pixelsOf(state));
    std::vector<char> source(size, 1);
    for (auto _ : state) {
        copyIntoFreshMemory(source);
    }
    state.SetBytesProcessed(state.iterations() * pixelsOf(state));
}
BENCHMARK(BM_Memcpy)
    ->Arg(1024)
    ->Arg(8192)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The two palettes in turn, as stepping through the list does.
void BM_PaletteChoice(benchmark::State& state) {
    folder().open(int(state.range(0)));
    int next = 0;
    ResetAllocationCount();
    for (auto _ : state) {
        folder().choosePalette(next);
        next = 1 - next;
    }
    AllocationCount count = CurrentAllocationCount();
    state.counters["allocs"] =
        benchmark::Counter(double(count.calls), benchmark::Counter::kAvgIterations);
    state.counters["largest_alloc"] = double(count.largest);
}
BENCHMARK(BM_PaletteChoice)
    ->Arg(1024)
    ->Arg(8192)
    ->Arg(16384)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

TZoom zoomOf(std::int64_t code) {
    return code > 0 ? TZoom::Magnify(int(code)) : TZoom::Reduce(int(-code));
}

// One paint of a 1000 × 800 view in the middle of the 8192² picture at a
// zoom (argument n: n to 1; -d: 1 to d), into a pixmap as the screen would
// receive it.
void BM_Repaint1000x800(benchmark::State& state) {
    folder().open(8192);
    TImage& image = *folder().form().Image1;
    image.SetZoom(zoomOf(state.range(0)));
    const QRect view(image.width() / 2 - 500, image.height() / 2 - 400, 1000, 800);
    QPixmap target(view.size());
    for (auto _ : state)
        image.render(&target, QPoint(), QRegion(view));
    state.SetItemsProcessed(state.iterations() * view.width() * view.height());
}
BENCHMARK(BM_Repaint1000x800)
    ->Arg(1)
    ->Arg(8)
    ->Arg(-8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A click on a swatch, lighting its index up and putting it out in turn,
// then the view painted as the screen would receive it.
void BM_LightUpIndex(benchmark::State& state) {
    folder().open(int(state.range(0)));
    TForm1& form = folder().form();
    QWidget* view = form.ScrollBox1->viewport();
    QPixmap target(view->size());
    for (auto _ : state) {
        emit form.PaletteView->PalettePanel->swatchClicked(37);
        view->render(&target);
    }
    form.Image1->SetLitIndex(std::nullopt);
    state.counters["view_pixels"] = double(view->width()) * view->height();
}
BENCHMARK(BM_LightUpIndex)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------
// Whole-process runs.

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident memory so far, in MiB.
double peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024;
    return -1;
}

template <typename Step> double timed(const char* what, Step step) {
    auto start = std::chrono::steady_clock::now();
    step();
    const double seconds = secondsSince(start);
    std::printf("%-40s %9.3f s   peak RSS %8.1f MiB\n", what, seconds, peakResidentMiB());
    return seconds;
}

// A memcpy of the 65535² picture's pixels into fresh memory, the yardstick
// of the open in the same run; the source is made and dropped untimed.
double timedLargestMemcpy() {
    const std::size_t size = std::size_t(65535) * 65535;
    std::vector<char> source(size, 1);
    return timed("memcpy of the pixels", [&] { copyIntoFreshMemory(source); });
}

void printOpenToMemcpy(double open, double copy) {
    std::printf("open / memcpy: %.2f\n", open / copy);
}

int openOnce(int side) {
    ViewerFolder viewer(side > 0 ? std::vector<int>{side} : std::vector<int>{});
    std::printf("picture %d x %d: %.1f MiB of pixels\n", side, side,
                double(side) * side / (1 << 20));
    timed("window started", [] {});
    if (side > 0)
        timed("opened", [&] { viewer.open(side); });
    return viewer.form().Image1->Bitmap().Width() == side || side == 0 ? 0 : 1;
}

// Scrolls the view to a place and paints it as the screen would.
void paintViewAt(TForm1& form, double fractionX, double fractionY) {
    QScrollBar* h = form.ScrollBox1->horizontalScrollBar();
    QScrollBar* v = form.ScrollBox1->verticalScrollBar();
    h->setValue(int(h->maximum() * fractionX));
    v->setValue(int(v->maximum() * fractionY));
    QWidget* view = form.ScrollBox1->viewport();
    QPixmap target(view->size());
    view->render(&target);
}

int largest() {
    ViewerFolder viewer({}, true);
    TForm1& form = viewer.form();
    form.resize(1329, 868); // a view of about 1000 × 800
    QApplication::processEvents();
    std::printf("picture 65535 x 65535: %.1f MiB of pixels\n", 65535.0 * 65535 / (1 << 20));
    timed("opened", [&] { viewer.open(65535); });
    const TBitmap& bitmap = form.Image1->Bitmap();
    if (bitmap.Width() != 65535)
        return 1;
    timed("palette chosen", [&] { viewer.choosePalette(1); });
    timed("palette chosen again", [&] { viewer.choosePalette(0); });
    timed("view painted at the top left", [&] { paintViewAt(form, 0, 0); });
    timed("view scrolled to the middle, painted", [&] { paintViewAt(form, 0.5, 0.5); });
    timed("view scrolled to the bottom right, painted", [&] { paintViewAt(form, 1, 1); });
    timed("zoomed to 1/16, painted", [&] {
        form.ScrollBox1->ZoomAt(TZoom::Reduce(16), QPoint(0, 0));
        paintViewAt(form, 1, 1);
    });
    timed("zoomed to 16, painted", [&] {
        form.ScrollBox1->ZoomAt(TZoom::Magnify(16), QPoint(0, 0));
        paintViewAt(form, 0.5, 0.5);
    });
    const auto saved = viewer.root() / "saved.bmp";
    timed("saved", [&] { bitmap.SaveToFile(saved.string()); });
    std::printf("saved file: %ju bytes\n", std::uintmax_t(std::filesystem::file_size(saved)));
    return 0;
}

double millisecondsOf(const std::function<void()>& step) {
    auto start = std::chrono::steady_clock::now();
    step();
    return secondsSince(start) * 1000;
}

std::string zoomName(TZoom zoom) {
    return zoom.Reduction() > 1 ? "1/" + std::to_string(zoom.Reduction())
                                : std::to_string(zoom.Magnification());
}

// Grows the window until the picture area, without scroll bars, is that size.
void sizeViewTo(TForm1& form, QSize view) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QSize now = form.ScrollBox1->maximumViewportSize();
        if (now == view)
            return;
        form.resize(form.size() + (view - now));
        QApplication::processEvents();
    }
}

int largestView() {
    ViewerFolder viewer({}, true);
    TForm1& form = viewer.form();
    sizeViewTo(form, QSize(1920, 1080));
    const QSize area = form.ScrollBox1->maximumViewportSize();
    std::printf("picture 65535 x 65535 in a view of %d x %d\n", area.width(), area.height());
    const double copy = timedLargestMemcpy();
    printOpenToMemcpy(timed("opened", [&] { viewer.open(65535); }), copy);
    if (form.Image1->Bitmap().Width() != 65535)
        return 1;
    QWidget* view = form.ScrollBox1->viewport();
    QPixmap target(view->size());
    auto paint = [&] { view->render(&target); };
    const double fit = millisecondsOf([&] { form.View->FitToWindowItem->trigger(); });
    const double fitPaint = millisecondsOf(paint);
    std::printf("%-28s %8.3f ms, painted in %8.3f ms, again in %8.3f ms\n",
                ("fit to window (" + zoomName(form.Image1->Zoom()) + ")").c_str(), fit, fitPaint,
                millisecondsOf(paint));
    form.ScrollBox1->ZoomAt(TZoom::Reduce(TZoom::MaxReduction), QPoint(0, 0));
    for (TZoom zoom = form.Image1->Zoom();; zoom = zoom.In()) {
        const double step =
            millisecondsOf([&] { form.ScrollBox1->ZoomAt(zoom, view->rect().center()); });
        const double painted = millisecondsOf(paint);
        std::printf("zoom %-23s %8.3f ms, painted in %8.3f ms, again in %8.3f ms\n",
                    zoomName(zoom).c_str(), step, painted, millisecondsOf(paint));
        if (zoom.In() == zoom)
            break;
    }
    form.View->PixelGridItem->setChecked(true);
    std::printf("%-28s painted in %8.3f ms\n", "zoom 16 with the pixel grid",
                millisecondsOf(paint));
    return 0;
}

// A BPX file of that size whose pixels the file system holds as a hole.
void writeSparseBpx(const std::filesystem::path& file, int width, int height) {
    {
        std::ofstream out(file, std::ios::binary);
        const char header[4] = {char(width & 0xFF), char(width >> 8), char(height & 0xFF),
                                char(height >> 8)};
        out.write(header, 4);
    }
    std::filesystem::resize_file(file, 4 + std::uintmax_t(width) * std::uintmax_t(height));
}

// The rows whose cells the grid shows now.
std::vector<int> visibleRows(const TThumbnailGrid& grid) {
    std::vector<int> rows;
    const QRect view = grid.viewport()->rect();
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        if (grid.visualRect(grid.model()->index(row, 0)).intersects(view))
            rows.push_back(row);
    return rows;
}

int thumbnails() {
    constexpr int Count = 10000;
    ViewerFolder viewer({});
    TForm1& form = viewer.form();
    const auto folder = viewer.root() / "many";
    std::filesystem::create_directory(folder);
    for (int i = 0; i < Count; ++i) {
        const int side = 64 + (i * 97) % (1024 - 64 + 1);
        char name[32];
        std::snprintf(name, sizeof name, "image%05d.bpx", i);
        writeSparseBpx(folder / name, side, 64 + (i * 31) % (1024 - 64 + 1));
    }
    form.FileListBox1->SetDirectory(folder.string());
    sizeViewTo(form, QSize(1920, 1080));
    std::printf("%d pictures, view %d x %d\n", int(form.FileListBox1->FileNames().size()),
                form.ScrollBox1->maximumViewportSize().width(),
                form.ScrollBox1->maximumViewportSize().height());
    TThumbnailGrid& grid = *form.ThumbnailView->Thumbnails;
    QPixmap target(form.ScrollBox1->maximumViewportSize());
    auto paint = [&] { grid.viewport()->render(&target); };
    timed("thumbnails on, grid painted", [&] {
        form.ThumbnailView->ThumbnailsItem->setChecked(true);
        QApplication::processEvents();
        paint();
    });
    timed("every visible thumbnail made", [&] {
        const std::vector<int> rows = visibleRows(grid);
        auto allMade = [&] {
            return std::all_of(rows.begin(), rows.end(), [&](int row) { return grid.IsMade(row); });
        };
        while (!allMade())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        paint();
        std::printf("(%zu visible) ", rows.size());
    });
    timed("palette chosen, grid painted", [&] {
        viewer.choosePalette(1);
        QApplication::processEvents();
        paint();
    });
    for (int page = 1; page <= 3; ++page)
        timed("scrolled a page, painted", [&] {
            QScrollBar* bar = grid.verticalScrollBar();
            bar->setValue(bar->value() + bar->pageStep());
            paint();
        });
    // From the last scroll of a move to every visible thumbnail painted:
    // what the user waits for once the grid stands still.
    auto visibleMadeAndPainted = [&] {
        const std::vector<int> rows = visibleRows(grid);
        while (!std::all_of(rows.begin(), rows.end(), [&](int row) { return grid.IsMade(row); }))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        paint();
    };
    int made = 0;
    QObject::connect(&grid, &TThumbnailGrid::made, [&made] { ++made; });
    QScrollBar* bar = grid.verticalScrollBar();
    timed("jumped to the end, visible painted", [&] {
        bar->setValue(bar->maximum());
        paint();
        visibleMadeAndPainted();
    });
    std::printf("%d thumbnails made on the way\n", made);
    // A fast scroll: a page at a time up to the middle, each page painted and
    // the events of the moment handled, as a dragged scroll bar goes.
    made = 0;
    const int pages = (bar->maximum() / 2) / bar->pageStep();
    timed("scrolled fast to the middle", [&] {
        for (int page = 0; page < pages; ++page) {
            bar->setValue(bar->value() - bar->pageStep());
            paint();
            QApplication::processEvents();
        }
    });
    timed("then visible painted", visibleMadeAndPainted);
    std::printf("%d pages scrolled, %d thumbnails made on the way\n", pages, made);
    return 0;
}

// The GUI thread's longest wait between two ticks of a 1 ms timer while it
// lives: what a user would feel as the window not answering.
class LongestGap {
public:
    LongestGap() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        timer_.start(1);
    }
    qint64 milliseconds() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Runs the event loop for that long.
void settle(int milliseconds) {
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

int largestSteps() {
    constexpr int Count = 24;
    ViewerFolder viewer({});
    TForm1& form = viewer.form();
    const auto folder = viewer.root() / "largest";
    std::filesystem::create_directory(folder);
    for (int i = 0; i < Count; ++i)
        writeLargestSparseBpx(folder / ("image" + std::to_string(100 + i) + ".bpx"));
    form.FileListBox1->SetDirectory(folder.string());
    form.resize(1329, 868);
    form.ThumbnailView->ThumbnailsItem->setChecked(true);
    QApplication::processEvents();
    TThumbnailGrid& grid = *form.ThumbnailView->Thumbnails;
    grid.SelectRow(0);
    std::printf("%d pictures of 65535 x 65535 in the thumbnail grid\n", Count);
    // The grid laid out and painted, the first thumbnails asked for.
    const double shown = millisecondsOf([] { settle(200); });
    std::printf("grid shown and settled (200 ms given): %.1f ms\n", shown);
    {
        LongestGap idle;
        settle(20 * (Count - 1));
        std::printf("longest wait of the GUI thread at rest, as long: %lld ms\n",
                    (long long)idle.milliseconds());
    }
    std::vector<double> steps;
    LongestGap gap;
    for (int row = 1; row < Count; ++row) {
        steps.push_back(millisecondsOf([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(&grid, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(&grid, &release);
        }));
        settle(20); // time for the timer and the thumbnails' workers
    }
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    std::printf("arrow key handled: median %.3f ms, longest %.3f ms\n", sorted[sorted.size() / 2],
                sorted.back());
    std::printf("longest wait of the GUI thread while stepping: %lld ms\n",
                (long long)gap.milliseconds());
    std::printf("selected row %d, size fields %s x %s, picture read: %s\n",
                form.FileListBox1->ItemIndex(), qPrintable(form.StaticText1->text()),
                qPrintable(form.StaticText2->text()), form.Image1->Bitmap().Empty() ? "no" : "yes");
    return form.FileListBox1->ItemIndex() == Count - 1 ? 0 : 1;
}

} // namespace

// ---------------------------------------------------------------------------
// Editing the palette.

// Index 37 given a new colour each time, as the colour dialog's OK gives it.
void BM_EditOneColour(benchmark::State& state) {
    folder().open(int(state.range(0)));
    TForm1& form = folder().form();
    TPaletteDocument& document = *form.PaletteDocument;
    const TPalette before = document.Colours();
    QWidget* view = form.ScrollBox1->viewport();
    QPixmap target(view->size());
    TPaletteEntry colour{};
    for (auto _ : state) {
        ++colour.Red;
        document.Edit("Цвет", 37, {colour});
        view->render(&target);
    }
    document.Reset(before, document.FileName(), document.Format());
}
BENCHMARK(BM_EditOneColour)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hue slider moved one degree at a time over the whole palette, shown as
// the dialog shows it (a preview), with 100 pictures of 256² in the grid.
void BM_HueSliderOverThumbnails(benchmark::State& state) {
    ViewerFolder& viewer = folder();
    viewer.open(1024);
    TForm1& form = viewer.form();
    const auto many = viewer.root() / "hundred";
    std::filesystem::create_directory(many);
    for (int i = 0; i < 100; ++i)
        writeSquareBpx(many / ("image" + std::to_string(100 + i) + ".bpx"), 256);
    form.FileListBox1->SetDirectory(many.string());
    sizeViewTo(form, QSize(2000, 1400));
    TThumbnailGrid& grid = *form.ThumbnailView->Thumbnails;
    form.ThumbnailView->ThumbnailsItem->setChecked(true);
    QApplication::processEvents();
    const std::vector<int> rows = visibleRows(grid);
    while (!std::all_of(rows.begin(), rows.end(), [&](int row) { return grid.IsMade(row); }))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QPixmap gridTarget(grid.viewport()->size());
    QPixmap pictureTarget(form.ScrollBox1->viewport()->size());

    TPaletteDocument& document = *form.PaletteDocument;
    const TPalette before = document.Colours();
    std::vector<TPaletteEntry> turned(256);
    int hue = 0;
    for (auto _ : state) {
        hue = hue == 180 ? -180 : hue + 1;
        for (std::size_t i = 0; i < 256; ++i)
            turned[i] = AdjustedInOkLch(before[i], hue, 1.0, 1.0);
        document.Preview(0, turned);
        grid.viewport()->render(&gridTarget);
        form.ScrollBox1->viewport()->render(&pictureTarget);
    }
    document.CancelPreview();
    state.counters["visible_thumbnails"] = double(rows.size());
    form.ThumbnailView->ThumbnailsItem->setChecked(false);
    form.FileListBox1->SetDirectory(viewer.root().string());
}
BENCHMARK(BM_HueSliderOverThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 2 && std::strncmp(argv[1], "--open-once=", 12) == 0)
        return openOnce(std::atoi(argv[1] + 12));
    denseLargest = argc == 3 && std::strcmp(argv[2], "--dense") == 0;
    if (denseLargest)
        --argc;
    if (argc == 2 && std::strcmp(argv[1], "--largest") == 0)
        return largest();
    if (argc == 2 && std::strcmp(argv[1], "--largest-view") == 0)
        return largestView();
    if (argc == 2 && std::strcmp(argv[1], "--thumbnails") == 0)
        return thumbnails();
    if (argc == 2 && std::strcmp(argv[1], "--largest-steps") == 0)
        return largestSteps();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedFolder.reset();
    return 0;
}
