#pragma once
// A number and the word it counts, in the form Russian gives the word after
// that number: "1 файл", "3 файла", "5 файлов", "11 файлов", "21 файл".

#include <cstdint>
#include <string>
#include <string_view>

// `one` after 1, 21, 101...; `few` after 2–4, 22–24...; `many` after the
// rest, 11–14 and 111–114 among them.
std::string RussianCount(std::uint64_t count, std::string_view one, std::string_view few,
                         std::string_view many);
