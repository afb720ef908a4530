// DSX000, the screen primitives: cursor placement, clearing, reading and writing
// cells and the bell, all through the video BIOS (interrupt 10h), one cell at a
// time. The video memory is never addressed directly.
#include "base/DSX000.h"

#include "base/SYX000.h"

namespace base {
namespace {

constexpr uint8_t VIDEO = 0x10, DOS = 0x21;

uint32_t bells = 0;

uint16_t rowColumn(int16_t row, int16_t column) {
    return uint16_t((uint8_t(row) << 8) | uint8_t(column));
}

// Function 09h at the cursor: one copy of the character in the attribute, page 0.
void writeAtCursor(uint8_t attribute, uint8_t character) {
    videoCall(0x09, character, attribute, 1);
}

// The next cell after (row, column), wrapping at column 79 and row 24.
void advance(int16_t& row, int16_t& column) {
    if (++column > 79) {
        column = 0;
        if (++row > 24) row = 0;
    }
}

}  // namespace

REG_BLOCK videoCall(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx) {
    REG_BLOCK regs{};
    regs.AX = uint16_t((function << 8) | al);
    regs.BX = bx;
    regs.CX = cx;
    regs.DX = dx;
    SY_INTERRUPT(VIDEO, regs);
    return regs;
}

void DS_SETCURSOR(int16_t row, int16_t column) { videoCall(0x02, 0, 0, 0, rowColumn(row, column)); }

void DS_GETCURSOR(int16_t& row, int16_t& column) {
    REG_BLOCK regs = videoCall(0x03, 0);
    row = int16_t(regs.DX >> 8);
    column = int16_t(regs.DX & 0xFF);
}

void DS_CLEARWINDOW(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attribute) {
    videoCall(0x06, 0, uint16_t(attribute << 8), rowColumn(top, left), rowColumn(bottom, right));
}

void DS_CLEARSCREEN(uint8_t attribute) { DS_CLEARWINDOW(0, 0, 24, 79, attribute); }

void DS_READCELL(int16_t row, int16_t column, uint8_t& attribute, uint8_t& character) {
    DS_SETCURSOR(row, column);
    REG_BLOCK regs = videoCall(0x08, 0);
    character = uint8_t(regs.AX & 0xFF);
    attribute = uint8_t(regs.AX >> 8);
}

void DS_RECOLOUR(int16_t row, int16_t column, int16_t n, uint8_t attribute) {
    for (int16_t i = 0; i < n; ++i) {
        uint8_t oldAttribute, character;
        DS_READCELL(row, column, oldAttribute, character);
        writeAtCursor(attribute, character);
        advance(row, column);
    }
}

void DS_WRITESTR(int16_t row, int16_t column, uint8_t attribute, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0) advance(row, column);
        DS_SETCURSOR(row, column);
        writeAtCursor(attribute, uint8_t(text[i]));
    }
}

void DS_WRITELINE(int16_t row, const ScreenCell (&cells)[80]) {
    int16_t oldRow, oldColumn;
    DS_GETCURSOR(oldRow, oldColumn);
    for (int16_t column = 0; column < 80; ++column) {
        DS_SETCURSOR(row, column);
        writeAtCursor(cells[column].attribute, cells[column].character);
    }
    DS_SETCURSOR(oldRow, oldColumn);
}

void DS_WRITECHAR(int16_t row, int16_t column, uint8_t attribute, uint8_t character) {
    if (row >= 0 && column >= 0) DS_SETCURSOR(row, column);
    if (attribute == 0) attribute = uint8_t(videoCall(0x08, 0).AX >> 8);
    writeAtCursor(attribute, character);
}

void DS_BEEP() {
    REG_BLOCK regs{};
    regs.AX = 0x0600;
    regs.DX = 7;
    SY_INTERRUPT(DOS, regs);
    ++bells;
}

uint32_t bellsSounded() { return bells; }

}  // namespace base
