// The program's argument: started with a folder, with a picture (shown in the
// colours of the "Pal" folder above it), with something that cannot be used.

#include "BitmapBytes.h"
#include "BpxFixtures.h"
#include "ChildProcess.h"
#include "DirectoryListBox.h"
#include "Exceptions.h"
#include "FileListBox.h"
#include "Format_BPX.h"
#include "Image.h"
#include "PageControl.h"
#include "StartedWindow.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

namespace start_argument_test {

using Names = std::vector<std::string>;

// The tree the arguments point into, apart from the sandbox the program is
// started in (which has no "Pal" folder).
class Tree {
public:
    // The two palettes come from different seeds, 4 under games and 6 under game2, so the colours
    // of an opened picture tell which palette was loaded. The hidden file and notes.txt hold valid
    // pictures, so only their names can be the reason they are refused.
    Tree() {
        dir.write("games/Pal/003W.PAL", makePal(makeColours(4)));
        dir.write("games/maps/x.bpx", makePatternBpx(5, 4));
        // A 5 by 4 picture needs 20 pixel bytes; with 19 the file has an acceptable name but
        // cannot be shown.
        dir.write("games/maps/bad.bpx", makeBpx(5, 4, Bytes(19)));
        dir.write("games/maps/.hidden.bpx", makePatternBpx(5, 4));
        dir.write("games/maps/notes.txt", makePatternBpx(5, 4));
        dir.write("game2/pal/003w.pal", makePal(makeColours(6)));
        dir.write("game2/z.bpx", makePatternBpx(5, 4));
        dir.write("loose/y.bpx", makePatternBpx(5, 4));
    }
    // "{tree}" in `text` replaced by the tree's absolute path.
    std::string expand(const std::string& text) const {
        std::string out = text;
        // Each pass replaces one marker, 6 being the length of "{tree}", and the loop ends when
        // none is left. The path is canonical because the tests compare whole strings, and a link
        // in it would make equal folders differ.
        for (std::size_t at; (at = out.find("{tree}")) != std::string::npos;)
            out.replace(at, 6, std::filesystem::canonical(dir.path()).string());
        return out;
    }
    TempDir dir;
};

struct ArgumentCase {
    const char* name;
    Names arguments;             // "{tree}" stands for the tree's path
    std::vector<QString> errors; // in order; "{tree}" as above
    std::string startFolder;     // StartDir; empty: the sandbox
    std::string listFolder;      // the browsing lists' folder; empty: the sandbox
    std::string selected;        // FileListBox1's selection; empty: none
    bool pictureShown;
    int paletteSeed; // the default palette's colours; -1: black
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out) {
    *out << c.name;
}

class StartedWith : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(StartedWith, StartsInTheFolderAskedForAndOpensTheFile) {
    const ArgumentCase& c = GetParam();
    // Declared before the window, so the files exist when the argument is taken and the tree is
    // destroyed only after the window.
    Tree tree;
    Names arguments;
    // The rows are built before any tree exists, so the markers can only be filled in here.
    for (const std::string& argument : c.arguments)
        arguments.push_back(tree.expand(argument));
    // The empty file list leaves the sandbox without a palette. The constructor takes the argument
    // and then runs the start-up, and show() opens the file, so errors from all these steps gather
    // in one list.
    StartedWindow started({}, arguments);
    started.show();
    TForm1& form = *started.form;
    // An empty name means the sandbox, not the root of the tree.
    auto inTree = [&](const std::string& relative) {
        return relative.empty() ? started.folder() : tree.expand("{tree}/" + relative);
    };

    std::vector<ShownError> expectedErrors;
    for (const QString& text : c.errors)
        expectedErrors.push_back(
            {expectedTitle(), QString::fromStdString(tree.expand(text.toStdString()))});
    // The order counts too: a refused argument is reported before the palette that start-up then
    // misses, as in missing_file.
    EXPECT_EQ(started.dialogs.errors, expectedErrors);
    // The start folder and the lists' folder can differ: for games/maps/x.bpx the first is games,
    // which holds Pal, while the lists show games/maps.
    EXPECT_EQ(StartDir, inTree(c.startFolder));
    EXPECT_EQ(form.DirectoryListBox1->Directory(), inTree(c.listFolder));
    EXPECT_EQ(form.FileListBox1->Directory(), inTree(c.listFolder));
    EXPECT_EQ(form.FileListBox1->FileName(),
              c.selected.empty() ? "" : inTree(c.listFolder) + "/" + c.selected);

    // These colours are compared only when a picture is shown. In the other rows the palette shows
    // itself only by whether "File not found." is among the errors.
    Colours colours = c.paletteSeed < 0 ? blackColours() : makeColours(c.paletteSeed);
    EXPECT_EQ(form.PageControl1->ActivePage(), c.pictureShown ? form.Tab_BPX : form.Tab_None);
    if (c.pictureShown) {
        // Every valid picture in the tree is made with the same 5 by 4 pattern, so one expectation
        // serves all rows; changing a size in Tree means changing it here.
        EXPECT_EQ(pixelsOf(form.Image1->Bitmap()), patternPixels(5, 4));
        EXPECT_EQ(colourTableOf(form.Image1->Bitmap()), colourTable(colours));
    } else {
        EXPECT_TRUE(form.Image1->Bitmap().Empty());
    }
}

// Expected wherever no palette is found; start-up still goes on, with black colours.
const std::vector<QString> noPal = {"File not found."};

// The row names become parts of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartedWith,
    ::testing::Values(
        ArgumentCase{"nothing", {}, noPal, "", "", "", false, -1},
        ArgumentCase{"folder", {"{tree}/games"}, {}, "games", "games", "", false, 4},
        ArgumentCase{"folder_without_pal",
                     {"{tree}/games/maps/"},
                     noPal,
                     "games/maps",
                     "games/maps",
                     "",
                     false,
                     -1},
        ArgumentCase{"file_below_pal",
                     {"{tree}/games/maps/x.bpx"},
                     {},
                     "games",
                     "games/maps",
                     "x.bpx",
                     true,
                     4},
        ArgumentCase{"file_beside_pal_in_other_case",
                     {"{tree}/game2/z.bpx"},
                     {},
                     "game2",
                     "game2",
                     "z.bpx",
                     true,
                     6},
        ArgumentCase{"file_without_pal_above",
                     {"{tree}/loose/y.bpx"},
                     noPal,
                     "loose",
                     "loose",
                     "y.bpx",
                     true,
                     -1},
        ArgumentCase{"file_not_a_bpx_image",
                     {"{tree}/games/maps/bad.bpx"},
                     {},
                     "games",
                     "games/maps",
                     "bad.bpx",
                     false,
                     4},
        ArgumentCase{"hidden_file",
                     {"{tree}/games/maps/.hidden.bpx"},
                     {"The image list does not show {tree}/games/maps/.hidden.bpx (a hidden file, "
                      "or a name not ending in .bpx)"},
                     "games",
                     "games/maps",
                     "",
                     false,
                     4},
        ArgumentCase{"file_of_another_kind",
                     {"{tree}/games/maps/notes.txt"},
                     {"The image list does not show {tree}/games/maps/notes.txt (a hidden file, "
                      "or a name not ending in .bpx)"},
                     "games",
                     "games/maps",
                     "",
                     false,
                     4},
        ArgumentCase{"missing_file",
                     {"{tree}/games/maps/gone.bpx"},
                     {"Cannot open file {tree}/games/maps/gone.bpx.", "File not found."},
                     "",
                     "",
                     "",
                     false,
                     -1},
        ArgumentCase{
            "two_arguments",
            {"{tree}/games", "{tree}/game2"},
            {"Give one folder or one BPX file, not {tree}/games, {tree}/game2.", "File not found."},
            "",
            "",
            "",
            false,
            -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartedWithRelativePath, CountsFromTheWorkingDirectory) {
    Tree tree;
    // Every temporary folder is made in the same place: from the sandbox
    // (the working directory) the tree is "../<its name>".
    std::string relative = "../" + tree.dir.path().filename().string() + "/games/maps/x.bpx";
    // The window makes the sandbox the working directory before it takes the argument, so "../"
    // leads from the sandbox to its sibling.
    StartedWindow started({}, {relative});
    started.show();
    EXPECT_TRUE(started.dialogs.errors.empty());
    EXPECT_EQ(started.form->PageControl1->ActivePage(), started.form->Tab_BPX);
    // The relative argument must still give an absolute start folder, the one holding Pal.
    EXPECT_EQ(StartDir, tree.expand("{tree}/games"));
}

// Rights are taken away, so the checks run in a child that is no root.
TEST(StartedWithUnreadable, ReportsTheArgumentByNameAndEntersNothing) {
    TempDir dir;
    std::string file = dir.write("locked.bpx", makePatternBpx(3, 2));
    std::string folder = dir.mkdir("locked");
    // Rights go only after both entries have been created.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    std::filesystem::permissions(folder, std::filesystem::perms::none);
    openToEveryone(dir.path());
    // These texts lack the full stop seen in the error boxes, because they are compared with the
    // exception's own message.
    const std::pair<std::string, std::string> cases[] = {
        {file, "Cannot open file " + file},
        {folder, "Cannot open folder " + folder},
    };
    for (const auto& [argument, message] : cases) {
        // The names are captured again by reference because C++17 does not let a lambda capture
        // structured bindings directly. The result comes back as an exit status, as a failed
        // expectation recorded in a child process would not reach the parent: 2 means root was not
        // dropped, 3 a wrong message or a changed folder, 4 no exception.
        int status = runInChild([&, &argument = argument, &message = message] {
            if (!dropRootInChild())
                return 2;
            std::string before = std::filesystem::current_path().string();
            try {
                // Called without the guard that StartedWindow puts round it, so the exception
                // arrives here instead of becoming an error box.
                TakeStartArgument({argument});
            } catch (const Exception& error) {
                bool stayed = std::filesystem::current_path().string() == before;
                return error.Message() == message && stayed ? 0 : 3;
            }
            return 4;
        });
        EXPECT_EQ(status, 0) << argument;
    }
}

} // namespace start_argument_test
