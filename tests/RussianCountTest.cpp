// The word a number counts, in the form Russian gives it after that number.

#include "RussianCount.h"

#include <gtest/gtest.h>

namespace russian_count_test {

// Runs RussianCount on one noun in its three forms and compares the whole returned text, number
// included, for each row of a table.
struct CountCase {
    std::uint64_t count;
    const char* counted;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.count;
}

class RussianCounts : public ::testing::TestWithParam<CountCase> {};

// The last two digits decide before the last one: 21 ends in 1 and takes the first form, but 111
// ends in 11 and takes the third.
TEST_P(RussianCounts, TakeTheFormOfTheirLastDigitsWithElevenToFourteenAsMany) {
    const CountCase& c = GetParam();
    EXPECT_EQ(RussianCount(c.count, "файл", "файла", "файлов"), c.counted);
}

// Each test is named after its number, so a count may stand here only once.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RussianCounts,
    ::testing::Values(CountCase{0, "0 файлов"}, CountCase{1, "1 файл"}, CountCase{2, "2 файла"},
                      CountCase{4, "4 файла"}, CountCase{5, "5 файлов"}, CountCase{11, "11 файлов"},
                      CountCase{12, "12 файлов"}, CountCase{14, "14 файлов"},
                      CountCase{21, "21 файл"}, CountCase{22, "22 файла"},
                      CountCase{111, "111 файлов"}, CountCase{112, "112 файлов"},
                      CountCase{1001, "1001 файл"},
                      CountCase{18446744073709551615u, "18446744073709551615 файлов"}),
    [](const auto& info) { return std::to_string(info.param.count); });

} // namespace russian_count_test
