#pragma once
// cases: string routines of the main window.

#include <string>

// 1-based position of the last `ch` in `str`; 0 when there is none. Bytes are
// compared exactly.
int LastCharPos(const std::string& str, char ch);

namespace cases {
inline void Initialization() {}
inline void Finalization() {}
} // namespace cases
