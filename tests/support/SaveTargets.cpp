/*
 * Builds the disk situations a save can meet and checks what the save left behind. A
 * SaveTargetSandbox sets up one row of kSaveTargets and records the names and the receiving file's
 * status before the save. The child that saves calls BecomeTheSaver first, and ExpectAfterSave
 * then compares the disk with the record. The sandbox must therefore be complete before the save
 * starts, and a sandbox that is not Usable() holds no files to check.
 */
#include "SaveTargets.h"

#include "Unprivileged.h"

#include <algorithm>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
using E = TargetEntry;

bool runningAsRoot() {
    return ::geteuid() == 0;
}

// Every name under the folder (links and folders too), relative, sorted.
std::vector<std::string> namesUnder(const std::filesystem::path& folder) {
    // Folders are listed beside their contents, as in "w" and "w/t.bmp", so a leftover file in
    // either folder shows up in the comparison.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string()); // links not followed
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The answer depends on who asks: 65534 while the process is root, otherwise its own effective
// user. Without root the tests thus save as the user who started them.
uid_t SaverUid() {
    return runningAsRoot() ? kNobody : ::geteuid();
}

gid_t SaverGid() {
    return runningAsRoot() ? kNobody : ::getegid();
}

// Each File entry starts with these bytes, so a refused save that had truncated or overwritten the
// file would be noticed.
const Bytes SaveTargetSandbox::kOldContent(3000, 'o');

// w/ belongs to the saver, ro/ to another user: the saver may not add names.
const std::vector<SaveTargetCase> kSaveTargets = {
    {"new_file", {}, "w/new.bmp", "w/new.bmp"},
    {"existing_writable",
     {{E::File, "w/t.bmp", nullptr, Owner::Saver, 0640}},
     "w/t.bmp",
     "w/t.bmp"},
    {"read_only_of_another_user",
     {{E::File, "w/keep.bmp", nullptr, Owner::Other, 0444}},
     "w/keep.bmp",
     "w/keep.bmp",
     true,
     "Permission denied"},
    {"read_only_of_the_saver",
     {{E::File, "w/mine.bmp", nullptr, Owner::Saver, 0444}},
     "w/mine.bmp",
     "w/mine.bmp",
     true,
     "Permission denied"},
    {"another_users_writable_by_group",
     {{E::File, "w/g.bmp", nullptr, Owner::Other, 0664}},
     "w/g.bmp",
     "w/g.bmp",
     false,
     "",
     true},
    {"writable_file_in_a_folder_that_is_not",
     {{E::File, "ro/f.bmp", nullptr, Owner::Saver, 0600}},
     "ro/f.bmp",
     "ro/f.bmp",
     false,
     "",
     true},
    {"new_file_in_a_folder_that_is_not", {}, "ro/new.bmp", "ro/new.bmp", true, "Permission denied"},
    {"symbolic_link",
     {{E::File, "w/real.bmp"}, {E::SymbolicLink, "w/link.bmp", "real.bmp"}},
     "w/link.bmp",
     "w/real.bmp",
     false,
     "",
     true},
    {"symbolic_link_to_another_folder",
     {{E::File, "ro/real.bmp", nullptr, Owner::Saver, 0664},
      {E::SymbolicLink, "w/link.bmp", "../ro/real.bmp"}},
     "w/link.bmp",
     "ro/real.bmp",
     false,
     "",
     true},
    {"dangling_link", {{E::SymbolicLink, "w/link.bmp", "made.bmp"}}, "w/link.bmp", "w/made.bmp"},
    {"second_hard_link",
     {{E::File, "w/h1.bmp"}, {E::HardLink, "w/h2.bmp", "w/h1.bmp"}},
     "w/h1.bmp",
     "w/h1.bmp",
     false,
     "",
     true},
};

// Keeps a reference to the case, which must outlive the sandbox. Entries are made in the order of
// the table, so a hard link has to come after the file it names.
SaveTargetSandbox::SaveTargetSandbox(const SaveTargetCase& c) : case_(c) {
    auto needsOther = [](const TargetEntry& e) { return e.owner == Owner::Other; };
    // Without root, ro/ cannot be another user's either.
    bool usesRo = std::string(c.target).starts_with("ro/") ||
                  std::any_of(c.entries.begin(), c.entries.end(),
                              [](const E& e) { return std::string(e.path).starts_with("ro/"); });
    // Only root can give files away to another user, so without root a row is dropped if it has an
    // entry of Owner::Other or touches ro/.
    usable_ =
        runningAsRoot() || !(usesRo || std::any_of(c.entries.begin(), c.entries.end(), needsOther));
    if (!usable_)
        return;
    // mkdtemp makes the folder with mode 0700, which would keep the saver out once root is given
    // up.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
    // The group is the saver's whoever the owner is. That is how a file of another user with mode
    // 0664 can be written by the saver, while 0444 refuses. chmod sets the mode exactly, whatever
    // umask the tests run under.
    auto own = [](const std::string& path, Owner owner, mode_t mode) {
        if (runningAsRoot()) {
            EXPECT_EQ(::lchown(path.c_str(), owner == Owner::Saver ? SaverUid() : 0, SaverGid()),
                      0);
        }
        ::chmod(path.c_str(), mode);
    };
    own(dir_.mkdir("w"), Owner::Saver, 0755);
    // With 0755 and root as owner, the saver may enter ro/ and read its names but not add or
    // rename any.
    own(dir_.mkdir("ro"), Owner::Other, 0755);
    for (const TargetEntry& e : c.entries) {
        std::string path = dir_.file(e.path);
        if (e.kind == E::File) {
            dir_.write(e.path, kOldContent);
            own(path, e.owner, e.mode);
        } else if (e.kind == E::SymbolicLink) {
            // The link's text is stored as it stands and is resolved from the link's own folder:
            // "real.bmp" in w/link.bmp means w/real.bmp. For a hard link, linkTo is a path from
            // the top of the sandbox instead.
            EXPECT_EQ(::symlink(e.linkTo, path.c_str()), 0);
            if (runningAsRoot()) {
                // lchown changes the link itself; chown would follow it and change the target's
                // owner.
                EXPECT_EQ(::lchown(path.c_str(), SaverUid(), SaverGid()), 0);
            }
        } else if (e.kind == E::HardLink) {
            EXPECT_EQ(::link(dir_.file(e.linkTo).c_str(), path.c_str()), 0);
        }
    }
    // Taken after the last entry is made, so the record includes the links.
    filesBefore_ = namesUnder(dir_.path());
    struct stat st {};
    // For "dangling_link" the receiver is w/made.bmp, which does not exist yet, so the save counts
    // as making a new file.
    receiverExisted_ = ::stat(Path(c.receives).c_str(), &st) == 0;
    if (receiverExisted_)
        receiverBefore_ = statusOf(c.receives);
}

SaveTargetSandbox::Status SaveTargetSandbox::statusOf(const std::string& relative) const {
    struct stat st {};
    EXPECT_EQ(::stat(Path(relative).c_str(), &st), 0) << relative;
    // The mask drops the file type and keeps the permission bits, so that the mode compares
    // directly with values such as 0640.
    return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino};
}

void SaveTargetSandbox::ExpectAfterSave(const Bytes& picture) const {
    const SaveTargetCase& c = case_;
    std::vector<std::string> expectedNames = filesBefore_;
    // In "dangling_link" the names before are ro, w and w/link.bmp, and w/made.bmp is added.
    // Sorting again is needed because namesUnder returns sorted names.
    if (!c.refused && !receiverExisted_) {
        expectedNames.push_back(c.receives);
        std::sort(expectedNames.begin(), expectedNames.end());
    }
    EXPECT_EQ(namesUnder(dir_.path()), expectedNames) << "no other name, no temporary file";
    for (const TargetEntry& e : c.entries) {
        if (e.kind == E::SymbolicLink) {
            EXPECT_TRUE(std::filesystem::is_symlink(Path(e.path))) << e.path << " stays a link";
        }
    }
    // A refused save must leave the old file as it was, or no file at all if there was none.
    if (c.refused) {
        if (receiverExisted_) {
            EXPECT_EQ(readFile(Path(c.receives)), kOldContent);
            Status after = statusOf(c.receives);
            EXPECT_EQ(after.uid, receiverBefore_.uid) << "owner";
            EXPECT_EQ(after.mode, receiverBefore_.mode) << "mode";
            EXPECT_EQ(after.inode, receiverBefore_.inode) << "the same file";
        } else {
            EXPECT_FALSE(std::filesystem::exists(Path(c.receives)));
        }
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(Path(c.receives)));
    EXPECT_EQ(readFile(Path(c.receives)), picture);
    Status after = statusOf(c.receives);
    // A new file has no earlier owner or mode to keep: it belongs to the saver, with 0666 less
    // 027, which is 0640.
    if (!receiverExisted_) {
        EXPECT_EQ(after.uid, SaverUid());
        EXPECT_EQ(after.mode, 0666 & ~kSaverUmask) << "a new file: 0666 less the umask";
        return;
    }
    EXPECT_EQ(after.uid, receiverBefore_.uid) << "owner";
    EXPECT_EQ(after.gid, receiverBefore_.gid) << "group";
    EXPECT_EQ(after.mode, receiverBefore_.mode) << "mode";
    // Other rows leave the inode open, so a save may also replace the file by a new one under the
    // same name.
    if (c.keepsInode) {
        EXPECT_EQ(after.inode, receiverBefore_.inode) << "written in place";
    }
    for (const TargetEntry& e : c.entries) {
        // Replacing w/h1.bmp by a new file would leave the old content under w/h2.bmp.
        if (e.kind == E::HardLink) {
            EXPECT_EQ(readFile(Path(e.path)), picture) << e.path << " is the same file";
        }
    }
}

bool WritingBegun(pid_t pid, const std::string& folder) {
    if (!listFolder(folder).empty())
        return true;
    std::error_code ignored;
    // When the process has gone or its descriptors cannot be listed, the iterator starts at its
    // end and the answer is false.
    std::filesystem::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", ignored);
    for (const auto& fd : fds) {
        // A descriptor closed since the listing gives an empty path, which matches nothing.
        std::string to = std::filesystem::read_symlink(fd.path(), ignored).string();
        // The added "/" keeps a sibling folder out: "/tmp/a" must not match "/tmp/ab/x".
        if (to.starts_with(folder + "/"))
            return true;
    }
    return false;
}

bool refuseUnnamedFiles() {
#if defined(__x86_64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // O_TMPFILE also contains the O_DIRECTORY bit. Testing for the whole value with JSET would
    // match plain folder opens as well, and listing folders would fail.
    constexpr std::uint32_t unnamedFlag = 020000000; // __O_TMPFILE, without O_DIRECTORY
    // The two numbers of a jump say how many instructions to skip when the test holds and when it
    // does not. A foreign architecture is allowed at once, since its call numbers mean something
    // else. A call other than openat skips 3, to the last line, which allows it. An openat with
    // the flag falls to the line that returns EOPNOTSUPP; without it, 1 is skipped and the call is
    // allowed.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])), // flags, low half
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamedFlag, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // The kernel takes a filter from a process without privileges only after no_new_privs is set,
    // and the saver has given up root by then. Both settings last through fork and exec and cannot
    // be undone.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool BecomeTheSaver(bool unnamedFiles) {
    ::umask(kSaverUmask);
    return dropRootInChild() && (unnamedFiles || refuseUnnamedFiles());
}
