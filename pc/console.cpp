// Console of the PC stand-in: how the screen and the keyboard meet the host.
// Headless (a key script, or stdin/stdout not a terminal): teletype output is
// copied to stdout as UTF-8. Terminal: an ncurses front end draws the 80x25
// buffer (CP437 shown as Unicode, the 16 PC colours as far as the terminal
// has them) and decodes the terminal's keys into PC key pairs. Also writes the
// --screen snapshots, and puts the terminal back whatever way the program ends.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>

#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "pc/bios/video.h"
#include "pc/clock.h"
#include "pc/detail.h"

namespace pc::detail {
namespace {

struct State {
    bool terminal = false;     // ncurses is up
    SCREEN* screen = nullptr;
    bool dirty = false;
    uint64_t lastDraw = 0;
    uint64_t lastPoll = 0;
    int snapshots = 0;
    std::string screenFile, attrFile;
    std::string sinceWait;     // teletype text since the last key wait (terminal mode)
    bool colours = false, bright = false;
};
State s;
volatile std::sig_atomic_t cursesUp = 0;

constexpr uint64_t DRAW_EVERY_MS = 40;
constexpr uint64_t POLL_EVERY_MS = 30;
constexpr size_t ECHO_KEEP = 8192;

// Key codes of our own for terminal sequences ncurses has no name for.
constexpr int KEY_CTRL_LEFT = KEY_MAX + 1, KEY_CTRL_RIGHT = KEY_MAX + 2;

const short pcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                             COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void fatalSignal(int sig) {
    if (cursesUp) endwin();
    cursesUp = 0;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void interruptSignal(int sig) {
    // A second interrupt while the first is still waiting for the program's
    // next DOS call ends the process (a program stuck in a long computation).
    if (breakPending()) fatalSignal(sig);
    raiseBreak();
}

void installSignals() {
    std::signal(SIGINT, interruptSignal);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT})
        std::signal(sig, fatalSignal);
    std::signal(SIGPIPE, SIG_IGN);  // a closed printer pipe is a failed write
}

void restoreSignals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT})
        std::signal(sig, SIG_DFL);
}

void startCurses() {
    std::setlocale(LC_CTYPE, "");
    s.screen = newterm(nullptr, stdout, stdin);
    if (!s.screen) return;
    s.terminal = true;
    cursesUp = 1;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    define_key("\033[1;5D", KEY_CTRL_LEFT);
    define_key("\033[1;5C", KEY_CTRL_RIGHT);
    define_key("\033[5D", KEY_CTRL_LEFT);
    define_key("\033[5C", KEY_CTRL_RIGHT);
    if (has_colors()) {
        start_color();
        s.colours = true;
        s.bright = COLORS >= 16;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg) {
                int pair = 1 + bg * 16 + fg;
                if (pair >= COLOR_PAIRS) break;
                short f = short(pcToCurses[fg & 7] + ((fg & 8) && s.bright ? 8 : 0));
                init_pair(short(pair), f, pcToCurses[bg]);
            }
    }
}

void draw() {
    if (!s.terminal) return;
    for (int r = 0; r < video::ROWS; ++r)
        for (int c = 0; c < video::COLS; ++c) {
            video::Cell cell = video::cellAt(r, c);
            wchar_t wc[2] = {wchar_t(video::cp437ToUnicode(cell.ch)), 0};
            attr_t a = A_NORMAL;
            short pair = 0;
            int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 7;
            if (s.colours) {
                int p = 1 + bg * 16 + (s.bright ? fg : fg & 7);
                if (p < COLOR_PAIRS) pair = short(p);
                if ((fg & 8) && !s.bright) a |= A_BOLD;
            } else {
                if (bg != 0 && fg == 0) a |= A_REVERSE;
                if (fg & 8) a |= A_BOLD;
            }
            if (cell.attr & 0x80) a |= A_BLINK;
            cchar_t cc;
            setcchar(&cc, wc, a, pair, nullptr);
            mvwadd_wch(stdscr, r, c, &cc);
        }
    video::CursorInfo cur = video::getCursor();
    bool hidden = (cur.start & 0x20) || cur.start > cur.end;
    curs_set(hidden ? 0 : (cur.end - cur.start >= 3 ? 2 : 1));
    wmove(stdscr, cur.row, cur.col);
    wrefresh(stdscr);
    s.dirty = false;
    s.lastDraw = clock::monotonicMs();
}

void appendSnapshot(const std::string& file, const std::string& header, const std::string& body) {
    if (file.empty()) return;
    std::FILE* f = std::fopen(file.c_str(), "a");
    if (!f) return;
    std::fputs(header.c_str(), f);
    std::fputs(body.c_str(), f);
    std::fclose(f);
}

// The terminal's key as a PC key pair; -1 for none.
int decodeKey(wint_t ch, bool isKeyCode) {
    if (isKeyCode) {
        if (ch >= KEY_F(1) && ch <= KEY_F(10)) return (0x3B + int(ch - KEY_F(1))) << 8;
        if (ch >= KEY_F(11) && ch <= KEY_F(20)) return (0x54 + int(ch - KEY_F(11))) << 8;  // Shift-F1..F10
        switch (ch) {
        case KEY_UP: return 0x4800;
        case KEY_DOWN: return 0x5000;
        case KEY_LEFT: return 0x4B00;
        case KEY_RIGHT: return 0x4D00;
        case KEY_HOME: return 0x4700;
        case KEY_END: return 0x4F00;
        case KEY_PPAGE: return 0x4900;
        case KEY_NPAGE: return 0x5100;
        case KEY_IC: return 0x5200;
        case KEY_DC: return 0x5300;
        case KEY_BTAB: return 0x0F00;
        case KEY_BACKSPACE: return 0x0E08;
        case KEY_ENTER: return 0x1C0D;
        case KEY_CTRL_LEFT: return 0x7300;
        case KEY_CTRL_RIGHT: return 0x7400;
        case KEY_RESIZE: clearok(stdscr, TRUE); draw(); return -1;
        default: return -1;
        }
    }
    switch (ch) {
    case 3: return 0x0000;  // Ctrl-C: the terminal's Ctrl-Break
    case 8: case 127: return 0x0E08;
    case 9: return 0x0F09;
    case 13: case 10: return 0x1C0D;
    case 27: return 0x011B;
    default: break;
    }
    if (ch >= 1 && ch <= 26) return int(pairOfChar(uint8_t('A' + ch - 1)) & 0xFF00) | int(ch);
    int code = cp437Of(char32_t(ch));
    return code < 0 ? -1 : pairOfChar(uint8_t(code));
}

}  // namespace

bool terminalMode() { return s.terminal; }

void consoleStart(const Options& o) {
    s = State{};
    s.screenFile = o.screenFile;
    s.attrFile = o.screenAttrFile;
    installSignals();
    if (!o.keys && isatty(0) && isatty(1)) startCurses();
}

void consoleStop() {
    if (s.terminal) {
        draw();
        endwin();
        delscreen(s.screen);
        s.screen = nullptr;
        s.terminal = false;
        cursesUp = 0;
        // What the program wrote on its console after its last key wait (an
        // error report, say) stays readable after the screen is gone.
        if (!s.sinceWait.empty()) {
            std::fputs(s.sinceWait.c_str(), stdout);
            if (s.sinceWait.back() != '\n') std::fputc('\n', stdout);
        }
    }
    std::fflush(stdout);
    restoreSignals();
}

void screenChanged() {
    if (!s.terminal) return;
    s.dirty = true;
    if (clock::monotonicMs() - s.lastDraw >= DRAW_EVERY_MS) draw();
}

void refreshNow() {
    if (s.terminal) draw();
}

void keyWait(bool snap) {
    refreshNow();
    s.sinceWait.clear();
    if (snap) snapshot(-1);
}

void pollTerminal() {
    if (!s.terminal) return;
    uint64_t now = clock::monotonicMs();
    if (now - s.lastPoll < POLL_EVERY_MS) return;
    s.lastPoll = now;
    typeFromTerminal();
    if (s.dirty) draw();
}

void teletypeEcho(uint8_t ch) {
    std::string out;
    switch (ch) {
    case 7: case 13: return;
    case 10: out = "\n"; break;
    case 8: out = "\b"; break;
    default: appendUtf8(out, video::cp437ToUnicode(ch)); break;
    }
    if (s.terminal) {
        if (s.sinceWait.size() < ECHO_KEEP) s.sinceWait += out;
    } else {
        std::fputs(out.c_str(), stdout);
        if (ch == 10) std::fflush(stdout);
    }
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
    appendSnapshot(s.screenFile, header, video::textSnapshot());
    appendSnapshot(s.attrFile, header, video::attrSnapshot());
}

int terminalKey(bool wait) {
    if (!s.terminal) return -1;
    if (wait && s.dirty) draw();
    for (;;) {
        wtimeout(stdscr, wait ? -1 : 0);
        wint_t ch = 0;
        int r = wget_wch(stdscr, &ch);
        if (r == ERR) {
            if (wait) continue;
            return -1;
        }
        if (r == OK && ch == 27) {
            // Esc followed at once by a letter is how terminals send Alt-letter.
            wtimeout(stdscr, 30);
            wint_t next = 0;
            int r2 = wget_wch(stdscr, &next);
            if (r2 == OK && next < 128 && std::isalpha(int(next)))
                return pairOfChar(uint8_t(std::toupper(int(next)))) & 0xFF00;
            if (r2 == KEY_CODE_YES) ungetch(int(next));
            else if (r2 == OK) unget_wch(wchar_t(next));
            return 0x011B;
        }
        int pair = decodeKey(ch, r == KEY_CODE_YES);
        if (pair >= 0) return pair;
        if (!wait) return -1;
    }
}

void beepTerminal() {
    if (s.terminal) beep();
}

}  // namespace pc::detail
