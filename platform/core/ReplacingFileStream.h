#pragma once
// TReplacingFileStream: writes the new content of a file the way a careful
// editor saves, so that a failure leaves the old file as it was.
//
// The bytes go to a temporary file first. Commit() puts them in place in one
// of two ways, chosen when the stream is created:
// - By rename: the temporary file, given the old file's owner, group and
//   mode, is renamed over the target: whole or not at all. For a new file,
//   and for an existing one when the rename changes nothing a user would
//   notice. A new file gets the mode any new file gets (0666 less the umask,
//   or the folder's default ACL), whichever kind of temporary file it was.
// - In place: the complete temporary file is copied over the old file, which
//   keeps its inode, owner, group, mode, ACLs and links. For a target reached
//   through a symbolic link, one with other hard links, one whose folder may
//   not be written, or one whose owner, group or mode a new file cannot take.
//   A failure during that copy (a full disk, a crash) leaves the file part
//   old, part new; an interrupting signal waits until the copy has ended.
// A target that exists and may not be written is refused at once, nothing
// changed. A symbolic link is followed: the file it points to receives the
// content; a dangling link gets the file it names.
//
// No temporary file outlives the program: it has no name where the file
// system allows (O_TMPFILE), and otherwise its name is registered for removal
// on interruption (InterruptCleanup.h).

#include "FileStream.h"
#include "InterruptCleanup.h"

#include <string>
#include <sys/stat.h>

class TReplacingFileStream : public TFileStream {
public:
    // EFCreateError naming the target (with the system's reason) when the
    // target exists and may not be written, is no regular file, or no
    // temporary file can be made for it.
    explicit TReplacingFileStream(const std::string& targetName);
    ~TReplacingFileStream() override;

    // Writes out the buffer, optionally forces the data to disk, and puts the
    // content in place. EWriteError when writing fails, EFCreateError naming
    // the target when the file cannot be put in place; either way the
    // temporary file is gone and, but for a failed copy in place, the target
    // is as it was.
    void Commit(bool syncToDisk = true);

    const std::string& TargetName() const { return target_; }
    // True when Commit copies over the target instead of renaming.
    bool ReplacesInPlace() const { return destination_.inPlace; }

private:
    struct Destination {
        std::string path;    // the target with its symbolic links followed
        bool exists = false; // as a regular file
        struct stat old {};  // its status, when it exists
        int fd = -1;         // it, opened for writing, when it exists
        bool inPlace = false;
    };
    struct TempFile {
        int fd = -1;
        std::string name; // empty: the file has no name
        TempFileRegistration registration;
    };
    struct Preparation {
        Destination destination;
        TempFile temp;
    };

    static Preparation Prepare(const std::string& target);
    static Destination Examine(const std::string& target);
    static bool TakeOverIdentity(int fd, const struct stat& old);
    TReplacingFileStream(const std::string& targetName, Preparation prepared);

    void FinishTempFile(bool syncToDisk);
    void RenameOverTarget(bool syncToDisk);
    void CopyOverTarget(bool syncToDisk);
    void GiveTempFileAName();
    void Discard();

    std::string target_;
    Destination destination_;
    std::string tempName_;
    TempFileRegistration registration_;
    bool committed_ = false;
};
