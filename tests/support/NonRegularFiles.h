#pragma once
// Files that are not regular files, under names that promise an image or a
// palette: a named pipe, a socket, a symbolic link.

#include "TempDir.h"

#include <string>

std::string makeFifo(const TempDir& dir, const std::string& name);
std::string makeSocket(const TempDir& dir, const std::string& name);
std::string makeLink(const TempDir& dir, const std::string& name, const std::string& target);
