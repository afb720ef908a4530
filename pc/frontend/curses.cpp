// The ncurses front end of the PC stand-in: draws the 80x25 buffer on a
// terminal (CP437 shown as Unicode, the 16 PC colours and blink as far as the
// terminal has them, the cursor visible or hidden by its shape) and reads the
// terminal's keys as they come, escape sequences whole, for the key decoder
// (pc/frontend/termkeys.h) to make the pairs a PC keyboard gives. When the
// output is not a terminal, the keys alone are read the same way from the
// terminal on stdin, set raw and without echo for the run, and no screen is
// drawn.
#include "pc/frontend/curses.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "pc/bios/video.h"
#include "pc/cp437.h"
#include "pc/detail.h"
#include "pc/frontend/termkeys.h"

#include <term.h>   // last: its capability macros would clash with the names above
#undef bell         // the capability, not this front end's bell()

namespace pc::frontend::curses {
namespace {

// How the terminal shows the PC's colours: not at all (attributes only), the
// 8 base colours with bright foregrounds as bold, or all 16 foregrounds.
enum class Palette { Mono, Eight, Sixteen };

struct State {
    SCREEN* screen = nullptr;
    bool keysOnly = false;     // keys from the raw terminal on stdin, no screen
    Palette palette = Palette::Mono;
    termkeys::Keys keys;
    int pushedBack = -1;       // a byte read too far, to be read again
};
State s;
volatile std::sig_atomic_t up = 0;
volatile std::sig_atomic_t rawUp = 0;   // stdin's terminal is set raw (keys only)
struct termios savedModes {};           // its modes before

// How long the bytes of an escape sequence may be apart: an Esc that nothing
// follows within it is the Esc key.
constexpr int SEQUENCE_GAP_MS = 50;

const short pcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                             COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Foregrounds the palette has: 8 or 16.
int foregrounds(Palette p) { return p == Palette::Sixteen ? 16 : 8; }

// The colour pair of a foreground and background (0-7): one pair for each
// combination, numbered bg * foregrounds + fg, so that 8 colours need only 64
// pairs (what most 8-colour terminals have). Pair 0 cannot be redefined, so it
// is made white on black (the PC's usual 07h) and black on black takes pair 7.
short pairOf(Palette p, int fg, int bg) {
    int n = bg * foregrounds(p) + fg;
    return short(n == 7 ? 0 : n == 0 ? 7 : n);
}

// The richest palette the terminal's colours and pairs allow.
Palette choosePalette() {
    if (!has_colors() || start_color() == ERR) return Palette::Mono;
    if (COLORS >= 16 && COLOR_PAIRS >= 16 * 8) return Palette::Sixteen;
    if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) return Palette::Eight;
    return Palette::Mono;
}

void initPairs(Palette p) {
    if (p == Palette::Mono) return;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < foregrounds(p); ++fg) {
            short pair = pairOf(p, fg, bg);
            if (pair == 0) continue;
            init_pair(pair, short(pcToCurses[fg & 7] + (fg & 8)), pcToCurses[bg]);
        }
}

// How light a PC colour (0-15) looks: its luma, from the colours of the PC's
// colour display, in thousandths.
int lumaOf(int colour) {
    static const uint8_t rgb[16][3] = {
        {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
        {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
        {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
        {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};
    const uint8_t* c = rgb[colour & 15];
    return 299 * c[0] + 587 * c[1] + 114 * c[2];
}

// How a PC attribute is drawn: the colour pair and the terminal attributes.
// Without colours, a background lighter than its foreground shows as reverse
// video (a title bar, a message line keep their look), a bright foreground
// as bold.
void attributeOf(uint8_t attr, attr_t& a, short& pair) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    a = A_NORMAL;
    pair = 0;
    if (s.palette == Palette::Mono) {
        if (lumaOf(bg) > lumaOf(fg)) a |= A_REVERSE;
        if (fg & 8) a |= A_BOLD;
    } else {
        if (s.palette == Palette::Eight) {
            if (fg & 8) a |= A_BOLD;
            fg &= 7;
        }
        pair = pairOf(s.palette, fg, bg);
    }
    if (attr & 0x80) a |= A_BLINK;
}

}  // namespace

namespace {

// The key strings of the terminal's description, and its erase character
// (what its Backspace key sends).
void learnTerminalKeys(char erase) {
    static const struct { const char* name; uint16_t pair; } named[] = {
        {"kf1", 0x3B00}, {"kf2", 0x3C00}, {"kf3", 0x3D00}, {"kf4", 0x3E00}, {"kf5", 0x3F00},
        {"kf6", 0x4000}, {"kf7", 0x4100}, {"kf8", 0x4200}, {"kf9", 0x4300}, {"kf10", 0x4400},
        {"kf11", 0x8500}, {"kf12", 0x8600}, {"kcuu1", 0x4800}, {"kcud1", 0x5000},
        {"kcub1", 0x4B00}, {"kcuf1", 0x4D00}, {"khome", 0x4700}, {"kend", 0x4F00},
        {"kpp", 0x4900}, {"knp", 0x5100}, {"kich1", 0x5200}, {"kdch1", 0x5300},
        {"kcbt", 0x0F00}, {"kent", 0x1C0D},
    };
    for (const auto& k : named) {
        const char* str = tigetstr(const_cast<char*>(k.name));
        if (str && str != reinterpret_cast<char*>(-1)) s.keys.addTerminalString(str, k.pair);
    }
    s.keys.setErase(erase == 8 ? 8 : 127);
}

}  // namespace

bool start(std::string& why) {
    std::setlocale(LC_CTYPE, "");
    const char* term = std::getenv("TERM");
    std::string named = term && *term ? "TERM=" + std::string(term) : "TERM is not set";
    why = "this terminal (" + named + ") cannot show the screen; set TERM to a full-screen "
          "terminal type, or give a key script with --keys";
    if (!term || !*term) return false;
    s.screen = newterm(nullptr, stdout, stdin);
    if (!s.screen) return false;
    // A full screen needs a terminal that can put the cursor anywhere.
    const char* cup = tigetstr(const_cast<char*>("cup"));
    if (!cup || cup == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(s.screen);
        s = State{};
        return false;
    }
    why.clear();
    up = 1;
    raw();
    noecho();
    nonl();
    // The keys' escape sequences come as they are: the decoder reads them
    // whole, so that none it does not know becomes Esc and stray keys.
    keypad(stdscr, FALSE);
    s.keys = termkeys::Keys{};
    learnTerminalKeys(erasechar());
    s.palette = choosePalette();
    initPairs(s.palette);
    return true;
}

namespace {

// A terminal smaller than the PC's screen shows what fits of it, and says on
// its last row, in reverse video, that the rest is cut off.
void drawSizeNotice() {
    if (LINES >= video::ROWS && COLS >= video::COLS) return;
    std::string text = "Screen needs 80x25; this terminal is " + std::to_string(COLS) + "x" +
                       std::to_string(LINES);
    text.resize(size_t(COLS), ' ');
    wattr_set(stdscr, A_REVERSE, 0, nullptr);
    mvwaddnstr(stdscr, LINES - 1, 0, text.c_str(), COLS);
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

}  // namespace

void draw() {
    if (!s.screen) return;
    for (int r = 0; r < video::ROWS; ++r)
        for (int c = 0; c < video::COLS; ++c) {
            video::Cell cell = video::cellAt(r, c);
            wchar_t wc[2] = {wchar_t(cp437::glyph(cell.ch)), 0};
            attr_t a;
            short pair;
            attributeOf(cell.attr, a, pair);
            cchar_t cc;
            setcchar(&cc, wc, a, pair, nullptr);
            mvwadd_wch(stdscr, r, c, &cc);
        }
    drawSizeNotice();
    video::CursorInfo cur = video::getCursor();
    bool hidden = (cur.start & 0x20) || cur.start > cur.end;
    curs_set(hidden ? 0 : (cur.end - cur.start >= 3 ? 2 : 1));
    wmove(stdscr, cur.row, cur.col);
    wrefresh(stdscr);
}

void stop() {
    if (!s.screen) return;
    draw();
    endwin();
    delscreen(s.screen);
    s = State{};
    up = 0;
}

bool startKeys() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedModes) != 0) return false;
    struct termios raw = savedModes;
    // As ncurses' raw mode: every byte as it comes, no echo, no signal keys
    // (Ctrl-C is a key), no flow control, no translation of the line end.
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= tcflag_t(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) return false;
    rawUp = 1;
    s = State{};
    s.keysOnly = true;
    // The key strings of the terminal's description, where TERM names one;
    // the common terminals' sequences are known without it.
    char erase = char(savedModes.c_cc[VERASE]);
    int error = 0;
    if (std::getenv("TERM") && setupterm(nullptr, STDIN_FILENO, &error) == OK) {
        learnTerminalKeys(erase);
        del_curterm(cur_term);
    } else {
        s.keys.setErase(erase == 8 ? 8 : 127);
    }
    return true;
}

void stopKeys() {
    if (!s.keysOnly) return;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
    rawUp = 0;
    s = State{};
}

void restoreFromSignal() {
    if (up) endwin();
    up = 0;
    if (rawUp) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    rawUp = 0;
}

namespace {

// The terminal resized: draw the screen for its new size.
void resized() {
    clearok(stdscr, TRUE);
    draw();
}

// The bell of a dropped key, on the screen's terminal (none without one).
void ring() {
    if (s.screen) beep();
}

// Reads one byte of stdin's raw terminal; waits at most `ms` (-1: without
// end). 0 when none came (or the terminal has gone); -1 when a signal
// broke the wait off.
int rawByte(int ms, uint8_t& b) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&p, 1, ms);
    if (ready < 0) return errno == EINTR ? -1 : 0;
    if (ready == 0) return 0;
    ssize_t n = read(STDIN_FILENO, &b, 1);
    if (n == 1) return 1;
    if (n < 0 && errno == EINTR) return -1;
    if (ms < 0) pause();   // the terminal is gone: a wait lasts until a signal ends it
    return 0;
}

// Reads one byte of the terminal; waits at most `ms` (-1: without end).
// 0 when none came; -1 for what is no byte (a resize).
int nextByte(int ms, uint8_t& b) {
    if (s.pushedBack >= 0) {
        b = uint8_t(s.pushedBack);
        s.pushedBack = -1;
        return 1;
    }
    if (s.keysOnly) return rawByte(ms, b);
    wtimeout(stdscr, ms);
    int c = wgetch(stdscr);
    if (c == ERR) return 0;
    if (c == KEY_RESIZE) resized();
    if (c < 0 || c > 0xFF) return -1;
    b = uint8_t(c);
    return 1;
}

// Reads one character of the terminal: a byte, or the UTF-8 sequence that it
// starts, whose bytes may be at most the gap of a sequence apart; waits at
// most `ms` for its first byte. 0 when none came; -1 for what is no key (a
// resize, or bytes that make no character: they are dropped with the bell,
// so that a stray byte never holds up the keys after it).
int nextChar(int ms, char32_t& ch) {
    uint8_t b = 0;
    int got = nextByte(ms, b);
    if (got <= 0 || b < 0x80) {
        ch = b;
        return got;
    }
    std::string bytes(1, char(b));
    size_t length = cp437::utf8Length(b);
    while (length > 1 && bytes.size() < length) {
        got = nextByte(SEQUENCE_GAP_MS, b);
        if (got < 0) continue;
        if (got == 0) break;
        if ((b & 0xC0) != 0x80) {   // it starts a character of its own
            s.pushedBack = b;
            break;
        }
        bytes += char(b);
    }
    size_t at = 0;
    int32_t u = bytes.size() == length ? cp437::decodeUtf8(bytes, at) : -1;
    if (u < 0) {
        ring();
        return -1;
    }
    ch = char32_t(u);
    return 1;
}

// The key an Esc starts: the sequence after it read whole (within the gap
// between its bytes), or the Esc key when nothing follows in time. A sequence
// that is not known, or is broken off, is dropped with the bell: -1.
int escapeKey() {
    std::string seq;
    for (;;) {
        char32_t ch = 0;
        int got = nextChar(SEQUENCE_GAP_MS, ch);
        if (got < 0) continue;
        if (got == 0 && seq.empty()) return 0x011B;
        if (got == 0) {
            // Broken off: one character after Esc is Alt with it (Alt-O,
            // Alt-[ that no sequence followed); more is no key.
            int pair = seq.size() == 1 ? s.keys.sequence(seq) : -1;
            if (pair >= 0) return pair;
            break;
        }
        if (seq.empty() && ch == 27) {
            s.pushedBack = 27;   // Esc, and another starts
            return 0x011B;
        }
        seq += ch < 0x80 ? char(ch) : '\x7F';
        if (termkeys::scan(seq) == termkeys::Scan::Complete) {
            int pair = s.keys.sequence(seq);
            if (pair >= 0) return pair;
            break;
        }
    }
    ring();
    return -1;
}

}  // namespace

int key(bool wait) {
    if (!s.screen && !s.keysOnly) return -1;
    for (;;) {
        char32_t ch = 0;
        int got = nextChar(wait ? -1 : 0, ch);
        if (got == 0 && !wait) return -1;
        if (got <= 0) continue;
        int pair = ch == 27 ? escapeKey() : s.keys.character(ch);
        if (pair >= 0) return pair;
        if (!wait) return -1;
    }
}

void bell() {
    if (s.screen) beep();
}

}  // namespace pc::frontend::curses
