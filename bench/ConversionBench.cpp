// BPXToBMP of an 8192 × 8192 image (warm page cache) into a memory stream,
// beside a plain memcpy of as many bytes, in the same run; and counting the
// pixels of each index of 8192² pixels in memory (the palette panel's counts,
// --info's "indices used"), beside the plain loop into one set of counters.
//   build/bin/conversion_bench

#include "BenchImages.h"
#include "Format_BPX.h"
#include "IndexCounts.h"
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

// Pixels to count: varied (argument 0: the indices of a noise), or one index
// throughout (1: every count waits on the one before it in one counter).
const std::vector<std::uint8_t>& countedPixels(std::int64_t kind) {
    static std::vector<std::uint8_t> noise, plain;
    std::vector<std::uint8_t>& pixels = kind == 0 ? noise : plain;
    if (pixels.empty()) {
        pixels.assign(kPixels, 9);
        std::uint32_t state = 2463534242u; // a xorshift generator
        for (std::size_t i = 0; kind == 0 && i < kPixels; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            pixels[i] = std::uint8_t(state >> 24);
        }
    }
    return pixels;
}

void BM_CountIndices_8192(benchmark::State& state) {
    const std::vector<std::uint8_t>& pixels = countedPixels(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountIndices(pixels));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels));
}
BENCHMARK(BM_CountIndices_8192)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneSetOfCounters_8192(benchmark::State& state) {
    const std::vector<std::uint8_t>& pixels = countedPixels(state.range(0));
    for (auto _ : state) {
        IndexCounts counts{};
        for (std::uint8_t pixel : pixels)
            ++counts[pixel];
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels));
}
BENCHMARK(BM_OneSetOfCounters_8192)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
