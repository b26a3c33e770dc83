/*
 * Chooses the word's form from the last two digits of the count and puts it after the number.
 */
#include "RussianCount.h"

std::string RussianCount(std::uint64_t count, std::string_view one, std::string_view few,
                         std::string_view many) {
    const std::uint64_t last = count % 10, lastTwo = count % 100;
    // Tested before the last digit: 12 ends in 2 yet takes `many`, while 22 takes `few`.
    const bool teen = lastTwo >= 11 && lastTwo <= 14;
    const std::string_view word = teen                     ? many
                                  : last == 1              ? one
                                  : last >= 2 && last <= 4 ? few
                                                           : many;
    std::string counted = std::to_string(count);
    counted += ' ';
    counted += word;
    return counted;
}
