// Video BIOS (interrupt 10h) of the PC stand-in: an 80x25 text screen of
// (CP437 character, attribute) cells on page 0, a cursor with position, shape
// and visibility. Coordinates outside the screen are clipped, never written
// outside the buffer. Every call names the BIOS function it stands for.
#pragma once
#include <cstdint>
#include <string>

namespace pc::video {

constexpr int ROWS = 25, COLS = 80;

void setMode(uint8_t mode);              // 00h: clears the screen; the mode stays 3
struct ModeInfo { uint8_t mode, columns, page; };
ModeInfo getMode();                      // 0Fh: mode 3, 80 columns, page 0
// 01h: cursor start and end scan lines (bits 0-4 each); start bit 5 set (20h)
// hides the cursor.
void setCursorShape(uint8_t start, uint8_t end);
struct CursorInfo { uint8_t row, col, start, end; };
CursorInfo getCursor();                  // 03h
void setCursor(uint8_t row, uint8_t col);  // 02h
// 06h / 07h: scroll the window up / down by `lines` (0 clears it), filling with
// blanks in `attr`.
void scrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void scrollDown(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
struct Cell { uint8_t ch, attr; };
Cell readCell();                         // 08h: at the cursor
// 09h: `count` copies of ch/attr from the cursor on (wrapping to following rows,
// stopping at the end of the screen); the cursor does not move.
void writeCell(uint8_t ch, uint8_t attr, uint16_t count = 1);
void writeChar(uint8_t ch, uint16_t count = 1);   // 0Ah: keeps the attributes
// 0Eh: teletype output at the cursor: BEL beeps, BS, CR and LF move, other
// characters are written and the cursor advances; past row 24 the screen
// scrolls up (new row in the attribute of the cell at the cursor).
void teletype(uint8_t ch);
void beep();                             // the speaker (BEL)

// Direct access for the stand-in's own renderers, snapshots and tests.
Cell cellAt(int row, int col);
// The screen as 25 lines of 80 characters in UTF-8 (CP437 decoded).
std::string textSnapshot();
// The screen's attributes as 25 lines of 80 two-digit hex numbers.
std::string attrSnapshot();

}  // namespace pc::video
