// BPXToBMP of an 8192 × 8192 image (warm page cache) into a memory stream,
// beside a plain memcpy of as many bytes, in the same run.
//   build/bin/conversion_bench

#include "BenchImages.h"
#include "Format_BPX.h"
#include "MemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kSide = 8192;
constexpr std::size_t kPixels = std::size_t(kSide) * kSide;

const std::string& bpxFile() {
    static const std::string path = [] {
        auto file = std::filesystem::temp_directory_path() / "ostrevan-bench-8192.bpx";
        writeSquareBpx(file, kSide);
        return file.string();
    }();
    return path;
}

void BM_BPXToBMP_8192(benchmark::State& state) {
    Format_BPX::Initialization();
    const std::string& path = bpxFile();
    for (auto _ : state) {
        TMemoryStream stream;
        if (!BPXToBMP(path, stream))
            state.SkipWithError("conversion rejected the file");
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels));
}
BENCHMARK(BM_BPXToBMP_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same number of bytes copied into freshly allocated memory, as the
// conversion's destination is fresh memory too.
void BM_Memcpy_8192(benchmark::State& state) {
    std::vector<char> source(kPixels, 1);
    for (auto _ : state) {
        std::unique_ptr<char, decltype(&std::free)> target(
            static_cast<char*>(std::malloc(kPixels + 1078)), std::free);
        std::memcpy(target.get(), source.data(), kPixels);
        benchmark::DoNotOptimize(target.get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels));
}
BENCHMARK(BM_Memcpy_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
