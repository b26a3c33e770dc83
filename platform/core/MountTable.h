#pragma once
// The "drives" of a system without drive letters: the root and the mount
// points of the file systems that hold the user's files.

#include <string>
#include <vector>

// From the text of /proc/self/mounts: "/" first, then the other mount points
// sorted, each once. Left out: pseudo file systems (proc, sysfs, cgroup, ...)
// and anything mounted under /proc, /sys, /dev or /run. Octal escapes in
// the mount points ("\040" for a blank) are decoded.
std::vector<std::string> UserMountPoints(const std::string& mountsText);

// UserMountPoints of this system, keeping only those that are folders (a
// container's bind-mounted files such as /etc/hosts are no drives).
std::vector<std::string> ReadDrives();

// The entry of `mountPoints` that holds `absolutePath`: the longest one that
// is the path itself or a folder above it; "/" when none is.
std::string MountPointHolding(const std::vector<std::string>& mountPoints,
                              const std::string& absolutePath);
