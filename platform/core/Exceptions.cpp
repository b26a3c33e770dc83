/*
 * Turns an errno value into fixed message text; values without a text of their own keep their
 * number, as in "I/O error 5".
 */
#include "Exceptions.h"

#include <cerrno>

std::string InOutErrorText(int errnoValue) {
    switch (errnoValue) {
    case ENOENT:
        return "File not found";
    case ENOTDIR:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
        return "File access denied";
    case ENOSPC:
        return "Disk full";
    default:
        return "I/O error " + std::to_string(errnoValue);
    }
}
