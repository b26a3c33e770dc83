#pragma once
// bpxconv run to its end from a test: in a folder, with its standard output
// and error caught, under a file-size limit or as another user when asked.

#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

class ProgramForOrdinaryUser;

struct RunResult {
    int status = -1; // 125: `inChild` gave up; 126: the child could not be set up
    std::string out, err;
};

// Runs bpxconv in `folder`, under a file-size limit when one is given;
// `inChild` prepares the child just before it starts bpxconv (false: give up).
// `copy`: the copy of bpxconv to start instead, for a child that gives up root.
RunResult runBpxconv(const std::filesystem::path& folder, std::vector<std::string> args,
                     rlim_t fileSizeLimit = RLIM_INFINITY,
                     const std::function<bool()>& inChild = {},
                     const ProgramForOrdinaryUser* copy = nullptr);

// The arguments as execv takes them; they point into `args`.
std::vector<char*> argvOf(std::vector<std::string>& args);

// The file's bytes as text.
std::string readText(const std::string& file);

// The lines of `text` without their line ends; a last line without one too.
std::vector<std::string> linesOf(const std::string& text);
