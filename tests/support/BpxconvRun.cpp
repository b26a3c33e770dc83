/*
 * Starts bpxconv in a forked child and collects its exit status and output. The parent prepares
 * the log paths and the argument array; the child then sets its limit and folder, redirects its
 * output, calls the caller's hook and executes the program. The logs lie in a temporary folder, so
 * they are read before runBpxconv returns.
 */
#include "BpxconvRun.h"

#include "BuildFolder.h"
#include "ChildProcess.h"
#include "ProgramForOrdinaryUser.h"
#include "TempDir.h"

#include <fcntl.h>
#include <unistd.h>

RunResult runBpxconv(const std::filesystem::path& folder, std::vector<std::string> args,
                     rlim_t fileSizeLimit, const std::function<bool()>& inChild,
                     const ProgramForOrdinaryUser* copy) {
    TempDir logs;
    const std::string outLog = logs.file("stdout"), errLog = logs.file("stderr");
    const std::string& program = BpxconvPath();
    args.insert(args.begin(), copy ? copy->Path() : program);
    // Made only after the program's name is inserted, since inserting can move the strings these
    // pointers lead into.
    std::vector<char*> argv = argvOf(args);
    RunResult result;
    result.status = runInChild([&] {
        rlimit limit{fileSizeLimit, fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::chdir(folder.c_str()) != 0)
            return 126;
        int out = ::open(outLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            return 126;
        // Runs after the logs are open, so rights given up in it do not keep them from opening,
        // and what it prints lands in them.
        if (inChild && !inChild())
            return 125;
        if (copy)
            copy->Exec(argv.data());
        else
            ::execv(program.c_str(), argv.data());
        // Reached only when the program could not be executed, as exec does not return on success.
        return 127;
    });
    result.out = readText(outLog);
    result.err = readText(errLog);
    return result;
}

std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

std::string readText(const std::string& file) {
    Bytes bytes = readFile(file);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // "a\nb" and "a\nb\n" both give two lines, and empty text gives none.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}
