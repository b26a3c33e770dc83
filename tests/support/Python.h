#pragma once
// Runs Debian's /usr/bin/python3 (which has Pillow, unlike an interpreter
// first on PATH) for fixtures and for judging our files with a decoder that
// is not ours.

#include <string>
#include <vector>

struct PythonRun {
    int status = -1;    // the exit status; -1 when it did not run
    std::string output; // what it wrote on standard output
};

// Runs `script` with the arguments, as `python3 script.py ARGS...` would in
// the current folder (one interpreter serves the whole test process).
PythonRun runPython(const std::string& script, const std::vector<std::string>& args);
// Whether Pillow can be imported.
bool pillowAvailable();
