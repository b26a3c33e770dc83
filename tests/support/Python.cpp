#include "Python.h"

#include "TempDir.h"

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace {

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

PythonRun runPython(const std::string& script, const std::vector<std::string>& args) {
    TempDir dir;
    std::string path = dir.file("script.py");
    std::ofstream(path) << script;
    std::string command = "/usr/bin/python3 " + shellQuoted(path);
    for (const std::string& arg : args)
        command += " " + shellQuoted(arg);
    PythonRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool pillowAvailable() {
    static const bool available = runPython("import PIL.Image\n", {}).status == 0;
    return available;
}
