// DSX004, clearing lines and scrolling the screen through the video BIOS
// (functions 06h and 07h; 0 lines clears the window).
#include "base/DSX004.h"

#include "base/DSX000.h"

namespace base {
namespace {

void scroll(bool down, uint8_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right,
            uint8_t attribute) {
    videoCall(down ? 0x07 : 0x06, lines, uint16_t(attribute << 8),
              uint16_t((uint8_t(top) << 8) | uint8_t(left)),
              uint16_t((uint8_t(bottom) << 8) | uint8_t(right)));
}

}  // namespace

void DS_CLEARLINE(int16_t row, uint8_t attribute) { DS_CLEARWINDOW(row, 0, row, 79, attribute); }

void DS_CLEAREOL(uint8_t attribute) {
    int16_t row, column;
    DS_GETCURSOR(row, column);
    DS_CLEARWINDOW(row, column, row, 79, attribute);
}

void DS_CLEAREOS(uint8_t attribute) {
    DS_CLEAREOL(attribute);
    int16_t row, column;
    DS_GETCURSOR(row, column);
    // On row 24 the window is row 24 itself, columns before the cursor included.
    DS_CLEARWINDOW(row < 24 ? int16_t(row + 1) : row, 0, 24, 79, attribute);
}

void DS_SCROLLUP(uint8_t attribute) { scroll(false, 1, 0, 0, 24, 79, attribute); }

void DS_SCROLLDOWN(uint8_t attribute) { scroll(true, 1, 0, 0, 24, 79, attribute); }

void DS_SCROLLWINDOW(bool down, int16_t top, int16_t left, int16_t bottom, int16_t right,
                     uint8_t attribute) {
    scroll(down, 1, top, left, bottom, right, attribute);
}

void DS_RESERVED1(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void DS_RESERVED2(int16_t, int16_t, int16_t, int16_t) {}
void DS_RESERVED3(int16_t, int16_t, int16_t, int16_t) {}

}  // namespace base
