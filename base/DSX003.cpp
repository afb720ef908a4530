// DSX003, video mode and cursor: the mode, the cursor shape (kept over hiding and
// showing the cursor) and one remembered cursor position, in VIDEO_STATE.
#include "base/DSX003.h"

#include "base/DSX000.h"

namespace base {

VIDEO_STATE DS_VIDEOSTATE;

int16_t highestScanLine(int16_t mode) { return mode == 7 ? 13 : 7; }

void DS_GETMODE(int16_t& mode) { mode = int16_t(videoCall(0x0F, 0).AX & 0xFF); }

void DS_SETMODE(int16_t mode) {
    videoCall(0x00, uint8_t(mode));
    DS_VIDEOSTATE.mode = mode;
}

void DS_CURSORSHAPE(int16_t startLine, int16_t endLine) {
    int16_t mode;
    DS_GETMODE(mode);
    int16_t highest = highestScanLine(mode);
    if (endLine > highest) {
        endLine = highest;
        startLine = int16_t(highest - 1);
    }
    videoCall(0x01, 0, 0, uint16_t((uint8_t(startLine) << 8) | uint8_t(endLine)));
    DS_VIDEOSTATE.startLine = startLine;
    DS_VIDEOSTATE.endLine = endLine;
}

void DS_CURSOROFF() {
    videoCall(0x01, 0, 0, 0x2000);
    DS_VIDEOSTATE.visible = false;
}

void DS_CURSORON() {
    DS_CURSORSHAPE(DS_VIDEOSTATE.startLine, DS_VIDEOSTATE.endLine);
    DS_VIDEOSTATE.visible = true;
}

void DS_SAVECURSOR() { DS_GETCURSOR(DS_VIDEOSTATE.savedRow, DS_VIDEOSTATE.savedColumn); }

void DS_RESTORECURSOR() { DS_SETCURSOR(DS_VIDEOSTATE.savedRow, DS_VIDEOSTATE.savedColumn); }

}  // namespace base
