#pragma once
// TAtomicFileStream: writes a file so that it appears whole or not at all.
// The bytes go to a temporary file beside the target; Commit() renames it
// over the target. A stream destroyed without Commit() removes its temporary
// file, so a failed write never leaves a partial file nor touches an older
// file of the target's name.

#include "FileStream.h"

#include <string>

class TAtomicFileStream : public TFileStream {
public:
    // Throws EFCreateError naming the target when the temporary file cannot be
    // made (no such folder, no access, the target is a folder, ...).
    explicit TAtomicFileStream(const std::string& targetName);
    ~TAtomicFileStream() override;

    // Writes out the buffer, optionally forces the data to disk, and puts the
    // file in place. EWriteError when writing fails, EFCreateError naming the
    // target when the file cannot be put in place; either way the temporary
    // file is gone and the target is as it was.
    void Commit(bool syncToDisk = true);

    const std::string& TargetName() const { return target_; }

private:
    struct TempFile {
        std::string name;
        int fd = -1;
    };
    static TempFile CreateTempFor(const std::string& targetName);
    static TempFile CreateTempBeside(const std::string& targetName);
    TAtomicFileStream(const std::string& targetName, TempFile temp);
    void Discard();

    std::string target_;
    std::string temp_;
    bool committed_ = false;
};
