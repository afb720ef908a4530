// DSX006, screen save and restore: the 2000 cells (character, then attribute, row
// by row), the cursor and the video state go into one 4000-byte heap block and
// come back from it. One save at a time.
#include "base/DSX006.h"

#include "base/DSX000.h"
#include "base/DSX003.h"
#include "base/DSX999.h"
#include "base/runtime.h"
#include "pc/mem.h"

namespace base {
namespace {

constexpr uint32_t SAVE_BYTES = 4000;

struct Saved {
    uint8_t* cells = nullptr;     // the heap block while a screen is saved
    VIDEO_STATE state;            // VIDEO_STATE as it was at the save
    int16_t row = 0, column = 0;  // the cursor at the save
};
Saved saved;

}  // namespace

void DS_SAVESCREEN() {
    if (saved.cells) return;
    saved.state = DS_VIDEOSTATE;
    DS_VIDEOSTATE.screenSaved = true;
    DS_SAVECURSOR();
    DS_CURSOROFF();
    saved.row = DS_VIDEOSTATE.savedRow;
    saved.column = DS_VIDEOSTATE.savedColumn;
    auto* block = static_cast<uint8_t*>(pc::mem::heapAllocate(SAVE_BYTES));
    if (!block) RT_ERRORSTOP("No memory left to save screen", 5001, 0);
    for (int16_t row = 0; row < 25; ++row)
        for (int16_t column = 0; column < 80; ++column) {
            uint8_t* cell = block + 2 * (80 * row + column);
            DS_READCELL(row, column, cell[1], cell[0]);
        }
    saved.cells = block;
    uint8_t clear;
    DS_GETCOLOUR(2, clear);
    DS_CLEARSCREEN(clear);
}

void DS_RESTORESCREEN() {
    if (!saved.cells) return;
    for (int16_t row = 0; row < 25; ++row)
        for (int16_t column = 0; column < 80; ++column) {
            const uint8_t* cell = saved.cells + 2 * (80 * row + column);
            DS_WRITECHAR(row, column, cell[1], cell[0]);
        }
    pc::mem::heapRelease(saved.cells);
    saved.cells = nullptr;
    // Back to where the cursor was at the save, even if the saved screen's
    // contents remembered another position meanwhile.
    DS_VIDEOSTATE.savedRow = saved.row;
    DS_VIDEOSTATE.savedColumn = saved.column;
    DS_RESTORECURSOR();
    DS_VIDEOSTATE = saved.state;
    if (DS_VIDEOSTATE.visible) DS_CURSORSHAPE(DS_VIDEOSTATE.startLine, DS_VIDEOSTATE.endLine);
}

}  // namespace base
