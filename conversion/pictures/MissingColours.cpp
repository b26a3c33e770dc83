/*
 * Collects the distinct colours a palette lacks and words them for a message. Add keeps one bit
 * per possible colour, so memory does not grow with the picture; Reason puts the count before the
 * texts that ExampleTexts builds.
 */
#include "MissingColours.h"

#include <cstdio>

void MissingColours::Add(std::uint32_t rgb, std::uint32_t x, std::uint32_t y) {
    if (!seen_)
        seen_ = std::make_unique<std::bitset<1 << 24>>();
    if ((*seen_)[rgb])
        return;
    (*seen_)[rgb] = true;
    ++count_;
    if (examples_.size() < Examples)
        examples_.push_back({rgb, x, y});
}

std::string MissingColours::Reason() const {
    std::string text = std::to_string(count_) + (count_ == 1 ? " colour is not in the palette"
                                                             : " colours are not in the palette");
    // With 7 colours the text goes on with ", the first 5: ", with 3 just with ": ".
    text +=
        count_ > examples_.size() ? ", the first " + std::to_string(examples_.size()) + ": " : ": ";
    const std::vector<std::string> examples = ExampleTexts();
    for (std::size_t i = 0; i < examples.size(); ++i)
        text += (i ? "; " : "") + examples[i];
    return text;
}

std::vector<std::string> MissingColours::ExampleTexts() const {
    std::vector<std::string> texts;
    for (const Example& example : examples_) {
        // Holds exactly the #, six hex digits and the closing null, so colours must stay below 1
        // << 24.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", unsigned(example.rgb));
        texts.push_back(std::string(colour) + " at x " + std::to_string(example.x) + ", y " +
                        std::to_string(example.y));
    }
    return texts;
}
