// The ncurses front end of the PC stand-in: draws the 80x25 buffer
// on a terminal (CP437 shown as Unicode, the 16 PC colours and blink as far as
// the terminal has them, the cursor visible or hidden by its shape) and
// decodes the terminal's keys (function keys, arrows, Shift-Tab, Ctrl and Alt
// with letters) into the pairs a PC keyboard gives.
#include "pc/frontend/curses.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "pc/bios/video.h"
#include "pc/cp437.h"
#include "pc/detail.h"

namespace pc::frontend::curses {
namespace {

// How the terminal shows the PC's colours: not at all (attributes only), the
// 8 base colours with bright foregrounds as bold, or all 16 foregrounds.
enum class Palette { Mono, Eight, Sixteen };

struct State {
    SCREEN* screen = nullptr;
    Palette palette = Palette::Mono;
};
State s;
volatile std::sig_atomic_t up = 0;

// Key codes of our own for terminal sequences ncurses has no name for.
constexpr int KEY_CTRL_LEFT = KEY_MAX + 1, KEY_CTRL_RIGHT = KEY_MAX + 2;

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

// How a PC attribute is drawn: the colour pair and the terminal attributes.
void attributeOf(uint8_t attr, attr_t& a, short& pair) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    a = A_NORMAL;
    pair = 0;
    if (s.palette == Palette::Mono) {
        if (bg != 0 && fg == 0) a |= A_REVERSE;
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
    if (ch >= 1 && ch <= 26) return int(detail::pairOfChar(uint8_t('A' + ch - 1)) & 0xFF00) | int(ch);
    int code = cp437::fromUnicode(char32_t(ch), false);
    return code < 0 ? -1 : detail::pairOfChar(uint8_t(code));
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
    keypad(stdscr, TRUE);
    set_escdelay(25);
    define_key("\033[1;5D", KEY_CTRL_LEFT);
    define_key("\033[1;5C", KEY_CTRL_RIGHT);
    define_key("\033[5D", KEY_CTRL_LEFT);
    define_key("\033[5C", KEY_CTRL_RIGHT);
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

void restoreFromSignal() {
    if (up) endwin();
    up = 0;
}

int key(bool wait) {
    if (!s.screen) return -1;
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
                return detail::pairOfChar(uint8_t(std::toupper(int(next)))) & 0xFF00;
            if (r2 == KEY_CODE_YES) ungetch(int(next));
            else if (r2 == OK) unget_wch(wchar_t(next));
            return 0x011B;
        }
        int pair = decodeKey(ch, r == KEY_CODE_YES);
        if (pair >= 0) return pair;
        if (!wait) return -1;
    }
}

void bell() {
    if (s.screen) beep();
}

}  // namespace pc::frontend::curses
