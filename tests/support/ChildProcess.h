#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test
// process itself: resource limits, signals, running out of memory.

#include <functional>

// The child's exit status, or 128 + the signal that ended it.
int runInChild(const std::function<int()>& body);
