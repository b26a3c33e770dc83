#pragma once
// The targets a save meets on a shared machine, seen by an ordinary user,
// and what each must leave on disk. One table for every program that saves
// (the viewer, bpxconv), each running the save in a child that gives up root
// (Unprivileged.h).

#include "TempDir.h"

#include <ostream>
#include <sys/stat.h>
#include <vector>

enum class Owner { Saver, Other }; // the user who saves, or another one

struct TargetEntry { // one thing in the sandbox before the save
    enum Kind { Folder, File, SymbolicLink, HardLink } kind;
    const char* path;
    const char* linkTo = nullptr; // SymbolicLink: its text; HardLink: the file
    Owner owner = Owner::Saver;
    mode_t mode = 0644;
};

struct SaveTargetCase {
    const char* name;
    std::vector<TargetEntry> entries; // besides w/ (the saver's) and ro/ (another's)
    const char* target;               // the name the save is given
    const char* receives;             // the file that gets the picture
    bool refused = false;             // "cannot create file", nothing changed
    const char* reason = "";          // the system's reason when refused
    bool keepsInode = false;          // written in place
};

extern const std::vector<SaveTargetCase> kSaveTargets;

inline void PrintTo(const SaveTargetCase& c, std::ostream* out) {
    *out << c.name;
}

// One case's sandbox, built by root (or, without root, by the user alone).
class SaveTargetSandbox {
public:
    explicit SaveTargetSandbox(const SaveTargetCase& c);
    // False when the case needs another user and the tests do not run as root.
    bool Usable() const { return usable_; }
    std::string Path(const std::string& relative) const { return dir_.file(relative); }
    const TempDir& Dir() const { return dir_; }
    // Everything on disk as a refused or successful save must leave it:
    // content, owner, group, mode, inode where it matters, links, and no
    // other file (no temporary file).
    void ExpectAfterSave(const Bytes& picture) const;

    static const Bytes kOldContent;

private:
    struct Status {
        uid_t uid;
        gid_t gid;
        mode_t mode;
        ino_t inode;
    };
    Status statusOf(const std::string& relative) const;

    const SaveTargetCase& case_;
    TempDir dir_;
    bool usable_ = true;
    std::vector<std::string> filesBefore_;
    bool receiverExisted_ = false;
    Status receiverBefore_{};
};

// The user the child becomes: nobody when the tests run as root.
uid_t SaverUid();
gid_t SaverGid();

// Whether the process has begun writing a file in `folder`: a file there, or
// a file without a name open in it (in /proc: "folder/#123 (deleted)").
bool WritingBegun(pid_t pid, const std::string& folder);

// In a child process: makes creating unnamed files (O_TMPFILE) fail as on a
// file system without them, for this process and the programs it starts.
bool refuseUnnamedFiles();

// The umask the saver works under, so that the mode of a new file is known:
// 0666 less it, whichever kind of temporary file the save went through.
constexpr mode_t kSaverUmask = 027;

// In a child process: becomes the saver (gives up root, takes kSaverUmask)
// and, unless `unnamedFiles`, refuses unnamed files. False when that fails.
bool BecomeTheSaver(bool unnamedFiles);
