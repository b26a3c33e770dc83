/*
 * Scans the string forward, so a later match overwrites an earlier one.
 */
#include "cases.h"

int LastCharPos(const std::string& str, char ch) {
    int found = 0;
    for (std::size_t i = 0; i < str.size(); ++i)
        if (str[i] == ch)
            found = static_cast<int>(i) + 1;
    // For '.', "a.b.c" gives 4.
    return found;
}
