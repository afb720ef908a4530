// Helpers of the PC stand-in's tests: a temporary directory, running the
// small test program on the stand-in, and a tmux window.
#pragma once
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"
#include <string>
#include <vector>

namespace pctest {

using TempDir = testsupport::TempDir;

// Runs a shell command; returns its exit status and its stdout (stderr too
// when `withStderr`).
using RunResult = testsupport::CommandResult;
RunResult shell(const std::string& command, bool withStderr = false);

// The test program's path.
std::string testprog();

// A command run in a detached tmux window of a tmux server of its own, so a
// test sees what a user at a real terminal sees. The window stays after the
// command ends (its last words readable); the server and its socket go with
// the object. The socket's directory is made under /tmp whatever the
// temporary directory: a Unix socket's address holds some hundred bytes of
// path, less than a deep checkout's temporary directory may take.
class Tmux {
public:
    static bool available();  // tmux is installed
    Tmux(const std::string& command, int cols = 80, int rows = 25);
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;
    // The window's text; with `escapes` its colours and attributes as
    // terminal escape sequences too.
    std::string capture(bool escapes = false) const;
    // Waits until the window's text holds `text` (at most ten seconds);
    // false when it never came.
    bool waitFor(const std::string& text) const;
    void keys(const std::string& tmuxKeys) const;   // as tmux send-keys takes them
    void resize(int cols, int rows) const;
    bool ended() const;                             // the command has ended
private:
    TempDir socketDir_{"/tmp"};
    std::string tmux_;  // the tmux command for this server
};

// A terminal cell's look, as read from a tmux capture with escapes: colour
// numbers (-1 the terminal's default) and attributes.
struct CellLook {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false;
    char32_t ch = ' ';
};
// The cells of a capture with escapes, row by row (each row as long as tmux
// gave it).
std::vector<std::vector<CellLook>> parseCapture(const std::string& captured);

}  // namespace pctest
