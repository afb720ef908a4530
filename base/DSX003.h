// DSX003, video mode and cursor: the mode, the cursor shape (kept over hiding and
// showing the cursor) and one remembered cursor position, in VIDEO_STATE.
#pragma once
#include <cstdint>

namespace base {

struct VIDEO_STATE {
    int16_t endLine = 0;      // cursor end scan line
    int16_t startLine = 0;    // cursor start scan line
    bool visible = false;
    int16_t savedRow = 0;     // position remembered by DS_SAVECURSOR
    int16_t savedColumn = 0;
    bool screenSaved = false; // true while DS_SAVESCREEN holds a copy of the screen
    int16_t mode = 0;         // video mode
};
extern VIDEO_STATE DS_VIDEOSTATE;

void DS_GETMODE(int16_t& mode);                         // 0Fh
void DS_SETMODE(int16_t mode);                          // 00h; remembered
// Cursor shape (01h), the end line held to the highest scan line of the mode
// (13 in mode 7, else 7); both lines remembered.
void DS_CURSORSHAPE(int16_t startLine, int16_t endLine);
void DS_CURSOROFF();
void DS_CURSORON();                                     // the remembered shape
void DS_SAVECURSOR();
void DS_RESTORECURSOR();

// The highest cursor scan line of a video mode.
int16_t highestScanLine(int16_t mode);

}  // namespace base
