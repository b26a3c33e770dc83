#pragma once
// An output stream whose file (a TReplacingFileStream: a temporary file put
// into place by Commit) is created only when the first byte is written. An
// input that turns out unreadable or no BPX image thus leaves the output
// folder untouched and is reported as the input's fault, even when the
// output could not have been created either.

#include "ReplacingFileStream.h"

#include <memory>
#include <string>

class DeferredOutputFile : public TStream {
public:
    explicit DeferredOutputFile(std::string targetName) : target_(std::move(targetName)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Size() const override { return file_ ? file_->Size() : 0; }
    // Writes the pieces at the position straight from the caller's memory
    // (see TFileStream::WriteGather). Virtual for the tests of what happens
    // to the input meanwhile.
    virtual void WriteGather(const iovec* pieces, int count);

    // Puts the file in place (see TReplacingFileStream::Commit); a stream never
    // written to creates an empty file.
    void Commit(bool syncToDisk);

private:
    TReplacingFileStream& File();

    std::string target_;
    std::unique_ptr<TReplacingFileStream> file_;
};
