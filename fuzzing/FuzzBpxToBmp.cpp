// BPXToBMP on any bytes: never a crash, and on success the image is exactly
// the file's rows, bottom row first, after a consistent header.

#include "FuzzInput.h"

#include "Exceptions.h"
#include "Format_BPX.h"
#include "MemoryStream.h"

#include <cstdio>
#include <cstring>

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    // The top byte is widened first because shifting it by 24 as a signed int could overflow.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

void checkImage(const std::uint8_t* data, std::size_t size, const TMemoryStream& stream) {
    const std::uint8_t* out = stream.Memory();
    std::uint32_t width = data[0] | (data[1] << 8), height = data[2] | (data[3] << 8);
    // Rounds up to a multiple of 4, as BMP rows require: width 5 gives stride 8, width 8 stays 8.
    std::uint32_t stride = (width + 3) & ~3u;
    FUZZ_CHECK(size == 4 + std::size_t(width) * height);
    FUZZ_CHECK(stream.Position() == 0);
    FUZZ_CHECK(stream.Size() == le32(out + 2));
    // Pixels start at 1078, which is 54 bytes of headers plus the 1024 bytes of palette compared
    // below.
    FUZZ_CHECK(stream.Size() == 1078 + std::uint64_t(stride) * height);
    FUZZ_CHECK(le32(out + 18) == width && le32(out + 22) == height);
    FUZZ_CHECK(std::memcmp(out + 54, Palette.data(), 1024) == 0);
    for (std::uint32_t r = 0; r < height; ++r) {
        const std::uint8_t* row = out + 1078 + std::size_t(r) * stride;
        // The image is stored bottom row first, so with height 3 its row 0 must equal row 2 of the
        // input.
        FUZZ_CHECK(std::memcmp(row, data + 4 + std::size_t(height - 1 - r) * width, width) == 0);
        for (std::uint32_t p = width; p < stride; ++p)
            FUZZ_CHECK(row[p] == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInputFile file;
    static bool started = [] {
        Format_BPX::Initialization();
        // The channels run differently, entry 1 being 1, 254, 3, so that exchanged channels or
        // shifted entries show up in the palette comparison. This is filled once and shared by all
        // inputs.
        for (int i = 0; i < 256; ++i)
            Palette[i] = {std::uint8_t(i), std::uint8_t(~i), std::uint8_t(i * 3), 0};
        return true;
    }();
    (void)started;
    TMemoryStream stream;
    // A refusal must leave the stream without size or memory, so a partly built image counts as a
    // failure too.
    if (BPXToBMP(file.Write(data, size), stream))
        checkImage(data, size, stream);
    else
        FUZZ_CHECK(stream.Size() == 0 && stream.Memory() == nullptr);
    return 0;
}
