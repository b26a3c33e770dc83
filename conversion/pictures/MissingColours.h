#pragma once
// The colours of a picture that its palette lacks, for the message: how many
// different ones, and the first few with a pixel where each occurs.

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MissingColours {
public:
    static constexpr std::size_t Examples = 5;

    // Notes the colour at (x, y); pixels are given in reading order.
    void Add(std::uint32_t rgb, std::uint32_t x, std::uint32_t y);
    std::uint64_t Count() const { return count_; }
    // "3 colours are not in the palette: #FF0000 at x 4, y 0; ..."
    std::string Reason() const;
    // The first few colours with their pixels: "#FF0000 at x 4, y 0".
    std::vector<std::string> ExampleTexts() const;

private:
    struct Example {
        std::uint32_t rgb, x, y;
    };
    std::unique_ptr<std::bitset<1 << 24>> seen_; // made on the first missing colour
    std::uint64_t count_ = 0;
    std::vector<Example> examples_;
};
