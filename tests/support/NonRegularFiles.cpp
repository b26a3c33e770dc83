/*
 * Creates a FIFO, a Unix socket and a symbolic link at paths inside a TempDir, throwing when the
 * creating call fails.
 */
#include "NonRegularFiles.h"

#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

std::string makeFifo(const TempDir& dir, const std::string& name) {
    std::string path = dir.file(name);
    if (::mkfifo(path.c_str(), 0644) != 0)
        throw std::runtime_error("mkfifo " + path);
    return path;
}

std::string makeSocket(const TempDir& dir, const std::string& name) {
    std::string path = dir.file(name);
    sockaddr_un address{};
    // The path must leave room for its ending zero: copy adds none, and it comes from the zeroed
    // address.
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the file, which outlives the descriptor. The result is kept so that the
    // descriptor is closed before a throw.
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
    if (bound != 0)
        throw std::runtime_error("bind " + path);
    return path;
}

std::string makeLink(const TempDir& dir, const std::string& name, const std::string& target) {
    std::string path = dir.file(name);
    // The target need not exist, so a dangling link can be made too.
    if (::symlink(target.c_str(), path.c_str()) != 0)
        throw std::runtime_error("symlink " + path);
    return path;
}
