// Pointing the image list at a folder of 10,000 BPX files (and 500 other
// files), from an empty folder: reading, matching, sorting, filling the list
// and the layout and painting that follow before the window answers again.
//   build/bin/file_list_bench

#include "FileListBox.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kImages = 10000;
constexpr int kOthers = 500;

// Made once per run, removed at the end.
class BenchFolders {
public:
    BenchFolders() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ostrevan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root_ = pattern;
        std::filesystem::create_directory(empty());
        std::filesystem::create_directory(full());
        const char bpx[] = {1, 0, 1, 0, 7}; // 1 x 1
        for (int i = 0; i < kImages; ++i)
            std::ofstream(full() / ("IMAGE" + std::to_string(i * 7919 % kImages) + ".BPX"),
                          std::ios::binary)
                .write(bpx, sizeof bpx);
        for (int i = 0; i < kOthers; ++i)
            std::ofstream(full() / ("palette" + std::to_string(i) + ".pal"));
    }
    ~BenchFolders() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path empty() const { return root_ / "empty"; }
    std::filesystem::path full() const { return root_ / "full"; }

private:
    std::filesystem::path root_;
};

const BenchFolders& folders() {
    static BenchFolders made;
    return made;
}

void BM_PointImageListAt10000Files(benchmark::State& state) {
    TFileListBox list("*.bpx");
    list.resize(146, 188);
    list.show();
    const std::string empty = folders().empty().string();
    const std::string full = folders().full().string();
    for (auto _ : state) {
        state.PauseTiming();
        list.SetDirectory(empty);
        QApplication::processEvents();
        state.ResumeTiming();

        list.SetDirectory(full);
        QApplication::processEvents(); // the deferred layout and the repaint
    }
    if (list.count() != kImages)
        state.SkipWithError("the list does not hold every image");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kImages);
}
BENCHMARK(BM_PointImageListAt10000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Headless unless told otherwise: the widget is measured, not the screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    folders();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
