#pragma once
// TFileStream: a stream on a file, read with positioned reads and written
// through a small buffer, so that row-by-row copies cost one call a row.

#include "Stream.h"

#include <string>
#include <sys/uio.h>
#include <vector>

class TFileStream : public TStream {
public:
    enum class Mode {
        OpenRead, // an existing regular file, for reading only
        Create,   // created, or emptied when it exists, for reading and writing
    };

    // Throws EFOpenError (OpenRead) or EFCreateError (Create) naming the file.
    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;

    // Fewer bytes than asked only at the end of the file. EReadError with the
    // system's reason (an I/O error, a folder read as a file) when a read
    // fails, also part-way: a fault of the disk is not the end of the file.
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Size() const override;

    // Writes out what the buffer holds; EWriteError when the system refuses.
    void Flush();
    // Writes the pieces, in order, at the position and moves past them: the
    // buffer first, then the pieces straight from the caller's memory with as
    // few calls as the system allows. All or EWriteError.
    void WriteGather(const iovec* pieces, int count);
    // Reads into the pieces, in order, from the position and moves past them,
    // with as few calls as the system allows. All or EReadError, as
    // ReadBuffer: with the system's reason, or none when the file ends early.
    void ReadScatter(const iovec* pieces, int count);
    // Whether the file reaches `offset + count` and holds a hole there, bytes
    // that read as zero and that the file system does not store (a sparse
    // file). False when that cannot be told.
    bool HoleSpans(std::uint64_t offset, std::uint64_t count) const;
    const std::string& FileName() const { return fileName_; }

protected:
    // Takes over an open descriptor (used by streams that create their file
    // in another way).
    TFileStream(int fd, std::string fileName);
    int Handle() const { return fd_; }
    // Flushes, closes and reports whether both went well.
    bool Close();
    // Forgets buffered bytes that were not written yet.
    void DropPending() { pending_.clear(); }

private:
    bool WriteOut(const std::uint8_t* data, std::size_t count, std::uint64_t offset);

    int fd_ = -1;
    std::string fileName_;
    std::vector<std::uint8_t> pending_; // bytes written but not yet handed to the system
    std::uint64_t pendingStart_ = 0;    // file offset of pending_[0]
    int lastError_ = 0;                 // errno of the last failed write
};
