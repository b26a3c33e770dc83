// What the browsing controls rest on, without Qt: file masks, reading a
// folder, paths, the mount table and filter strings.

#include "ChildProcess.h"
#include "Exceptions.h"
#include "FileMask.h"
#include "FilterString.h"
#include "FolderContents.h"
#include "MountTable.h"
#include "Paths.h"
#include "SandBox.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace browsing_core_test {

using Names = std::vector<std::string>;

// The mask has to cover the whole name, so "tree.bpx.bak" fails "*.bpx". Semicolons separate
// alternatives and one match is enough; the empty alternative in ";*.pal" does no harm, while a
// wholly empty mask matches nothing. In "a-b-c-d" against "*b*d" the first star takes "a-" and the
// second "-c-".
TEST(MatchesMask, WildcardsAndAsciiLetterCase) {
    struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"tree.bpx", "*.bpx", true},
        {"TREE.BPX", "*.bpx", true},
        {"Tree.Bpx", "*.BPX", true},
        {"tree.bpxx", "*.bpx", false},
        {"tree.bp", "*.bpx", false},
        {"tree.bpx.bak", "*.bpx", false},
        {".bpx", "*.bpx", true},
        {"Pal", "Pal", true},
        {"PAL", "Pal", true},
        {"Pal2", "Pal", false},
        {"fire.pal", "*.bpx;*.pal", true},
        {"fire.pal", ";*.pal", true},
        {"fire.bmp", "*.bpx;*.pal", false},
        {"README", "*.*", true}, // "*.*" is every file, dot or not
        {"README", "*.x", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"a-b-c-d", "*b*d", true},
        {"a-b-c-e", "*b*d", false},
        {"ЁЛКА.bpx", "*.bpx", true},
        {"ёлка.bpx", "ЁЛКА.bpx", false}, // only ASCII letters fold
        {"tree.bpx", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " against " << c.mask;
}

// Entries are judged by what a link leads to: a link to a file is listed as a file and a link to a
// folder as a folder. A dangling link and a pipe appear in neither list, nor does a name that
// starts with a dot. "Sub/inner.bpx" shows that the reading does not go down into subfolders.
TEST(ReadFolder, ListsVisibleFilesAndFoldersApartSortedIgnoringCase) {
    TempDir dir;
    fillSandBox(dir, {"b.bpx", "A.bpx", "a.bpx", "C.pal", ".hidden.bpx", "Sub/", "art/", ".git/",
                      "Sub/inner.bpx"});
    std::filesystem::create_symlink(dir.file("a.bpx"), dir.file("link.bpx"));
    std::filesystem::create_symlink(dir.file("gone"), dir.file("dangling.bpx"));
    std::filesystem::create_directory_symlink(dir.file("art"), dir.file("linked"));
    // Fatal on failure, because without the pipe the expected lists would still match and its
    // exclusion would go untested.
    ASSERT_EQ(::mkfifo(dir.file("pipe.bpx").c_str(), 0600), 0);

    FolderContents contents = ReadFolder(dir.path().string());

    // Plain byte order would put "C.pal" before "a.bpx". Names that differ only in case still need
    // a fixed order, here "A.bpx" before "a.bpx".
    EXPECT_EQ(contents.files, (Names{"A.bpx", "a.bpx", "b.bpx", "C.pal", "link.bpx"}));
    EXPECT_EQ(contents.folders, (Names{"art", "linked", "Sub"}));
}

// The error carries the errno value as its code, but the text has its own wording: ENOTDIR, from a
// path that names a file, reads "Invalid filename".
TEST(ReadFolder, AFolderThatCannotBeReadRaisesItsInOutError) {
    TempDir dir;
    fillSandBox(dir, {"file.bpx"});
    struct {
        std::string folder;
        int code;
        const char* text;
    } cases[] = {
        {dir.file("missing"), ENOENT, "File not found"},
        {dir.file("file.bpx"), ENOTDIR, "Invalid filename"},
        {dir.file("missing/deeper"), ENOENT, "File not found"},
    };
    for (const auto& c : cases) {
        try {
            ReadFolder(c.folder);
            // Without this line a call that throws nothing would pass unnoticed. The failure is
            // not fatal, so the remaining cases still run.
            ADD_FAILURE() << c.folder << " was read";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.ErrorCode, c.code) << c.folder;
            EXPECT_STREQ(error.what(), c.text) << c.folder;
        }
    }
}

TEST(ReadFolder, AFolderWithoutReadAccessIsAccessDenied) {
    TempDir dir;
    openToEveryone(dir.path());
    std::string locked = dir.mkdir("locked");
    // Clearing the permission bits does not stop root from reading the folder, which is why the
    // child gives up root before it tries.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // Root is given up in a child so that the test process keeps its own rights for the cleaning
    // up and for later tests. The lambda's result comes back as the status, with a different
    // number for each way to fail.
    int status = runInChild([&] {
        if (!dropRootInChild())
            return 2;
        try {
            ReadFolder(locked);
        } catch (const EInOutError& error) {
            return std::string(error.what()) == "File access denied" ? 0 : 3;
        }
        return 4;
    });
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all); // to clean up
    EXPECT_EQ(status, 0) << "2: cannot give up root, 3: another message, 4: no error";
}

TEST(Paths, AbsoluteJoinedAndSplitIntoLevels) {
    EXPECT_EQ(AbsolutePath("/a/b/../c/"), "/a/c");
    EXPECT_EQ(AbsolutePath("/"), "/");
    EXPECT_EQ(AbsolutePath("/a/./b"), "/a/b");
    TempDir dir;
    WorkingDirectory cwd(dir.path());
    std::string here = CurrentDirectory();
    // The system reports the working directory with symbolic links resolved, so the temporary path
    // is made canonical before the two are compared.
    EXPECT_EQ(here, std::filesystem::canonical(dir.path()).string());
    EXPECT_EQ(AbsolutePath("Pal"), here + "/Pal");
    EXPECT_EQ(AbsolutePath("."), here);

    EXPECT_EQ(JoinPath("/", "a"), "/a");
    EXPECT_EQ(JoinPath("/maps", "a.bpx"), "/maps/a.bpx");
    // The root counts as a level of its own, so "/home/ann" gives three levels, each a full path
    // rather than a bare name.
    EXPECT_EQ(PathLevels("/"), (Names{"/"}));
    EXPECT_EQ(PathLevels("/home/ann"), (Names{"/", "/home", "/home/ann"}));
    EXPECT_EQ(LastPathPart("/home/ann"), "ann");
    EXPECT_EQ(LastPathPart("/"), "/");
}

// The root is its own parent, so a loop that climbs by this function needs its own stop there. A
// bare name and an empty path both give ".".
TEST(Paths, ParentFolderOfEachKindOfPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/tree.bpx", "/home/ann"}, {"/home", "/"},    {"/", "/"},
        {"maps/tree.bpx", "maps"},           {"tree.bpx", "."}, {"", "."},
    };
    for (const auto& [path, parent] : cases)
        EXPECT_EQ(ParentFolder(path), parent) << path;
}

struct NearestCase {
    const char* name;
    const char* start;
    Names having;
    const char* found;
    Names asked; // the folders asked about, in order
};

class NearestFolder : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestFolder, ClimbsFromTheFolderItselfAndStopsAtTheFirstThatHas) {
    const NearestCase& c = GetParam();
    Names asked;
    // Each folder is recorded before the answer is given, so the list shows both the order and
    // where the climb ended. In the case "above", "/a" answers yes and "/" is never asked,
    // although it would qualify too.
    std::string found = NearestFolderWhere(c.start, [&](const std::string& folder) {
        asked.push_back(folder);
        return std::find(c.having.begin(), c.having.end(), folder) != c.having.end();
    });
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(asked, c.asked);
}

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores. An empty result stands for no folder found.
INSTANTIATE_TEST_SUITE_P(
    Trees, NearestFolder,
    ::testing::Values(NearestCase{"itself", "/a/b", {"/a/b", "/a"}, "/a/b", {"/a/b"}},
                      NearestCase{"above", "/a/b/c", {"/a", "/"}, "/a", {"/a/b/c", "/a/b", "/a"}},
                      NearestCase{"root", "/a/b", {"/"}, "/", {"/a/b", "/a", "/"}},
                      NearestCase{"none", "/a/b", {"/c"}, "", {"/a/b", "/a", "/"}},
                      NearestCase{"the_root_alone", "/", {}, "", {"/"}},
                      // A path that is not absolute ends at the current directory.
                      NearestCase{"relative", "a/b", {}, "", {"a/b", "a", "."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Run in a child because the process ends up standing in a folder that no longer exists.
TEST(CurrentDirectory, OfADeletedFolderIsFileNotFound) {
    int status = runInChild([] {
        TempDir dir;
        std::string gone = dir.mkdir("gone");
        // The folder has to be entered before it is removed; Linux allows the removal, and asking
        // for the working directory then fails with ENOENT.
        WorkingDirectory cwd(gone);
        std::filesystem::remove(gone);
        try {
            CurrentDirectory();
        } catch (const EInOutError& error) {
            return std::string(error.what()) == "File not found" ? 0 : 3;
        }
        return 4;
    });
    EXPECT_EQ(status, 0);
}

// The type alone does not decide: tmpfs is dropped at "/run" and below it but kept at "/tmp". The
// table writes a space as octal 040, which is decoded. The repeated "/home" is listed once, the
// malformed line is skipped, and the result is sorted.
TEST(UserMountPoints, RootFirstThenRealFileSystemsOnly) {
    const std::string mounts = "proc /proc proc rw 0 0\n"
                               "sysfs /sys sysfs rw 0 0\n"
                               "tmpfs /run tmpfs rw 0 0\n"
                               "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                               "/dev/sda2 /home ext4 rw 0 0\n"
                               "/dev/sda1 / ext4 rw 0 0\n"
                               "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                               "devpts /dev/pts devpts rw 0 0\n"
                               "/dev/sdb1 /media/ann/USB\\040STICK vfat rw 0 0\n"
                               "tmpfs /tmp tmpfs rw 0 0\n"
                               "server:/x /mnt/net nfs4 rw 0 0\n"
                               "binfmt_misc /proc/sys/fs/binfmt_misc binfmt_misc rw 0 0\n"
                               "/dev/sda2 /home ext4 rw 0 0\n"
                               "broken line\n";
    EXPECT_EQ(UserMountPoints(mounts),
              (Names{"/", "/home", "/media/ann/USB STICK", "/mnt/net", "/tmp"}));
    // Even an empty table gives the root, so callers have at least one place to offer.
    EXPECT_EQ(UserMountPoints(""), (Names{"/"}));
}

TEST(MountPointHolding, IsTheLongestFolderAboveThePath) {
    Names points{"/", "/home", "/home/ann/usb", "/media/x"};
    struct {
        const char* path;
        const char* drive;
    } cases[] = {
        {"/", "/"},
        {"/etc", "/"},
        {"/home", "/home"},
        {"/home/ann", "/home"},
        {"/home/ann/usb/maps", "/home/ann/usb"},
        {"/homework", "/"}, // a prefix of the name is not a folder above it
        {"/media/x", "/media/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MountPointHolding(points, c.path), c.drive) << c.path;
}

TEST(ReadDrives, ListsTheRootFirstAndOnlyFolders) {
    // This reads the mounts of the machine that runs the test, so only properties true of any
    // result can be checked.
    Names drives = ReadDrives();
    // Fatal, since front() on an empty vector is undefined.
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
    for (const std::string& drive : drives)
        EXPECT_TRUE(std::filesystem::is_directory(drive)) << drive;
}

// Fields are split at "|" and taken two at a time. A mask in brackets stays part of the
// description, and several masks joined by ";" stay one string. A description without a partner
// gets an empty mask, and an empty filter gives no entries.
TEST(ParseFilter, DescriptionsAndMasksInPairs) {
    struct {
        const char* filter;
        std::vector<std::pair<std::string, std::string>> entries;
    } cases[] = {
        {"BPX Images (*.bpx)|*.bpx", {{"BPX Images (*.bpx)", "*.bpx"}}},
        {"Bitmaps (*.bmp)|*.bmp|All|*.*", {{"Bitmaps (*.bmp)", "*.bmp"}, {"All", "*.*"}}},
        {"Pictures|*.bmp;*.bpx", {{"Pictures", "*.bmp;*.bpx"}}},
        {"Lonely", {{"Lonely", ""}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const FilterEntry& entry : ParseFilter(c.filter))
            got.emplace_back(entry.description, entry.mask);
        EXPECT_EQ(got, c.entries) << c.filter;
    }
}

} // namespace browsing_core_test
