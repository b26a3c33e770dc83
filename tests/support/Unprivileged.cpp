/*
 * Gives up root in the running process and opens a folder's mode, so that permission checks really
 * apply.
 */
#include "Unprivileged.h"

#include <grp.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

} // namespace

bool dropRootInChild() {
    if (::geteuid() != 0)
        return true;
    // Groups and gid go first: after setuid the process may no longer change them.
    return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 &&
           ::geteuid() == Nobody;
}

void openToEveryone(const std::filesystem::path& folder) {
    using std::filesystem::perms;
    std::filesystem::permissions(folder, perms::owner_all | perms::group_read | perms::group_exec |
                                             perms::others_read | perms::others_exec);
}
