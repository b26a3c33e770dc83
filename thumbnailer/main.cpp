// ostrevan-thumbnailer: the thumbnail of a BPX picture as a PNG file, for the
// desktop's thumbnail service. Started as its .thumbnailer entry says:
//   ostrevan-thumbnailer -s SIZE INPUT OUTPUT
//   ostrevan-thumbnailer --help | --version
// Exit status 0 with OUTPUT written (or the text asked for printed); 1 when
// INPUT is no readable BPX picture or OUTPUT cannot be written (no OUTPUT is
// left then); 2 on a wrong command line.

#include "BpxHeader.h"
#include "PaletteForFile.h"
#include "PictureCodecs.h"
#include "ReplacingFileStream.h"
#include "SampledPicture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* Usage = "Usage: ostrevan-thumbnailer [-s SIZE] INPUT.bpx OUTPUT.png\n"
                              "       ostrevan-thumbnailer --help | --version\n"
                              "Writes a PNG thumbnail of a BPX image, at most SIZE pixels\n"
                              "(default 128) on its longer side.\n";
constexpr long DefaultSize = 128;
// A thumbnail is never larger than its picture: a size above the largest
// side of a BPX image would change nothing. Keeps a typo from being taken.
constexpr long MaxSize = BpxHeader::MaxSide;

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

class ThumbnailWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the picture as an indexed PNG in the palette's colours. The file
// appears whole or not at all: ThumbnailWriteError, naming it, otherwise.
void writeThumbnail(const std::string& fileName, const SampledPicture& picture,
                    const TPalette& palette) {
    try {
        TReplacingFileStream out(fileName);
        PngIndexedWriter png(out, picture.width, picture.height, palette, std::nullopt);
        for (std::uint32_t y = 0; y < picture.height; ++y)
            png.WriteRow(picture.indices.data() + std::size_t(y) * picture.width);
        png.Finish();
        out.Commit(false); // a thumbnail can be made again: no waiting for the disk
    } catch (const EFCreateError& error) {
        const std::string why =
            error.ErrorCode ? std::string(" (") + std::strerror(error.ErrorCode) + ")" : "";
        throw ThumbnailWriteError(fileName + ": cannot be created" + why);
    } catch (const Exception&) { // the stream's errors and libpng's
        throw ThumbnailWriteError(fileName + ": cannot be written");
    }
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
        writeThumbnail(options.output, picture, PaletteForFile(options.input));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ostrevan-thumbnailer: %s\n", error.what());
        return 1;
    }
    return 0;
}
