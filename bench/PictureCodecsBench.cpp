// BPXToPNG and PictureToBPX (from our PNG and from an 8-bit BMP) on an
// 8192 x 8192 picture of structured art (warm page cache), output into a
// file stream on the temporary folder.
//   build/bin/picture_codecs_bench

#include "FileStream.h"
#include "MemoryStream.h"
#include "PictureCodecs.h"
#include "StructuredArt.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Times picture conversions in both directions, starting from one generated BPX file. The art is
// written on first use, and PNG and BMP inputs are converted from it when first asked for;
// function-local statics keep the paths, so later calls in the same run reuse the files. Each
// timed iteration opens its output anew, converts and flushes. The two import benchmarks share one
// body and differ only in the extension they pass.
constexpr std::uint32_t kSide = 8192;
const std::filesystem::path folder = std::filesystem::temp_directory_path();

TPalette benchPalette() {
    TPalette palette;
    // The casts wrap modulo 256: entry 100 gets red 700 - 512 = 188, green 300 - 256 = 44 and blue
    // 100. Blue equals the index, so no two entries match.
    for (int i = 0; i < 256; ++i)
        palette[i] = {std::uint8_t(i * 7), std::uint8_t(i * 3), std::uint8_t(i), 0};
    return palette;
}

const std::string& artBpx() {
    static const std::string path = [] {
        auto file = folder / "ostrevan-bench-art-8192.bpx";
        writeStructuredArtBpx(file, kSide);
        return file.string();
    }();
    return path;
}

const std::string& artPicture(const char* extension) {
    static std::string png, bmp;
    // The character after the dot picks the cached path: 'p' means PNG, anything else BMP.
    std::string& path = extension[1] == 'p' ? png : bmp;
    if (path.empty()) {
        path = (folder / (std::string("ostrevan-bench-art-8192") + extension)).string();
        TFileStream out(path, TFileStream::Mode::Create);
        if (extension[1] == 'p') {
            BPXToPNG(artBpx(), out, benchPalette(), std::nullopt);
        } else {
            // BPXToBMP takes no palette argument, so the shared Palette must be set before the
            // call.
            Palette = benchPalette();
            BPXToBMP(artBpx(), out);
        }
        out.Flush();
    }
    return path;
}

void BM_BPXToPNG_8192(benchmark::State& state) {
    const std::string out = (folder / "ostrevan-bench-out.png").string();
    for (auto _ : state) {
        TFileStream stream(out, TFileStream::Mode::Create);
        if (!BPXToPNG(artBpx(), stream, benchPalette(), std::nullopt))
            state.SkipWithError("conversion rejected the file");
        stream.Flush();
    }
    state.counters["png_bytes"] = double(std::filesystem::file_size(out));
    // Counts one byte per pixel, 67,108,864 an iteration, whatever the PNG's size.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_BPXToPNG_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

void pictureToBpx(benchmark::State& state, const char* extension) {
    // Fetched before the loop, so making the input is not timed.
    const std::string& in = artPicture(extension);
    const std::string out = (folder / "ostrevan-bench-out.bpx").string();
    TPalette palette = benchPalette();
    ToBpxOptions options;
    // Options hold a pointer, so the local palette must outlive the loop.
    options.palette = &palette;
    for (auto _ : state) {
        TFileStream stream(out, TFileStream::Mode::Create);
        if (!PictureToBPX(in, stream, options).converted)
            state.SkipWithError("conversion failed");
        stream.Flush();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSide * kSide);
}

void BM_PngToBPX_8192(benchmark::State& state) {
    pictureToBpx(state, ".png");
}
BENCHMARK(BM_PngToBPX_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BmpToBPX_8192(benchmark::State& state) {
    pictureToBpx(state, ".bmp");
}
BENCHMARK(BM_BmpToBPX_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
