// DSX004, clearing lines and scrolling the screen through the video BIOS.
#pragma once
#include <cstdint>

namespace base {

void DS_CLEARLINE(int16_t row, uint8_t attribute);  // columns 0-79 of the row
void DS_CLEAREOL(uint8_t attribute);                // cursor to column 79
void DS_CLEAREOS(uint8_t attribute);                // cursor to the end of the screen
void DS_SCROLLUP(uint8_t attribute);                // whole screen up one row
void DS_SCROLLDOWN(uint8_t attribute);              // whole screen down one row
// The window one row up (down = false) or down (down = true).
void DS_SCROLLWINDOW(bool down, int16_t top, int16_t left, int16_t bottom, int16_t right,
                     uint8_t attribute);
void DS_RESERVED1(int16_t, int16_t, int16_t, int16_t, int16_t);
void DS_RESERVED2(int16_t, int16_t, int16_t, int16_t);
void DS_RESERVED3(int16_t, int16_t, int16_t, int16_t);

}  // namespace base
