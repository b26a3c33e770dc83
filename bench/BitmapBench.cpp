// TBitmap on an 8192 × 8192 picture: loading the converter's stream, writing
// it out, and the round trip that recolouring is defined by (write out,
// replace the colour table, load back; the window sets the table in place
// instead, see viewer_bench), beside memcpy of the pixel bytes in the same run; and saving it
// to a file, beside `cp` of a file of the same size in the same folder.
//   build/bin/bitmap_bench
//   build/bin/bitmap_bench --benchmark_filter='SaveToFile|Cp'   (files in $TMPDIR or /tmp)

#include "BenchImages.h"
#include "Bitmap.h"
#include "Format_BPX.h"
#include "MemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kSide = 8192;
constexpr std::size_t kPixels = std::size_t(kSide) * kSide;

// The converter's image of an 8192 × 8192 BPX file, made once.
TMemoryStream& convertedStream() {
    static TMemoryStream stream;
    if (stream.Size() == 0) {
        auto file = std::filesystem::temp_directory_path() / "ostrevan-bitmap-bench-8192.bpx";
        writeSquareBpx(file, kSide);
        Format_BPX::Initialization();
        BPXToBMP(file.string(), stream);
        std::filesystem::remove(file);
    }
    stream.SetPosition(0);
    return stream;
}

TBitmap& loadedBitmap() {
    static TBitmap bitmap;
    if (bitmap.Empty())
        bitmap.LoadFromStream(convertedStream());
    return bitmap;
}

void countPixels(benchmark::State& state) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels));
}

void BM_LoadFromStream_8192(benchmark::State& state) {
    TMemoryStream& stream = convertedStream();
    TBitmap bitmap;
    for (auto _ : state) {
        stream.SetPosition(0);
        bitmap.LoadFromStream(stream);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    countPixels(state);
}
BENCHMARK(BM_LoadFromStream_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveToStream_8192(benchmark::State& state) {
    const TBitmap& bitmap = loadedBitmap();
    for (auto _ : state) {
        TMemoryStream stream;
        bitmap.SaveToStream(stream);
        benchmark::DoNotOptimize(stream.Memory());
    }
    countPixels(state);
}
BENCHMARK(BM_SaveToStream_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one palette choice would cost by the round trip.
void BM_RecolourRoundTrip_8192(benchmark::State& state) {
    TBitmap& bitmap = loadedBitmap();
    std::vector<std::uint8_t> table(BMP_COLOUR_TABLE_8BIT, 0x40);
    for (auto _ : state) {
        TMemoryStream stream;
        bitmap.SaveToStream(stream);
        stream.SetPosition(BMP_HEADERS_SIZE);
        stream.WriteBuffer(table.data(), table.size());
        stream.SetPosition(0);
        bitmap.LoadFromStream(stream);
        table[0]++;
    }
    countPixels(state);
}
BENCHMARK(BM_RecolourRoundTrip_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the pixel bytes copied into freshly allocated memory, as
// every operation above writes into fresh memory.
void BM_Memcpy_8192(benchmark::State& state) {
    std::vector<char> source(kPixels, 1);
    for (auto _ : state) {
        std::unique_ptr<char, decltype(&std::free)> target(static_cast<char*>(std::malloc(kPixels)),
                                                           std::free);
        std::memcpy(target.get(), source.data(), kPixels);
        benchmark::DoNotOptimize(target.get());
    }
    countPixels(state);
}
BENCHMARK(BM_Memcpy_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder for the files written by the benchmarks, removed at the end.
class WorkFolder {
public:
    WorkFolder() {
        std::string name =
            (std::filesystem::temp_directory_path() / "ostrevan-save-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("cannot make a work folder");
        path_ = name;
    }
    ~WorkFolder() { std::filesystem::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

WorkFolder& workFolder() {
    static WorkFolder folder;
    return folder;
}

constexpr std::size_t kFileBytes = BMP_PIXELS_OFFSET_8BIT + kPixels;

void countFileBytes(benchmark::State& state) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileBytes));
}

// The whole save: a temporary file beside the target, written, forced to disk
// and renamed over the file of the iteration before.
void BM_SaveToFile_8192(benchmark::State& state) {
    const TBitmap& bitmap = loadedBitmap();
    const std::string target = workFolder().file("saved.bmp");
    for (auto _ : state)
        bitmap.SaveToFile(target);
    countFileBytes(state);
}
BENCHMARK(BM_SaveToFile_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string& sameSizeFile() {
    static const std::string name = [] {
        std::string file = workFolder().file("same-size.bin");
        std::vector<char> bytes(kFileBytes, 1);
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }();
    return name;
}

void runCp(const std::string& from, const std::string& to) {
    const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        throw std::runtime_error("cannot run cp");
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cp failed");
}

// The reference: the system's cp of a file of the saved file's size, over
// the copy of the iteration before. It leaves the data in the page cache.
void BM_Cp_8192(benchmark::State& state) {
    const std::string target = workFolder().file("copy.bin");
    for (auto _ : state)
        runCp(sameSizeFile(), target);
    countFileBytes(state);
}
BENCHMARK(BM_Cp_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

// cp followed by forcing the copy to disk, as the save does with its file.
void BM_CpAndFsync_8192(benchmark::State& state) {
    const std::string target = workFolder().file("copy-synced.bin");
    for (auto _ : state) {
        runCp(sameSizeFile(), target);
        int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ::fsync(fd);
        ::close(fd);
    }
    countFileBytes(state);
}
BENCHMARK(BM_CpAndFsync_8192)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
