// Helpers of the PC stand-in's tests.
#include "pctest.h"

#include <sstream>

#include <unistd.h>

#include "pc/cp437.h"

namespace pctest {

RunResult shell(const std::string& command, bool withStderr) {
    testsupport::CommandOptions options;
    options.mergeStderr = withStderr;
    return testsupport::runCommand(command, options);
}

std::string testprog() { return std::string(WB_BIN_DIR) + "/pc_testprog"; }

bool Tmux::available() { return shell("command -v tmux >/dev/null 2>&1").status == 0; }

// Every later call starts with tmux_. Unsetting TMUX lets the tests run from inside a tmux
// session, -f /dev/null keeps the user's configuration out, and -S names a private socket, so that
// kill-server ends this server alone.
Tmux::Tmux(const std::string& command, int cols, int rows) {
    // The server's socket lives in a short directory of its own, which goes with it.
    tmux_ = "env -u TMUX tmux -f /dev/null -S " + testsupport::shellQuote(socketDir_.file("tmux"));
    // The shell reports the end and then keeps the window open.
    std::string wrapped = command + "; echo \"[ended $?]\"; exec sleep 600";
    // The command passes through two shells, the one that starts tmux and the one in the window,
    // so it is quoted as a single argument for the first. With -d the call does not wait for the
    // command; use waitFor before relying on its output.
    shell(tmux_ + " new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
          " " + testsupport::shellQuote(wrapped) + " >/dev/null 2>&1");
}

// Runs before the members are destroyed, so the socket is still there for tmux to reach its
// server.
Tmux::~Tmux() { shell(tmux_ + " kill-server >/dev/null 2>&1"); }

// -J joins wrapped lines, so a text that runs over the window's right edge can still be found in
// one piece.
std::string Tmux::capture(bool escapes) const {
    return shell(tmux_ + " capture-pane -pJ" + (escapes ? " -e" : "") + " 2>/dev/null").out;
}

// Polls 200 times, 50 ms apart. It searches the capture without escapes, so a colour change inside
// the text does not hide it; text that appears and vanishes between two polls is missed.
bool Tmux::waitFor(const std::string& text) const {
    for (int i = 0; i < 200; ++i) {
        if (capture().find(text) != std::string::npos) return true;
        usleep(50000);
    }
    return false;
}

// The keys go into the shell line unquoted, so several can be given at once, but the caller must
// quote whatever the shell would interpret.
void Tmux::keys(const std::string& tmuxKeys) const {
    shell(tmux_ + " send-keys " + tmuxKeys + " >/dev/null 2>&1");
}

void Tmux::resize(int cols, int rows) const {
    shell(tmux_ + " resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
          " >/dev/null 2>&1");
}

// Looks for the marker the constructor's shell prints after the command, so the command must not
// print "[ended " itself.
bool Tmux::ended() const { return capture().find("[ended ") != std::string::npos; }

namespace {

// Applies one SGR parameter list to the current look.
void applySgr(const std::string& params, CellLook& look) {
    std::vector<int> n;
    std::stringstream in(params);
    for (std::string item; std::getline(in, item, ';');) n.push_back(item.empty() ? 0 : std::stoi(item));
    // A bare ESC[m has no parameters and means a reset, the same as 0.
    if (n.empty()) n.push_back(0);
    for (size_t i = 0; i < n.size(); ++i) {
        int v = n[i];
        if (v == 0) look = CellLook{};
        else if (v == 1) look.bold = true;
        else if (v == 22) look.bold = false;
        else if (v == 5) look.blink = true;
        else if (v == 25) look.blink = false;
        else if (v == 7) look.reverse = true;
        else if (v == 27) look.reverse = false;
        else if (v >= 30 && v <= 37) look.fg = v - 30;
        else if (v >= 40 && v <= 47) look.bg = v - 40;
        else if (v >= 90 && v <= 97) look.fg = v - 90 + 8;
        else if (v >= 100 && v <= 107) look.bg = v - 100 + 8;
        else if (v == 39) look.fg = -1;
        else if (v == 49) look.bg = -1;
        else if ((v == 38 || v == 48) && i + 2 < n.size() && n[i + 1] == 5) {
            (v == 38 ? look.fg : look.bg) = n[i + 2];
            // Skips the two arguments: in 38;5;12 the colour is 12, and the 5 must not be read as
            // blink.
            i += 2;
        }
    }
}

}  // namespace

std::vector<std::vector<CellLook>> parseCapture(const std::string& captured) {
    std::vector<std::vector<CellLook>> rows(1);
    // Kept across cells and line ends, since a sequence holds until a later one changes it.
    CellLook look;
    for (size_t i = 0; i < captured.size();) {
        unsigned char c = captured[i];
        if (c == '\033' && i + 1 < captured.size() && captured[i + 1] == '[') {
            size_t end = captured.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
            if (end == std::string::npos) break;
            if (captured[end] == 'm') applySgr(captured.substr(i + 2, end - i - 2), look);
            i = end + 1;
            continue;
        }
        if (c == '\n') {
            rows.emplace_back();
            ++i;
            continue;
        }
        // The loop header does not advance i; decodeUtf8 has to move it past the character read.
        int32_t u = pc::cp437::decodeUtf8(captured, i);
        CellLook cell = look;
        // Undecodable input still takes a cell, shown as a question mark.
        cell.ch = u < 0 ? U'?' : char32_t(u);
        rows.back().push_back(cell);
    }
    return rows;
}

}  // namespace pctest
