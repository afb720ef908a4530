// Video BIOS of the PC stand-in: the 80x25 text buffer of page 0, the cursor,
// window scrolling and the teletype, plus the text and attribute snapshots the
// renderers and tests read. Every write tells the console that the screen
// changed; the console decides when to draw it.
#include "pc/bios/video.h"

#include <cstdio>

#include "pc/cp437.h"
#include "pc/detail.h"
#include "pc/frontend/frontend.h"

namespace pc::video {
namespace {

// The one screen state behind all the functions here. The cursor is kept inside the screen between
// calls, because readCell and the writers index `cells` by it without a check.
struct State {
    Cell cells[ROWS][COLS];
    uint8_t row = 0, col = 0;
    uint8_t start = 6, end = 7;
};
State s;

void blank(Cell& c, uint8_t attr) { c = Cell{' ', attr}; }

void changed() {
    detail::noteActivity();
    frontend::screenChanged();
}

// Clips a window to the screen; false when nothing of it is on the screen.
bool clip(uint8_t& top, uint8_t& left, uint8_t& bottom, uint8_t& right) {
    // Only the far edges are pulled in; a window starting off the screen then fails the test
    // below, as with rows 30 to 40, where bottom becomes 24 and 30 <= 24 is false.
    if (bottom >= ROWS) bottom = ROWS - 1;
    if (right >= COLS) right = COLS - 1;
    return top <= bottom && left <= right;
}

}  // namespace
}  // namespace pc::video

namespace pc::detail {
void startVideo() {
    // A fresh State has zeroed cells, character 0 in attribute 0, so the loop must still fill in
    // spaces in 07h.
    video::s = video::State{};
    for (auto& r : video::s.cells)
        for (auto& c : r) video::blank(c, 0x07);
}
}  // namespace pc::detail

namespace pc::video {

void setMode(uint8_t) {
    detail::machineCall();
    for (auto& r : s.cells)
        for (auto& c : r) blank(c, 0x07);
    s.row = s.col = 0;
    s.start = 6;
    s.end = 7;
    changed();
}

ModeInfo getMode() { return ModeInfo{3, COLS, 0}; }

void setCursorShape(uint8_t start, uint8_t end) {
    detail::machineCall();
    // The wider mask keeps bit 5, which hides the cursor.
    s.start = start & 0x3F;
    s.end = end & 0x1F;
    changed();
}

CursorInfo getCursor() { return CursorInfo{s.row, s.col, s.start, s.end}; }

void setCursor(uint8_t row, uint8_t col) {
    detail::machineCall();
    s.row = row < ROWS ? row : ROWS - 1;
    s.col = col < COLS ? col : COLS - 1;
    changed();
}

void scrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    detail::machineCall();
    if (!clip(top, left, bottom, right)) return;
    int height = bottom - top + 1;
    // With `lines` equal to the height no row has a source inside the window, so the loop blanks
    // all of it.
    if (lines == 0 || lines > height) lines = uint8_t(height);
    // Top down, so that each source row is read before it is overwritten.
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            if (r + lines <= bottom) s.cells[r][c] = s.cells[r + lines][c];
            else blank(s.cells[r][c], attr);
        }
    changed();
}

void scrollDown(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    detail::machineCall();
    if (!clip(top, left, bottom, right)) return;
    int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = uint8_t(height);
    // Bottom up for the same reason; `r` is an int because it must reach -1 to end the loop when
    // top is 0.
    for (int r = bottom; r >= top; --r)
        for (int c = left; c <= right; ++c) {
            if (r - lines >= top) s.cells[r][c] = s.cells[r - lines][c];
            else blank(s.cells[r][c], attr);
        }
    changed();
}

Cell readCell() { return s.cells[s.row][s.col]; }

void writeCell(uint8_t ch, uint8_t attr, uint16_t count) {
    detail::machineCall();
    // Cells are counted row by row: from row 24, column 78, pos is 1998, so a count of 5 writes
    // two cells and stops at 2000.
    int pos = s.row * COLS + s.col;
    for (int i = 0; i < count && pos < ROWS * COLS; ++i, ++pos)
        s.cells[pos / COLS][pos % COLS] = Cell{ch, attr};
    changed();
}

void writeChar(uint8_t ch, uint16_t count) {
    detail::machineCall();
    int pos = s.row * COLS + s.col;
    for (int i = 0; i < count && pos < ROWS * COLS; ++i, ++pos)
        s.cells[pos / COLS][pos % COLS].ch = ch;
    changed();
}

void beep() { frontend::beepTerminal(); }

void teletype(uint8_t ch) {
    detail::machineCall();
    frontend::teletypeEcho(ch);
    switch (ch) {
    case 7: beep(); return;
    // Backspace stops at column 0 and erases nothing.
    case 8: if (s.col > 0) --s.col; break;
    case 13: s.col = 0; break;
    case 10: ++s.row; break;
    default:
        s.cells[s.row][s.col].ch = ch;
        // Writing in column 79 moves to the next row at once, so a character in the bottom right
        // corner scrolls the screen.
        if (++s.col >= COLS) { s.col = 0; ++s.row; }
        break;
    }
    if (s.row >= ROWS) {
        // The row must be back in range before the next line reads the fill attribute from the
        // cell there.
        s.row = ROWS - 1;
        scrollUp(1, s.cells[s.row][s.col].attr, 0, 0, ROWS - 1, COLS - 1);
    }
    changed();
}

Cell cellAt(int row, int col) {
    if (row < 0 || row >= ROWS || col < 0 || col >= COLS) return Cell{' ', 0x07};
    return s.cells[row][col];
}

std::string textSnapshot() {
    std::string out;
    for (int r = 0; r < ROWS; ++r) {
        // glyph turns code 0 into a space, so no NUL gets into the text.
        for (int c = 0; c < COLS; ++c) cp437::appendUtf8(out, cp437::glyph(s.cells[r][c].ch));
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
