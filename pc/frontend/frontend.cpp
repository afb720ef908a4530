// The host front end of the PC stand-in: how the screen and the keyboard meet
// the host. Headless (a key script, or stdin/stdout not a terminal): teletype
// output is copied to stdout as UTF-8 (through pc/frontend/output.cpp, a
// line at a time). Terminal: the ncurses front end
// (pc/frontend/curses.cpp) draws the screen lazily (at key waits, at the end,
// and at most every 40 ms otherwise: a change made sooner is drawn once 40 ms
// have passed, at the program's next call into the machine, or in the middle
// of a sleep) and gives the keys. Stdin a terminal but stdout not: the keys
// come from the terminal as they do with the screen, and the output is
// copied to stdout as headless. The terminal's keys are looked for at most
// every 30 ms (a look on the host's clock, which costs no system call, says
// when one is due), so that a program polling the keyboard or a long run of
// statements costs no host call per poll. Also writes the --screen
// snapshots, and puts the terminal back whatever way the program ends.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

#include "pc/bios/video.h"
#include "pc/cp437.h"
#include "pc/detail.h"
#include "pc/frontend/curses.h"
#include "pc/frontend/frontend.h"

namespace pc::frontend {
namespace {

struct State {
    bool terminal = false;     // ncurses is up
    bool keys = false;         // the keys come from the terminal (with or without the screen)
    bool dirty = false;
    uint64_t lastDraw = 0;
    uint64_t lastPoll = 0;
    int snapshots = 0;
    std::string screenFile, attrFile;
    std::string screenLost, attrLost;  // the first failure of each file
};
State s;

constexpr uint64_t DRAW_EVERY_MS = 40;
constexpr uint64_t POLL_EVERY_MS = 30;

// The host's monotonic clock (not pc::clock's, which draws a due screen).
uint64_t hostMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

void draw() {
    curses::draw();
    s.dirty = false;
    s.lastDraw = hostMs();
}

// The final screen's text as DOS leaves it on the terminal: its rows up to the
// last one with text, each without its trailing blanks.
std::string finalScreenText() {
    std::string screen = video::textSnapshot(), out, blankRows;
    for (size_t at = 0; at < screen.size();) {
        size_t end = screen.find('\n', at);
        std::string row = screen.substr(at, end - at);
        at = end + 1;
        row.erase(row.find_last_not_of(' ') + 1);
        if (row.empty()) {
            blankRows += '\n';
            continue;
        }
        out += blankRows + row + '\n';
        blankRows.clear();
    }
    return out;
}

// Appends one snapshot; the first that cannot be written (a missing
// directory, a full disk) is kept in `lost`, to be said at the end.
void appendSnapshot(const std::string& file, const std::string& header, const std::string& body,
                    std::string& lost) {
    if (file.empty()) return;
    std::FILE* f = std::fopen(file.c_str(), "a");
    bool written = f && std::fputs(header.c_str(), f) >= 0 && std::fputs(body.c_str(), f) >= 0;
    int error = errno;
    if (f && std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written && lost.empty())
        lost = file + ": a screen snapshot could not be written (" + std::strerror(error) + ")";
}

}  // namespace

bool terminalMode() { return s.terminal; }

bool terminalKeys() { return s.keys; }

bool start(const Options& o, std::string& notice) {
    s = State{};
    s.screenFile = o.screenFile;
    s.attrFile = o.screenAttrFile;
    startOutput();
    installSignals();
    notice.clear();
    if (o.keys || !isatty(0)) return true;
    if (!isatty(1)) {
        notice = "the output is not a terminal, so the screen is not shown";
        s.keys = curses::startKeys();
        return true;
    }
    s.terminal = s.keys = curses::start(notice);
    if (!s.terminal) restoreSignals();
    return s.terminal;
}

void stop() {
    if (s.terminal) {
        curses::stop();
        s.terminal = false;
        // The last screen (an error report, a closing message) stays
        // readable on the terminal after the full screen is gone.
        std::fflush(stdout);   // what ncurses still holds comes first
        writeOutput(finalScreenText());
    } else if (s.keys) {
        curses::stopKeys();
    }
    s.keys = false;
    flushOutput();
    restoreSignals();
}

void screenChanged() {
    if (!s.terminal) return;
    s.dirty = true;
    drawWhenDue();
}

void drawWhenDue() {
    if (s.terminal && s.dirty && hostMs() - s.lastDraw >= DRAW_EVERY_MS) draw();
}

uint64_t msUntilDrawDue() {
    if (!s.terminal || !s.dirty) return 0;
    uint64_t since = hostMs() - s.lastDraw;
    return since >= DRAW_EVERY_MS ? 0 : DRAW_EVERY_MS - since;
}

void refreshNow() {
    if (s.terminal) draw();
}

void keyWait(bool snap) {
    detail::flushWrites();
    refreshNow();
    if (snap) snapshot(-1);
}

void pollTerminal() {
    if (!s.keys) return;
    uint64_t now = hostMs();
    if (now - s.lastPoll < POLL_EVERY_MS) return;
    s.lastPoll = now;
    detail::typeFromTerminal();
    if (s.dirty) draw();
}

void teletypeEcho(uint8_t ch) {
    if (s.terminal) return;  // the screen shows it
    std::string out;
    switch (ch) {
    case 7: case 13: return;
    case 10: out = "\n"; break;
    case 8: out = "\b"; break;
    default: cp437::appendUtf8(out, cp437::glyph(ch)); break;
    }
    writeOutput(out);
    if (ch == 10) flushOutput();
}

void snapshot(int exitCode) {
    if (s.screenFile.empty() && s.attrFile.empty()) return;
    ++s.snapshots;
    video::CursorInfo cur = video::getCursor();
    std::string header = "--- screen " + std::to_string(s.snapshots) + ": ";
    if (exitCode < 0)
        header += "waiting for key, cursor " + std::to_string(cur.row) + "," + std::to_string(cur.col);
    else
        header += "exit " + std::to_string(exitCode);
    header += '\n';
    appendSnapshot(s.screenFile, header, video::textSnapshot(), s.screenLost);
    appendSnapshot(s.attrFile, header, video::attrSnapshot(), s.attrLost);
}

std::vector<std::string> snapshotLosses() {
    std::vector<std::string> lines;
    for (const std::string* lost : {&s.screenLost, &s.attrLost})
        if (!lost->empty()) lines.push_back(*lost);
    return lines;
}

int terminalKey(bool wait) {
    if (!s.keys) return -1;
    if (!wait) return curses::key(false);
    if (s.dirty) draw();
    enterBlockingWait();
    int pair = curses::key(true);
    leaveBlockingWait();
    return pair;
}

void beepTerminal() {
    if (s.terminal) curses::bell();
}

}  // namespace pc::frontend
