/*
 * Creates the listed folders and files in order, choosing each file's content by its suffix.
 */
#include "SandBox.h"

#include "BpxFixtures.h"

#include <cctype>

namespace {

bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size())
        return false;
    // Only the text is lowered, so the suffix must be given in lower case: "003W.PAL" matches
    // ".pal".
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
            suffix[i])
            return false;
    return true;
}

Bytes contentFor(const std::string& path, int seed) {
    if (endsWithIgnoringCase(path, ".bpx"))
        return makePatternBpx(3, 2);
    if (endsWithIgnoringCase(path, ".pal"))
        return makePal(makeColours(seed));
    // The text is the path itself, so files with different paths have different content.
    return Bytes(path.begin(), path.end());
}

} // namespace

void fillSandBox(const TempDir& dir, const std::vector<std::string>& paths) {
    int seed = 0;
    for (const std::string& path : paths) {
        if (!path.empty() && path.back() == '/')
            dir.mkdir(path);
        else
            dir.write(path, contentFor(path, ++seed));
    }
}
