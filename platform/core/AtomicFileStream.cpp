/*
 * Creates a uniquely named file in the target's own folder, lets the base stream write to it, and
 * renames it over the target on commit. The public constructor checks the target and opens that
 * file before the base stream exists, then hands over the descriptor. Commit flushes, syncs,
 * closes and renames in that order, and sets committed_ only after the rename. Until then the
 * destructor goes through Discard, which unlinks the temporary file.
 */
#include "AtomicFileStream.h"

#include "Exceptions.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "a.bmp" gives ".", "/a.bmp" gives "/" and "/x/a.bmp" gives "/x".
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomSuffix() {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 generator{std::random_device{}()};
    return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(generator() % 1000000);
}

} // namespace

// A new file beside the target, named after it and hidden from file lists.
TAtomicFileStream::TempFile TAtomicFileStream::CreateTempBeside(const std::string& target) {
    std::string prefix = folderOf(target) + "/." + baseNameOf(target).substr(0, 100) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + randomSuffix() + ".tmp";
        // O_EXCL makes open fail with EEXIST rather than reuse an existing file; only that error
        // is worth trying another name.
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return {name, fd};
        if (errno != EEXIST)
            break;
    }
    throw EFCreateError(target);
}

namespace {

void fsyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

TAtomicFileStream::TempFile TAtomicFileStream::CreateTempFor(const std::string& target) {
    struct stat st {};
    bool exists = !target.empty() && ::stat(target.c_str(), &st) == 0;
    if (target.empty() || target.back() == '/' || (exists && !S_ISREG(st.st_mode)))
        throw EFCreateError(target);
    TempFile temp = CreateTempBeside(target);
    // The umask has already narrowed the 0666 given to open, so the mode is set again on the
    // descriptor.
    if (exists) // the replacement keeps the access rights of the file it replaces
        ::fchmod(temp.fd, st.st_mode & 07777);
    return temp;
}

TAtomicFileStream::TAtomicFileStream(const std::string& targetName)
    : TAtomicFileStream(targetName, CreateTempFor(targetName)) {}

// The base is initialised first, so it gets temp.name before the move into temp_ empties it.
TAtomicFileStream::TAtomicFileStream(const std::string& targetName, TempFile temp)
    : TFileStream(temp.fd, temp.name), target_(targetName), temp_(std::move(temp.name)) {}

TAtomicFileStream::~TAtomicFileStream() {
    if (!committed_)
        Discard();
}

void TAtomicFileStream::Commit(bool syncToDisk) {
    bool written = true;
    try {
        Flush();
    } catch (const EWriteError&) {
        written = false;
    }
    // The sync needs the descriptor still open, and precedes the rename so that the target's name
    // never leads to unsynced data.
    if (written && syncToDisk && ::fsync(Handle()) != 0)
        written = false;
    if (!Close())
        written = false;
    if (!written) {
        Discard();
        throw EWriteError();
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        Discard();
        throw EFCreateError(target_);
    }
    committed_ = true;
    // The rename is a change to the folder, which needs an fsync of its own to outlast a power
    // failure.
    if (syncToDisk)
        fsyncFolder(folderOf(target_));
}

void TAtomicFileStream::Discard() {
    DropPending();
    Close();
    ::unlink(temp_.c_str());
}
