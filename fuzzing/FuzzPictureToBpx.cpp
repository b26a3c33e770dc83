// PictureToBPX and ReadPictureColourTable on any bytes (BMP, PNG or neither),
// with every way of mapping colours: never a crash or a leak; on success a
// whole BPX image of the picture's size with a matching header, whose
// indices are allowed ones or the transparent index (unless indices were
// kept as they are); a failure always has a reason.

#include "FuzzInput.h"

#include "MemoryStream.h"
#include "PictureCodecs.h"
#include "PictureReader.h"

namespace {

// A few bytes of run-length code may rightly stand for a picture of 65535 x
// 65535 pixels: converting it is correct but takes gigabytes and seconds,
// which would stop the fuzzer on its memory and time limits. Such inputs are
// skipped; what their headers claim is checked by the readers' own tests.
bool claimsAHugePicture(const std::string& path) {
    try {
        std::unique_ptr<PictureReader> picture = OpenPicture(path);
        const PictureLayout& layout = picture->Layout();
        return std::uint64_t(layout.width) * layout.height > (std::uint64_t(1) << 22);
    } catch (const Exception&) {
        return false; // refused at once: cheap to convert
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInputFile file;
    static const TPalette palette = [] {
        TPalette p;
        for (int i = 0; i < 256; ++i)
            p[i] = {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(i * 7), 0};
        return p;
    }();
    const std::string& path = file.Write(data, size);
    if (claimsAHugePicture(path))
        return 0;
    // The options vary with the input's length.
    ToBpxOptions options;
    options.palette = size % 3 == 0 ? nullptr : &palette;
    options.nearest = size % 2 == 0;
    options.keepIndices = size % 5 == 0;
    if (size % 7 == 0)
        options.transparent = 0;
    // The mapping too, from other digits of the length.
    ColourMapping& mapping = options.mapping;
    mapping.distance = ColourDistance(size / 11 % 3);
    mapping.dither = DitherKind(size / 13 % 3);
    mapping.ditherStrength = int(size % 100) + 1;
    if (size / 17 % 2)
        mapping.alphaThreshold = std::uint8_t(size % 255 + 1);
    if (size / 19 % 2)
        mapping.matte = MatteColour{std::uint8_t(size), std::uint8_t(size >> 3), 0x80};
    if (size / 23 % 2) {
        mapping.allowed.reset();
        for (std::size_t i = size % 200; i < 256; i += 1 + size % 5)
            mapping.allowed.set(i);
    }
    TMemoryStream out;
    ToBpxResult result = PictureToBPX(path, out, options);
    if (result.converted) {
        FUZZ_CHECK(result.reason.empty());
        FUZZ_CHECK(out.Size() >= 4);
        const std::uint8_t* b = out.Memory();
        std::uint64_t width = b[0] | (b[1] << 8), height = b[2] | (b[3] << 8);
        FUZZ_CHECK(out.Size() == 4 + width * height);
        if (options.palette && !options.keepIndices)
            for (std::size_t i = 4; i < out.Size(); ++i)
                FUZZ_CHECK(mapping.allowed[b[i]] || b[i] == options.transparent);
    } else {
        FUZZ_CHECK(!result.reason.empty());
    }
    std::string reason;
    auto table = ReadPictureColourTable(path, reason);
    FUZZ_CHECK(table ? table->size() <= 256 : !reason.empty());
    return 0;
}
