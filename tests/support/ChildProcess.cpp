/*
 * Forks, runs the body in the child and turns the way it ended into one number, -1 when the fork
 * fails.
 */
#include "ChildProcess.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

int runInChild(const std::function<int()>& body) {
    // Text still buffered here would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            // An exception must not leave the child, or it would carry on as a second copy of the
            // test program.
            code = 98;
        }
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
