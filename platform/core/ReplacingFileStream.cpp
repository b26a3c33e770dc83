#include "ReplacingFileStream.h"

#include "Exceptions.h"
#include "Paths.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxLinksFollowed = 40; // as the kernel, before ELOOP
constexpr std::size_t kCopyBuffer = 1024 * 1024;
constexpr mode_t kNewFileMode = 0666;     // less the umask, as for any new file
constexpr mode_t kPrivateFileMode = 0600; // for content that is not yet the file's

std::string randomSuffix() {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 generator{std::random_device{}()};
    return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(generator() % 1000000);
}

// A hidden name beside `path`, made after it.
std::string hiddenNameBeside(const std::string& path) {
    return ParentFolder(path) + "/." + LastPathPart(path).substr(0, 100) + "." + randomSuffix() +
           ".tmp";
}

void closeQuietly(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Follows symbolic links from `path` to a name that is none: the file a link
// points to, or the name a dangling link would create.
std::string followLinks(const std::string& target, bool& throughLink) {
    std::string path = target;
    for (int hop = 0; hop <= kMaxLinksFollowed; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) +
                                 1);
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buffer.size())
            throw EFCreateError(target, n < 0 ? errno : ENAMETOOLONG);
        std::string pointee(buffer.data(), static_cast<std::size_t>(n));
        path = pointee.starts_with('/') ? pointee : ParentFolder(path) + "/" + pointee;
        throughLink = true;
    }
    throw EFCreateError(target, ELOOP);
}

// Whether the file system can make files without names, and we can give
// them one later: the kernel links them through /proc/self/fd.
bool unnamedFilesUsable(bool needName) {
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    return !needName || procMounted;
}

bool unnamedFilesUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

struct NewFile {
    int fd = -1;
    std::string name; // empty: no name
    TempFileRegistration registration;
    int error = 0;
};

// A new, empty file in the folder of `path`: without a name where possible,
// otherwise hidden beside it. `needName`: it will be linked into the folder.
// A name is registered before the file exists, so that no moment is left in
// which an interruption would miss it; the names are ours alone (process id
// and counter). `namedMode` is the mode a named file is created with (less
// the umask); a file without a name, which nobody else can open, gets the
// mode of any new file.
NewFile createFileBeside(const std::string& path, bool needName, mode_t namedMode) {
    NewFile file;
    if (unnamedFilesUsable(needName)) {
        file.fd = ::open(ParentFolder(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode);
        if (file.fd >= 0 || !unnamedFilesUnsupported(errno)) {
            file.error = errno;
            return file;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.name = hiddenNameBeside(path);
        file.registration = TempFileRegistration(file.name);
        file.fd = ::open(file.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, namedMode);
        if (file.fd >= 0)
            return file;
        file.error = errno;
        file.registration.Release();
        if (file.error != EEXIST)
            break;
    }
    file.name.clear();
    return file;
}

// Folders for the copy that is written over a file in place: beside it
// first (the same disk), then the system's temporary folder.
std::vector<std::string> scratchFolders(const std::string& path) {
    std::vector<std::string> folders{ParentFolder(path) + "/"};
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp)
        folders.push_back(std::string(tmp) + "/");
    folders.push_back("/tmp/");
    return folders;
}

void fsyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// 0, or the errno of a disk that has no room for `size` bytes.
int reserveRoom(int fd, off_t size) {
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return 0;
    return errno == EOPNOTSUPP || errno == ENOSYS ? 0 : errno;
}

int writeAll(int fd, const char* data, std::size_t count, off_t at) {
    while (count > 0) {
        ssize_t n = ::pwrite(fd, data, count, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data += n;
        at += n;
        count -= static_cast<std::size_t>(n);
    }
    return 0;
}

// The first `size` bytes of one file over those of another; 0 or an errno.
int copyFile(int from, int to, off_t size) {
    std::vector<char> buffer(kCopyBuffer);
    for (off_t at = 0; at < size;) {
        ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        if (int error = writeAll(to, buffer.data(), static_cast<std::size_t>(n), at))
            return error;
        at += n;
    }
    return 0;
}

bool hasAccessControlList(int fd) {
    return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0;
}

} // namespace

// Where the content goes and whether a rename may put it there. A file that
// exists is opened for writing now: the system's own check of the right to
// change it, before anything is written.
TReplacingFileStream::Destination TReplacingFileStream::Examine(const std::string& target) {
    if (target.empty())
        throw EFCreateError(target, ENOENT);
    if (target.back() == '/')
        throw EFCreateError(target, EISDIR);
    Destination d;
    bool throughLink = false;
    d.path = followLinks(target, throughLink);
    if (::stat(d.path.c_str(), &d.old) != 0) {
        if (errno != ENOENT)
            throw EFCreateError(target, errno);
        return d;
    }
    if (!S_ISREG(d.old.st_mode))
        throw EFCreateError(target, S_ISDIR(d.old.st_mode) ? EISDIR : 0);
    d.fd = ::open(d.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (d.fd < 0)
        throw EFCreateError(target, errno);
    d.exists = true;
    d.inPlace = throughLink || d.old.st_nlink > 1 || hasAccessControlList(d.fd);
    return d;
}

// Gives a new file the owner, group and mode of the old one; false when the
// system does not let us (another user's file, a group we are not in).
bool TReplacingFileStream::TakeOverIdentity(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        ::fchown(fd, old.st_uid, old.st_gid); // before the mode: it clears set-id bits
    ::fchmod(fd, old.st_mode & 07777);
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

TReplacingFileStream::Preparation TReplacingFileStream::Prepare(const std::string& target) {
    Preparation p{Examine(target), {}};
    Destination& d = p.destination;
    if (!d.inPlace) {
        // A new file is created with the mode it will keep, as open() gives
        // one (0666 less the umask, or the folder's default ACL): a mode
        // worked out and set afterwards would miss the ACL. A file that
        // replaces another starts private and takes the old one's mode.
        const mode_t namedMode = d.exists ? kPrivateFileMode : kNewFileMode;
        NewFile beside = createFileBeside(d.path, true, namedMode);
        if (beside.fd >= 0 && (!d.exists || TakeOverIdentity(beside.fd, d.old))) {
            p.temp.fd = beside.fd;
            p.temp.name = beside.name;
            p.temp.registration = std::move(beside.registration);
            return p;
        }
        if (!beside.name.empty())
            ::unlink(beside.name.c_str());
        closeQuietly(beside.fd);
        if (!d.exists) // a new file: no folder to write it to
            throw EFCreateError(target, beside.error);
        d.inPlace = true;
    }
    int error = 0;
    for (const std::string& folder : scratchFolders(d.path)) {
        NewFile scratch = createFileBeside(folder + "scratch", false, kPrivateFileMode);
        if (!scratch.name.empty()) // it needs no name: drop it at once
            ::unlink(scratch.name.c_str());
        if (scratch.fd >= 0) {
            p.temp.fd = scratch.fd;
            return p;
        }
        error = scratch.error;
    }
    closeQuietly(d.fd);
    throw EFCreateError(target, error);
}

TReplacingFileStream::TReplacingFileStream(const std::string& targetName)
    : TReplacingFileStream(targetName, Prepare(targetName)) {}

TReplacingFileStream::TReplacingFileStream(const std::string& targetName, Preparation prepared)
    : TFileStream(prepared.temp.fd, targetName), target_(targetName),
      destination_(std::move(prepared.destination)), tempName_(std::move(prepared.temp.name)),
      registration_(std::move(prepared.temp.registration)) {}

TReplacingFileStream::~TReplacingFileStream() {
    if (!committed_)
        Discard();
}

void TReplacingFileStream::Commit(bool syncToDisk) {
    FinishTempFile(syncToDisk && !destination_.inPlace);
    if (destination_.inPlace)
        CopyOverTarget(syncToDisk);
    else
        RenameOverTarget(syncToDisk);
    committed_ = true;
}

// Everything written reaches the temporary file, or EWriteError.
void TReplacingFileStream::FinishTempFile(bool syncToDisk) {
    int error = 0;
    try {
        Flush();
    } catch (const EWriteError& e) {
        error = e.ErrorCode ? e.ErrorCode : EIO;
    }
    if (!error && syncToDisk && ::fsync(Handle()) != 0)
        error = errno;
    if (error) {
        Discard();
        throw EWriteError(error);
    }
}

// Links a file without a name into the target's folder under a hidden name.
// /proc/self/fd works for every user; AT_EMPTY_PATH needs a capability.
void TReplacingFileStream::GiveTempFileAName() {
    std::string viaProc = "/proc/self/fd/" + std::to_string(Handle());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = hiddenNameBeside(destination_.path);
        registration_ = TempFileRegistration(name);
        int linked = ::linkat(AT_FDCWD, viaProc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno != EEXIST)
            linked = ::linkat(Handle(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            tempName_ = name;
            return;
        }
        int error = errno;
        registration_.Release();
        if (error != EEXIST) {
            errno = error;
            break;
        }
    }
    int error = errno;
    Discard();
    throw EFCreateError(target_, error);
}

void TReplacingFileStream::RenameOverTarget(bool syncToDisk) {
    if (tempName_.empty())
        GiveTempFileAName();
    closeQuietly(destination_.fd);
    if (!Close()) {
        int error = errno;
        Discard();
        throw EWriteError(error);
    }
    if (::rename(tempName_.c_str(), destination_.path.c_str()) != 0) {
        int error = errno;
        Discard();
        throw EFCreateError(target_, error);
    }
    registration_.Release();
    tempName_.clear();
    if (syncToDisk)
        fsyncFolder(ParentFolder(destination_.path));
}

// The target keeps its inode and with it everything attached to it. Room is
// reserved before the first byte is overwritten, so that a full disk is
// found while the target is still whole.
void TReplacingFileStream::CopyOverTarget(bool syncToDisk) {
    InterruptDeferral wholeCopy;
    const int to = destination_.fd;
    const off_t size = static_cast<off_t>(Size());
    int error = reserveRoom(to, size);
    if (!error)
        error = copyFile(Handle(), to, size);
    if (!error && ::ftruncate(to, size) != 0)
        error = errno;
    if (!error && syncToDisk && ::fsync(to) != 0)
        error = errno;
    if (::close(to) != 0 && !error)
        error = errno;
    destination_.fd = -1;
    Discard();
    if (error)
        throw EWriteError(error);
}

void TReplacingFileStream::Discard() {
    DropPending();
    Close();
    if (!tempName_.empty())
        ::unlink(tempName_.c_str());
    tempName_.clear();
    registration_.Release();
    closeQuietly(destination_.fd);
}
