#pragma once
// Palette entries for colours: the lowest allowed index of exactly the
// colour, else the allowed entry nearest by the distance asked for (lowest
// index on a tie). Nearest entries once found are remembered for every 24-bit
// colour, so that each colour of a picture is searched for once. Not for
// several threads at once: each mapping has its own.

#include "ColourMapping.h"
#include "ColourSpaces.h"
#include "Format_BPX.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class PaletteSearch {
public:
    // An empty `allowed` stands for every entry. `nearest`: Find gives the
    // nearest entry of a colour not among the allowed ones, else -1.
    PaletteSearch(const TPalette& palette, ColourDistance distance, const AllowedIndices& allowed,
                  bool nearest = true);
    ~PaletteSearch();
    PaletteSearch(const PaletteSearch&) = delete;
    PaletteSearch& operator=(const PaletteSearch&) = delete;

    // The index for 0xRRGGBB: its exact entry, else (when asked for) its
    // nearest; -1 when it has neither. The last colour is remembered, for
    // runs of one colour.
    int Find(std::uint32_t rgb) {
        if (rgb == lastColour_)
            return lastIndex_;
        lastColour_ = rgb;
        lastIndex_ = Exact(rgb);
        if (lastIndex_ < 0 && nearest_)
            lastIndex_ = Remembered(rgb);
        return lastIndex_;
    }

    // The lowest allowed index of exactly this colour; -1 when none.
    int Exact(std::uint32_t rgb) const {
        for (std::size_t slot = SlotOf(rgb); keys_[slot] != 0; slot = (slot + 1) % Slots)
            if (keys_[slot] == rgb + 1)
                return indices_[slot];
        return -1;
    }

    // The allowed entry nearest to the colour (its exact entry when it has one).
    std::uint8_t Nearest(std::uint32_t rgb) {
        int exact = Exact(rgb);
        return exact >= 0 ? std::uint8_t(exact) : Remembered(rgb);
    }

    // The allowed indices, in order.
    const std::vector<std::uint8_t>& Allowed() const { return allowed_; }

    // The entry's colour in linear light.
    const LinearRgb& Linear(std::uint8_t index) const { return linear_[index]; }

    // Searches without remembering: the entry of least distance, lowest index
    // on a tie, whether or not the colour is exact.
    std::uint8_t Search(std::uint32_t rgb) const;

private:
    static constexpr std::size_t Slots = 1024;
    static std::size_t SlotOf(std::uint32_t rgb) { return (rgb * 2654435761u) >> 22; }
    std::uint8_t Remembered(std::uint32_t rgb);
    std::uint8_t SearchRgb(std::uint32_t rgb) const;
    std::uint8_t SearchOkLab(std::uint32_t rgb) const;
    std::uint8_t SearchCiede2000(std::uint32_t rgb) const;

    ColourDistance distance_;
    bool nearest_;
    std::vector<std::uint8_t> allowed_; // the allowed indices, in order
    // RGB: the allowed entries' values side by side.
    std::vector<int> red_, green_, blue_;
    // Open addressing over the allowed colours, each with its lowest index.
    std::array<std::uint32_t, Slots> keys_{}; // colour + 1; 0 = empty
    std::array<std::uint8_t, Slots> indices_{};
    std::array<LinearRgb, 256> linear_{};
    std::vector<Lab> lab_; // OKLab or CIELAB of each entry, for those distances
    // CIEDE2000: the allowed entries' CIELAB and chroma side by side, by
    // lightness, for a bound worked out for many of them at once.
    struct Columns {
        std::vector<std::uint8_t> index;
        std::vector<float> L, a, b, chroma, upper; // upper: 1 when b >= 0, else 0
    } allowedLab_;
    mutable std::uint8_t lastNearest_ = 0; // where the next search starts
    struct Memo;
    std::unique_ptr<Memo> memo_; // made on first use
    std::uint32_t lastColour_ = 0xFFFFFFFF;
    int lastIndex_ = -1;
};
