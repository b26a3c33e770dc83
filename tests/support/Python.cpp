#include "Python.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// One interpreter serves every script of a test process: starting Python and
// importing Pillow takes about 80 ms, far more than most scripts run. Each
// script still runs on its own: in a fresh namespace, with its own sys.argv
// and working folder, its standard output caught, SystemExit and uncaught
// exceptions turned into the exit status a separate interpreter would give.
constexpr const char* Server = R"(import contextlib, io, os, sys, traceback
try:
    import PIL.Image
except ImportError:
    pass
requests, replies = sys.stdin.buffer, sys.stdout.buffer
sys.stdin = io.StringIO()  # the scripts read nothing: the requests are not theirs
def field():
    size = int(requests.readline())
    return requests.read(size).decode()
while True:
    header = requests.readline()
    if not header:
        break
    count = int(header)
    folder, script = field(), field()
    arguments = [field() for _ in range(count)]
    caught = io.BytesIO()
    out = io.TextIOWrapper(caught, encoding='utf-8', newline='', write_through=True)
    status = 0
    try:
        os.chdir(folder)
        sys.argv = ['script.py'] + arguments
        with contextlib.redirect_stdout(out):
            exec(compile(script, 'script.py', 'exec'), {'__name__': '__main__'})
    except SystemExit as e:
        if e.code is None or isinstance(e.code, int):
            status = e.code or 0
        else:
            print(e.code, file=sys.stderr)
            status = 1
    except BaseException:
        traceback.print_exc()
        status = 1
    out.flush()
    data = caught.getvalue()
    replies.write(b'%d %d\n' % (status, len(data)) + data)
    replies.flush()
)";

class Interpreter {
public:
    Interpreter() {
        // Requests go over a socket, so that writing to a server that has
        // died fails (MSG_NOSIGNAL) instead of raising SIGPIPE in the test.
        int toChild[2], fromChild[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toChild) != 0)
            return;
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        ::posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        char python[] = "/usr/bin/python3", dashC[] = "-c";
        std::string server = Server;
        char* argv[] = {python, dashC, server.data(), nullptr};
        const bool started = ::posix_spawn(&pid_, python, &actions, nullptr, argv, environ) == 0;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        requests_ = toChild[1];
        replies_ = ::fdopen(fromChild[0], "r");
        if (!started || !replies_)
            pid_ = 0;
    }

    ~Interpreter() {
        if (requests_ >= 0)
            ::close(requests_); // end of requests: the server returns
        if (replies_)
            std::fclose(replies_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }

    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    std::optional<PythonRun> run(const std::string& script, const std::vector<std::string>& args) {
        if (pid_ <= 0)
            return std::nullopt;
        char folder[4096];
        if (!::getcwd(folder, sizeof folder))
            return std::nullopt;
        std::string request = std::to_string(args.size()) + "\n";
        auto field = [&](const std::string& text) {
            request += std::to_string(text.size()) + "\n" + text;
        };
        field(folder);
        field(script);
        for (const std::string& arg : args)
            field(arg);
        if (!writeAll(request))
            return std::nullopt;
        int status = 0;
        std::size_t size = 0;
        if (std::fscanf(replies_, "%d %zu", &status, &size) != 2 || std::fgetc(replies_) != '\n')
            return std::nullopt;
        PythonRun run;
        run.status = status;
        run.output.resize(size);
        if (size > 0 && std::fread(run.output.data(), 1, size, replies_) != size)
            return std::nullopt;
        return run;
    }

private:
    bool writeAll(const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t n = ::send(requests_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        return true;
    }

    pid_t pid_ = 0;
    int requests_ = -1;
    FILE* replies_ = nullptr;
};

// The interpreter of this process: a child forked by a test starts its own
// rather than talking over its parent's pipes.
std::optional<PythonRun> runInInterpreter(const std::string& script,
                                          const std::vector<std::string>& args) {
    static std::mutex guard;
    static pid_t owner = 0;
    static std::optional<Interpreter> interpreter;
    std::lock_guard lock(guard);
    if (owner != ::getpid()) { // closing a forked copy leaves the parent's server be
        owner = ::getpid();
        interpreter.emplace();
    }
    std::optional<PythonRun> run = interpreter->run(script, args);
    if (!run) // the server died or never started: a fresh one next time
        interpreter.emplace();
    return run;
}

} // namespace

PythonRun runPython(const std::string& script, const std::vector<std::string>& args) {
    return runInInterpreter(script, args).value_or(PythonRun{});
}

bool pillowAvailable() {
    static const bool available = runPython("import PIL.Image\n", {}).status == 0;
    return available;
}
