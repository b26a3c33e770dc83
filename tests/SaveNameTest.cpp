// LastCharPos and the name suggested for saving.

#include "SaveName.h"
#include "cases.h"

#include <gtest/gtest.h>

namespace save_name_test {

// Checks how a character's last position is found, which name is suggested for saving a picture,
// and when a name gets the bmp extension. Each test loops over a table and puts the row's input or
// label in the message, so one failing row does not hide the others. Positions count from 1, and 0
// means that the character does not occur.
TEST(LastCharPos, FindsTheLastOccurrence) {
    struct {
        std::string text;
        char ch;
        int position;
    } cases[] = {
        {"", '\\', 0},   {"abc", '\\', 0},  {"C:\\maps\\tree.bpx", '\\', 8},
        {"\\", '\\', 1}, {"a/b/c", '/', 4}, {"aAa", 'A', 2}, // letter case counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastCharPos(c.text, c.ch), c.position) << c.text;
}

// Takes a string because a Cyrillic letter is two bytes in UTF-8 and does not fit the single char
// of repeat.
std::string repeatText(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// The rows set the limit at 128 characters: after 127 letters the dot is still found, after 128 it
// is not, and the result is a bare "bmp".
TEST(SuggestedSaveName, CutsTheNameAtItsFirstDot) {
    struct {
        const char* name;
        std::string path;
        std::string suggestion;
    } cases[] = {
        {"plain", "/maps/tree.bpx", "tree.bmp"},
        {"first dot", "/maps/a.b.c.bpx", "a.bmp"},
        {"dot file", "/maps/.bpx", ".bmp"},
        {"no selection", "", "bmp"},
        {"no dot", "/maps/README", "bmp"},
        {"dot in a folder only", "/ma.ps/tree", "bmp"},
        {"no folder", "tree.bpx", "tree.bmp"},
        {"149 characters then .bpx", "/m/" + repeat('x', 149) + ".bpx", "bmp"},
        {"first dot at 100", "/m/" + repeat('x', 99) + ".bpx", repeat('x', 99) + ".bmp"},
        {"127 then .bpx", "/m/" + repeat('x', 127) + ".bpx", repeat('x', 127) + ".bmp"},
        {"128 then .bpx", "/m/" + repeat('x', 128) + ".bpx", "bmp"},
        // Characters, not bytes: 127 two-byte letters still leave the dot in.
        {"127 Cyrillic then .bpx", "/m/" + repeatText("ж", 127) + ".bpx",
         repeatText("ж", 127) + ".bmp"},
        {"128 Cyrillic then .bpx", "/m/" + repeatText("ж", 128) + ".bpx", "bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestedSaveName(c.path), c.suggestion) << c.name;
    // The extension comes after the cut: 99 + 4 = 103 and 127 + 4 = 131 bytes.
    EXPECT_EQ(SuggestedSaveName("/m/" + repeat('x', 99) + ".bpx").size(), 103u);
    EXPECT_EQ(SuggestedSaveName("/m/" + repeat('x', 127) + ".bpx").size(), 131u);
}

// The dot in "/a.b/result" belongs to the folder, so the name still gets its extension.
TEST(WithDefaultExtension, AddsBmpOnlyWhenTheNameHasNoExtension) {
    struct {
        std::string in, out;
    } cases[] = {{"bmp", "bmp.bmp"},
                 {"tree.bmp", "tree.bmp"},
                 {"/d/result", "/d/result.bmp"},
                 {"/d/result.dat", "/d/result.dat"},
                 {"/a.b/result", "/a.b/result.bmp"}};
    for (const auto& c : cases)
        EXPECT_EQ(WithDefaultExtension(c.in), c.out) << c.in;
}

} // namespace save_name_test
