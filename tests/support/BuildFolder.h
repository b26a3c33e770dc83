#pragma once
// Where the build that made this test program is: the test programs live in
// its bin/ folder. Found at run time, so the tests' own code compiles the
// same in every build folder (and ccache gives one build the other's objects).

#include <string>

// The build folder: the parent of the folder holding the running program.
const std::string& BuildFolder();

// The bpxconv built beside the running test program.
const std::string& BpxconvPath();
