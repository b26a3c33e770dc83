/*
 * Tests a file name against a list of wildcard masks separated by semicolons, ignoring the case of
 * ASCII letters. Each part is tried in turn, and the first match ends the search.
 */
#include "FileMask.h"

#include <string_view>

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Classic wildcard matching with one point of return for the last '*':
// linear in practice, never exponential.
bool matchesOne(std::string_view name, std::string_view pattern) {
    // Special case: this mask also accepts names without a dot.
    if (pattern == "*.*")
        return true;
    std::size_t n = 0, p = 0;
    std::size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::string_view::npos) {
            // On a mismatch the last star takes one more character. For "abcbd" and "a*bd", the
            // first "b" fails at "c", and the retry from the second "b" succeeds.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
    std::string_view rest = mask;
    while (true) {
        std::size_t end = rest.find(';');
        std::string_view one = rest.substr(0, end);
        // Empty parts are skipped, so an empty mask matches nothing.
        if (!one.empty() && matchesOne(name, one))
            return true;
        if (end == std::string_view::npos)
            return false;
        rest.remove_prefix(end + 1);
    }
}
