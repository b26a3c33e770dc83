#pragma once
// How a failed file operation is worded for the user: "cannot read file:
// Input/output error", what failed and the system's reason. The file is
// named by the caller, once.

#include "Exceptions.h"

#include <cstring>
#include <string>

// `withoutCode` stands for the reason when the error carries no errno (a
// file that ends early, one of a kind that is refused).
inline std::string StreamFailure(const char* what, const EStreamError& e, const char* withoutCode) {
    return std::string(what) + ": " + (e.ErrorCode ? std::strerror(e.ErrorCode) : withoutCode);
}
