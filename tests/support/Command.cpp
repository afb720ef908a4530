// Test support: command lines run through the shell (see Command.h). The child
// gets a process group of its own so that a command past its time limit goes
// with every process it started.
#include "tests/support/Command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace testsupport {

namespace {

// Runs a shell command in a forked child and gathers its output through two pipes until both end
// or the deadline passes. runCommand forks, execChild turns the child into the shell, and collect
// drains and closes the read ends in the parent. On a timeout the process group is killed before
// the child is reaped. The pipes are close-on-exec, so the shell keeps only the copies that dup2
// puts on descriptors 1 and 2.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        read = fds[0];
        write = fds[1];
    }
};

[[noreturn]] void execChild(const std::string& command, const CommandOptions& options,
                            const Pipe& out, const Pipe& err) {
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    // In merged mode descriptors 1 and 2 share one pipe, which keeps the order of writing. The err
    // pipe then carries nothing and ends once exec closes the child's copy.
    if (in < 0 || dup2(in, 0) < 0 || dup2(out.write, 1) < 0 ||
        dup2(options.mergeStderr ? out.write : err.write, 2) < 0)
        _exit(126);
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
        std::fprintf(stderr, "cannot change to %s\n", options.directory.c_str());
        _exit(126);
    }
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

// Reads both pipes until they end or the deadline passes (false), and closes them.
bool collect(int outFd, int errFd, std::string& out, std::string& err,
             std::chrono::steady_clock::time_point deadline) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    char buf[4096];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            for (pollfd& f : fds)
                if (f.fd >= 0) close(f.fd);
            return false;
        }
        // A poll that times out leaves revents at 0, so the loop comes round to the deadline
        // check. Entries whose fd is -1 are ignored.
        int n = poll(fds, 2, int(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("poll failed");
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            ssize_t got = ::read(fds[k].fd, buf, sizeof buf);
            if (got > 0) {
                into[k]->append(buf, size_t(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[k].fd);
                fds[k].fd = -1;
            }
        }
    }
    return true;
}

}  // namespace

CommandResult runCommand(const std::string& command, const CommandOptions& options) {
    std::fflush(nullptr);   // nothing of the test's own buffers goes to the child
    Pipe out, err;
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork for " + command);
    if (pid == 0) execChild(command, options, out, err);
    setpgid(pid, pid);   // also here, so the group exists before any kill
    // While the parent itself holds a write end, the matching read end cannot report the end of
    // output.
    close(out.write);
    close(err.write);

    CommandResult r;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    if (!collect(out.read, err.read, r.out, r.err, deadline)) {
        r.timedOut = true;
        // A negative pid addresses the whole group, so background children of the shell die too.
        kill(-pid, SIGKILL);
        r.err += "[killed after " + std::to_string(options.timeoutSeconds) + " s: " + command + "]\n";
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An "exit 3" gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r.timedOut && options.mergeStderr) r.out += r.err;
    return r;
}

std::string shellQuote(const std::string& word) {
    std::string q = "'";
    // A quote inside the word closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string shellLine(const std::vector<std::string>& words) {
    std::string line;
    // Even an empty word quotes to '', so the line is empty only before the first word.
    for (const std::string& w : words) line += (line.empty() ? "" : " ") + shellQuote(w);
    return line;
}

}  // namespace testsupport
