#pragma once
// Finds palette indices for colours: the lowest index of exactly the colour,
// or, when asked, the nearest colour (squared distance of red, green and
// blue, lowest index on a tie).

#include "Format_BPX.h"

#include <array>
#include <cstdint>
#include <memory>

class ColourMatcher {
public:
    ColourMatcher(const TPalette& palette, bool nearest);
    ~ColourMatcher();

    // The index for the colour; -1 when it is not in the palette and nearest
    // colours were not asked for.
    int Find(std::uint32_t rgb) {
        if (rgb == lastColour_)
            return lastIndex_;
        lastColour_ = rgb;
        lastIndex_ = Lookup(rgb);
        return lastIndex_;
    }

    static std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    }
    static std::uint32_t Rgb(const TPaletteEntry& e) { return Rgb(e.Red, e.Green, e.Blue); }

private:
    int Lookup(std::uint32_t rgb);
    int Nearest(std::uint32_t rgb) const;

    // Open addressing over the palette's colours, each with its lowest index.
    static constexpr std::size_t Slots = 1024;
    std::array<std::uint32_t, Slots> keys_; // colour + 1; 0 = empty
    std::array<std::uint8_t, Slots> indices_{};
    const TPalette& palette_;
    bool nearest_;
    // Nearest colours once found, for every 24-bit colour (made on first use).
    struct Memo;
    std::unique_ptr<Memo> memo_;
    std::uint32_t lastColour_ = 0xFFFFFFFF;
    int lastIndex_ = -1;
};
