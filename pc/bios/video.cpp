// Video BIOS of the PC stand-in: the 80x25 text buffer of page 0, the cursor,
// window scrolling and the teletype, plus the text and attribute snapshots the
// renderers and tests read. Every write tells the console that the screen
// changed; the console decides when to draw it.
#include "pc/bios/video.h"

#include <cstdio>

#include "pc/detail.h"

namespace pc::video {
namespace {

struct State {
    Cell cells[ROWS][COLS];
    uint8_t row = 0, col = 0;
    uint8_t start = 6, end = 7;
};
State s;

void blank(Cell& c, uint8_t attr) { c = Cell{' ', attr}; }

void changed() {
    detail::noteActivity();
    detail::screenChanged();
}

// Clips a window to the screen; false when nothing of it is on the screen.
bool clip(uint8_t& top, uint8_t& left, uint8_t& bottom, uint8_t& right) {
    if (bottom >= ROWS) bottom = ROWS - 1;
    if (right >= COLS) right = COLS - 1;
    return top <= bottom && left <= right;
}

}  // namespace
}  // namespace pc::video

namespace pc::detail {
void startVideo() {
    video::s = video::State{};
    for (auto& r : video::s.cells)
        for (auto& c : r) video::blank(c, 0x07);
}
}  // namespace pc::detail

namespace pc::video {

void setMode(uint8_t) {
    detail::ensureMachine();
    for (auto& r : s.cells)
        for (auto& c : r) blank(c, 0x07);
    s.row = s.col = 0;
    s.start = 6;
    s.end = 7;
    changed();
}

ModeInfo getMode() { return ModeInfo{3, COLS, 0}; }

void setCursorShape(uint8_t start, uint8_t end) {
    detail::ensureMachine();
    s.start = start & 0x3F;
    s.end = end & 0x1F;
    changed();
}

CursorInfo getCursor() { return CursorInfo{s.row, s.col, s.start, s.end}; }

void setCursor(uint8_t row, uint8_t col) {
    detail::ensureMachine();
    s.row = row < ROWS ? row : ROWS - 1;
    s.col = col < COLS ? col : COLS - 1;
    changed();
}

void scrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    detail::ensureMachine();
    if (!clip(top, left, bottom, right)) return;
    int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = uint8_t(height);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            if (r + lines <= bottom) s.cells[r][c] = s.cells[r + lines][c];
            else blank(s.cells[r][c], attr);
        }
    changed();
}

void scrollDown(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    detail::ensureMachine();
    if (!clip(top, left, bottom, right)) return;
    int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = uint8_t(height);
    for (int r = bottom; r >= top; --r)
        for (int c = left; c <= right; ++c) {
            if (r - lines >= top) s.cells[r][c] = s.cells[r - lines][c];
            else blank(s.cells[r][c], attr);
        }
    changed();
}

Cell readCell() { return s.cells[s.row][s.col]; }

void writeCell(uint8_t ch, uint8_t attr, uint16_t count) {
    detail::ensureMachine();
    int pos = s.row * COLS + s.col;
    for (int i = 0; i < count && pos < ROWS * COLS; ++i, ++pos)
        s.cells[pos / COLS][pos % COLS] = Cell{ch, attr};
    changed();
}

void writeChar(uint8_t ch, uint16_t count) {
    detail::ensureMachine();
    int pos = s.row * COLS + s.col;
    for (int i = 0; i < count && pos < ROWS * COLS; ++i, ++pos)
        s.cells[pos / COLS][pos % COLS].ch = ch;
    changed();
}

void beep() { detail::beepTerminal(); }

void teletype(uint8_t ch) {
    detail::ensureMachine();
    detail::teletypeEcho(ch);
    switch (ch) {
    case 7: beep(); return;
    case 8: if (s.col > 0) --s.col; break;
    case 13: s.col = 0; break;
    case 10: ++s.row; break;
    default:
        s.cells[s.row][s.col].ch = ch;
        if (++s.col >= COLS) { s.col = 0; ++s.row; }
        break;
    }
    if (s.row >= ROWS) {
        s.row = ROWS - 1;
        scrollUp(1, s.cells[s.row][s.col].attr, 0, 0, ROWS - 1, COLS - 1);
    }
    changed();
}

Cell cellAt(int row, int col) {
    if (row < 0 || row >= ROWS || col < 0 || col >= COLS) return Cell{' ', 0x07};
    return s.cells[row][col];
}

char32_t cp437ToUnicode(uint8_t ch) {
    static const char16_t low[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    static const char16_t high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    if (ch < 32) return low[ch];
    if (ch == 127) return 0x2302;
    if (ch < 128) return ch;
    return high[ch - 128];
}

}  // namespace pc::video

namespace pc::detail {
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}
}  // namespace pc::detail

namespace pc::video {

std::string textSnapshot() {
    std::string out;
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLS; ++c) detail::appendUtf8(out, cp437ToUnicode(s.cells[r][c].ch));
        out += '\n';
    }
    return out;
}

std::string attrSnapshot() {
    std::string out;
    char buf[4];
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLS; ++c) {
            std::snprintf(buf, sizeof buf, "%02X", s.cells[r][c].attr);
            out += buf;
        }
        out += '\n';
    }
    return out;
}

}  // namespace pc::video
