// Cursor routines of the interactive programs: the cursor's start and end
// scan lines through the video BIOS (function 01h), in the two forms the
// programs link: fixed shapes (CURSONC, CURSONM and the shape form of
// CURSOFF), or hiding the cursor with its shape kept for CURSON.
#include "pc/bios/video.h"
#include "xbase/routines.h"

namespace {

constexpr uint8_t HIDE_BITS = 0x30;    // bits 4 and 5 of the start line
constexpr uint8_t START_LINE = 0x0F;   // what CURSON keeps of the start line

void shape(uint8_t start, uint8_t end) {
    xrt::returnNothing();
    pc::video::setCursorShape(start, end);
}

}  // namespace

void CURSONC() { shape(6, 7); }
void CURSONM() { shape(12, 13); }

namespace shapeform {
// Start below end: no cursor is shown.
void CURSOFF() { shape(14, 7); }
}  // namespace shapeform

namespace keepform {
// The current shape (function 03h, page 0) with bits 4 and 5 of the start set.
void CURSOFF() {
    pc::video::CursorInfo c = pc::video::getCursor();
    shape(uint8_t(c.start | HIDE_BITS), c.end);
}

// The current shape with bits 4 to 7 of the start cleared.
void CURSON() {
    pc::video::CursorInfo c = pc::video::getCursor();
    shape(uint8_t(c.start & START_LINE), c.end);
}
}  // namespace keepform
