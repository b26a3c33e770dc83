#pragma once
// The eight bytes every PNG file begins with, for whatever tells a PNG
// picture from other files by its start.

#include <cstddef>
#include <cstring>
#include <string_view>

inline constexpr std::string_view PngSignature{"\x89PNG\r\n\x1A\n", 8};

// Whether the `held` bytes at `start` begin with the PNG signature.
inline bool StartsWithPngSignature(const void* start, std::size_t held) {
    return held >= PngSignature.size() &&
           std::memcmp(start, PngSignature.data(), PngSignature.size()) == 0;
}
