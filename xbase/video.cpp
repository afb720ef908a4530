// Video routines of the interactive programs: clearing and scrolling a
// window of the 80 by 25 text screen through the video BIOS, and the colour
// screen test. A window is clipped to the screen; an empty or inverted one,
// or a missing or non-numeric coordinate, changes nothing.
#include <algorithm>
#include <cctype>

#include "pc/bios/video.h"
#include "xbase/routines.h"
#include "xrt/addon.h"

namespace {

constexpr uint8_t CLEAR_ATTRIBUTE = 0x07;   // light grey on black
constexpr uint8_t MONOCHROME_MODE = 7;
constexpr int LAST_ROW = pc::video::ROWS - 1, LAST_COL = pc::video::COLS - 1;

// SCROLL's numbers in order, with the range each must lie in.
struct Limit { int16_t low, high; };
constexpr Limit SCROLL_LIMITS[5] = {{0, LAST_ROW}, {0, LAST_COL}, {0, LAST_ROW}, {0, LAST_COL}, {0, 25}};

// Takes SCROLL's five numbers: false at the first that is missing, not a
// number, or outside its range, or when the window is inverted.
bool scrollNumbers(const xrt::CallArgs& a, int16_t v[5]) {
    for (uint16_t i = 0; i < 5; ++i) {
        const double* n = a.number(uint16_t(i + 1));
        if (!n || !xrt::numberToInt(*n, v[i]) || v[i] < SCROLL_LIMITS[i].low || v[i] > SCROLL_LIMITS[i].high)
            return false;
    }
    return v[0] <= v[2] && v[1] <= v[3];
}

}  // namespace

// CLEARIT (top, left, bottom, right): video BIOS 06h with 0 lines, attribute 07h.
void CLEARIT() {
    xrt::returnNothing();
    int16_t top, left, bottom, right;
    if (!xrt::paramInt(1, top) || !xrt::paramInt(2, left) || !xrt::paramInt(3, bottom) ||
        !xrt::paramInt(4, right))
        return;
    top = std::max<int16_t>(top, 0);
    left = std::max<int16_t>(left, 0);
    bottom = std::min<int16_t>(bottom, LAST_ROW);
    right = std::min<int16_t>(right, LAST_COL);
    if (top > bottom || left > right) return;
    pc::video::scrollUp(0, CLEAR_ATTRIBUTE, uint8_t(top), uint8_t(left), uint8_t(bottom), uint8_t(right));
}

// SCROLL (top, left, bottom, right, lines, direction): scrolls the window up
// ('U') or down ('D') by lines, the new lines in the attribute of the window's
// first cell; the cursor ends where it was.
void SCROLL(const xrt::CallArgs& a) {
    pc::video::CursorInfo saved = pc::video::getCursor();
    int16_t v[5];
    const char* direction = a.text(6);
    if (scrollNumbers(a, v) && direction) {
        uint8_t top = uint8_t(v[0]), left = uint8_t(v[1]), bottom = uint8_t(v[2]), right = uint8_t(v[3]);
        uint8_t lines = uint8_t(v[4]);
        pc::video::setCursor(top, left);
        uint8_t fill = pc::video::readCell().attr;
        char d = char(std::toupper(uint8_t(direction[0])));
        if (d == 'U') pc::video::scrollUp(lines, fill, top, left, bottom, right);
        else if (d == 'D') pc::video::scrollDown(lines, fill, top, left, bottom, right);
    }
    pc::video::setCursor(saved.row, saved.col);
}

// COLORVID: video BIOS 0Fh; true unless the mode is 7 (monochrome text).
void COLORVID() { xrt::returnLogical(pc::video::getMode().mode != MONOCHROME_MODE); }
