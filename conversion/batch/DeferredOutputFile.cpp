/*
 * Forwards reads and writes to a replacing file that File() creates on first need. The stream's
 * own position_ is the authority and is set on the file before each transfer.
 */
#include "DeferredOutputFile.h"

std::size_t DeferredOutputFile::Read(void* buffer, std::size_t count) {
    // Before the first write there is nothing to read, so this acts as end of file.
    if (!file_)
        return 0;
    file_->SetPosition(position_);
    std::size_t done = file_->Read(buffer, count);
    position_ += done;
    return done;
}

std::size_t DeferredOutputFile::Write(const void* buffer, std::size_t count) {
    TReplacingFileStream& file = File();
    file.SetPosition(position_);
    std::size_t done = file.Write(buffer, count);
    // Advances by what was actually written, which may be less than asked.
    position_ += done;
    return done;
}

void DeferredOutputFile::WriteGather(const iovec* pieces, int count) {
    TReplacingFileStream& file = File();
    file.SetPosition(position_);
    file.WriteGather(pieces, count);
    position_ = file.Position();
}

void DeferredOutputFile::Commit(bool syncToDisk) {
    File().Commit(syncToDisk);
}

TReplacingFileStream& DeferredOutputFile::File() {
    if (!file_)
        file_ = std::make_unique<TReplacingFileStream>(target_);
    return *file_;
}
