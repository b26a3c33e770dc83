// TBitmap's load on any bytes: never a crash, never an allocation the stream
// does not justify, and a picture it accepts, written back and loaded again,
// is the same picture. Taking the stream's memory gives the same picture as
// the load, or the same failure.

#include "FuzzInput.h"

#include "Bitmap.h"
#include "Exceptions.h"
#include "MemoryStream.h"

#include <cstdio>
#include <cstring>

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream input;
    input.WriteBuffer(data, size);
    input.SetPosition(0);
    TMemoryStream forTake;
    forTake.WriteBuffer(data, size);
    forTake.SetPosition(0);
    TBitmap bitmap, taken;
    bool takeFailed = false;
    try {
        taken.TakeFromStream(forTake);
    } catch (const Exception&) {
        takeFailed = true;
    }
    try {
        bitmap.LoadFromStream(input);
    } catch (const Exception&) {
        FUZZ_CHECK(bitmap.Empty());
        FUZZ_CHECK(takeFailed && taken.Empty());
        return 0;
    }
    FUZZ_CHECK(!bitmap.Empty() && !takeFailed);
    TMemoryStream first;
    bitmap.SaveToStream(first);
    FUZZ_CHECK(first.Size() == le32(first.Memory() + 2));
    FUZZ_CHECK(first.Size() == 1078 + std::uint64_t(bitmap.Stride()) * bitmap.Height());

    first.SetPosition(0);
    TBitmap again;
    again.LoadFromStream(first);
    TMemoryStream second;
    again.SaveToStream(second);
    FUZZ_CHECK(second.Size() == first.Size());
    FUZZ_CHECK(std::memcmp(second.Memory(), first.Memory(), first.Size()) == 0);

    TMemoryStream third;
    taken.SaveToStream(third);
    FUZZ_CHECK(third.Size() == first.Size());
    FUZZ_CHECK(std::memcmp(third.Memory(), first.Memory(), first.Size()) == 0);
    return 0;
}
