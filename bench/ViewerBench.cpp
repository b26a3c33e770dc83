// The viewer's own work on a large picture, beside a memcpy of its pixel
// bytes in the same run:
//  - a double-click on an 8192 × 8192 BPX file, from the call to the picture
//    ready in the control;
//  - one palette choice on that picture;
//  - one repaint of a 1000 × 800 view, for an 8192² and a 1024² picture (the
//    cost must follow the view, not the picture).
//   build/bin/viewer_bench

#include "BenchImages.h"
#include "FileListBox.h"
#include "Format_BPX.h"
#include "Image.h"
#include "MainUnit.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QScrollArea>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// A folder with Pal/003W.PAL, Pal/other.pal and square BPX images, made once
// per run, the working directory while the window lives.
class ViewerFolder {
public:
    ViewerFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ostrevan-viewer-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root_ = pattern;
        std::filesystem::create_directory(root_ / "Pal");
        writePalette("003W.PAL", 1);
        writePalette("other.pal", 2);
        for (int side : {1024, 8192})
            writeSquareBpx(root_ / imageName(side), side);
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
    void select(const std::string& name) {
        TFileListBox& list = *form_->FileListBox1;
        for (int i = 0; i < list.count(); ++i)
            if (list.FileNames()[i] == name)
                list.SetItemIndex(i);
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

ViewerFolder& folder() {
    static ViewerFolder instance;
    return instance;
}

constexpr std::int64_t kPixels8192 = 8192LL * 8192;

void BM_DoubleClickOpen_8192(benchmark::State& state) {
    TForm1& form = folder().form();
    folder().select(ViewerFolder::imageName(8192));
    for (auto _ : state)
        form.FileListBox1DblClick(form.FileListBox1);
    state.SetBytesProcessed(state.iterations() * kPixels8192);
}
BENCHMARK(BM_DoubleClickOpen_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaletteChoice_8192(benchmark::State& state) {
    TForm1& form = folder().form();
    folder().select(ViewerFolder::imageName(8192));
    form.FileListBox1DblClick(form.FileListBox1);
    form.FileListBox2->SetItemIndex(1);
    for (auto _ : state)
        form.FileListBox2Click(form.FileListBox2);
    state.SetBytesProcessed(state.iterations() * kPixels8192);
}
BENCHMARK(BM_PaletteChoice_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy_8192(benchmark::State& state) {
    std::vector<char> source(kPixels8192, 1);
    for (auto _ : state) {
        std::unique_ptr<char, decltype(&std::free)> target(
            static_cast<char*>(std::malloc(kPixels8192)), std::free);
        std::memcpy(target.get(), source.data(), kPixels8192);
        benchmark::DoNotOptimize(target.get());
    }
    state.SetBytesProcessed(state.iterations() * kPixels8192);
}
BENCHMARK(BM_Memcpy_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

// One paint of a 1000 × 800 view in the middle of the picture, into a pixmap
// as the screen would receive it.
void BM_Repaint1000x800(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    TForm1& form = folder().form();
    folder().select(ViewerFolder::imageName(side));
    form.FileListBox1DblClick(form.FileListBox1);
    TImage& image = *form.Image1;
    const QRect view(side / 2 - 500, side / 2 - 400, 1000, 800);
    QPixmap target(view.size());
    for (auto _ : state)
        image.render(&target, QPoint(), QRegion(view));
    state.SetItemsProcessed(state.iterations() * view.width() * view.height());
}
BENCHMARK(BM_Repaint1000x800)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
