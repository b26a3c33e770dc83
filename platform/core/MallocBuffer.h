#pragma once
// Memory from malloc, owned: the storage of memory streams and of bitmaps, so
// that a stream's bytes can become a picture's without being copied.

#include <cstdint>
#include <cstdlib>
#include <memory>

struct FreeBytes {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<std::uint8_t[], FreeBytes>;
