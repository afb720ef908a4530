// DSX000, the screen primitives: cursor placement, clearing, reading and writing
// cells and the bell, all through the video BIOS (interrupt 10h), one cell at a
// time. The routines take attribute bytes; colour indexes are DSX999's business.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/XIX000.h"

namespace base {

void DS_SETCURSOR(int16_t row, int16_t column);                  // 02h
void DS_GETCURSOR(int16_t& row, int16_t& column);                // 03h
void DS_CLEARSCREEN(uint8_t attribute);                          // 06h, rows 0-24
void DS_CLEARWINDOW(int16_t top, int16_t left, int16_t bottom, int16_t right,
                    uint8_t attribute);                          // 06h, 0 lines
// n cells from (row, column) get the attribute and keep their characters.
void DS_RECOLOUR(int16_t row, int16_t column, int16_t n, uint8_t attribute);
// Reads the cell; the cursor stays on it.
void DS_READCELL(int16_t row, int16_t column, uint8_t& attribute, uint8_t& character);
// Writes the characters one cell at a time from (row, column), wrapping to the
// next row after column 79 and to row 0 after row 24; the cursor ends on the
// last character written.
void DS_WRITESTR(int16_t row, int16_t column, uint8_t attribute, std::string_view text);
struct ScreenCell {
    uint8_t character, attribute;
};
// Writes the 80 cells of a row; the cursor goes back where it was.
void DS_WRITELINE(int16_t row, const ScreenCell (&cells)[80]);
// Writes one cell: at (row, column), or at the cursor when either is negative;
// attribute 0 keeps the cell's attribute.
void DS_WRITECHAR(int16_t row, int16_t column, uint8_t attribute, uint8_t character);
void DS_BEEP();                                                  // DOS 06h, character 7
// How often DS_BEEP has sounded the bell since the program started (the bell
// leaves no trace on the screen; tests and diagnostics count it here).
uint32_t bellsSounded();

// Issues video BIOS function `function` with AL and BX, CX, DX; returns the
// registers as the BIOS left them. Shared by the screen units.
REG_BLOCK videoCall(uint8_t function, uint8_t al, uint16_t bx = 0, uint16_t cx = 0,
                    uint16_t dx = 0);

}  // namespace base
