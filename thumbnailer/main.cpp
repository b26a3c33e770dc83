// ostrevan-thumbnailer: the thumbnail of a BPX picture as a PNG file, for the
// desktop's thumbnail service. Started as its .thumbnailer entry says:
//   ostrevan-thumbnailer -s SIZE INPUT OUTPUT
//   ostrevan-thumbnailer --help | --version
// Exit status 0 with OUTPUT written (or the text asked for printed); 1 when
// INPUT is no readable BPX picture or OUTPUT cannot be written (no OUTPUT is
// left then); 2 on a wrong command line.

#include "IndexedPng.h"
#include "PaletteForFile.h"
#include "SampledPicture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <getopt.h>
#include <string>

namespace {

constexpr const char* Usage = "Usage: ostrevan-thumbnailer [-s SIZE] INPUT.bpx OUTPUT.png\n"
                              "       ostrevan-thumbnailer --help | --version\n"
                              "Writes a PNG thumbnail of a BPX image, at most SIZE pixels\n"
                              "(default 128) on its longer side.\n";
constexpr long DefaultSize = 128;
// Far above any thumbnail size in use; keeps a typo from asking for gigabytes.
constexpr long MaxSize = 65535;

struct Options {
    std::uint32_t size = DefaultSize;
    std::string input;
    std::string output;
};

bool parseSize(const char* text, std::uint32_t& size) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > MaxSize)
        return false;
    size = static_cast<std::uint32_t>(value);
    return true;
}

enum class Parsed { Thumbnail, Answered, Wrong };

// Wrong, with a message on stderr, for a command line that is not usable;
// Answered when --help or --version printed what they print.
Parsed parseOptions(int argc, char* argv[], Options& options) {
    enum : int { VersionCode = 256 };
    static const option longOptions[] = {
        {"size", required_argument, nullptr, 's'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, VersionCode},
        {nullptr, 0, nullptr, 0},
    };
    int c;
    while ((c = getopt_long(argc, argv, "s:h", longOptions, nullptr)) != -1) {
        if (c == 's' && parseSize(optarg, options.size))
            continue;
        if (c == 'h' || c == VersionCode) {
            std::fputs(c == 'h' ? Usage : "ostrevan-thumbnailer " OSTREVAN_VERSION "\n", stdout);
            return Parsed::Answered;
        }
        if (c == 's')
            std::fprintf(stderr, "ostrevan-thumbnailer: size must be 1 to %ld: %s\n", MaxSize,
                         optarg);
        std::fputs(Usage, stderr);
        return Parsed::Wrong;
    }
    if (argc - optind != 2) {
        std::fputs(Usage, stderr);
        return Parsed::Wrong;
    }
    options.input = argv[optind];
    options.output = argv[optind + 1];
    return Parsed::Thumbnail;
}

} // namespace

int main(int argc, char* argv[]) {
    Options options;
    switch (parseOptions(argc, argv, options)) {
    case Parsed::Thumbnail:
        break;
    case Parsed::Answered:
        return 0;
    case Parsed::Wrong:
        return 2;
    }
    try {
        SampledPicture picture = SamplePicture(options.input, options.size);
        WriteIndexedPng(options.output, picture, PaletteForFile(options.input));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ostrevan-thumbnailer: %s\n", error.what());
        return 1;
    }
    return 0;
}
