// DSX999, video start-up and the colour table: the 18 screen attributes that the
// system parameter file configures (all 0 until it is read), by colour index.
#include "base/DSX999.h"

#include "base/DSX003.h"

namespace base {
namespace {

uint8_t colourTable[COLOUR_COUNT];

}  // namespace

int16_t startupMode(int16_t mode) {
    if (mode == 7) return 7;              // monochrome stays
    return (mode == 1 || mode == 3) ? 3 : 2;  // colour text, else black-and-white text
}

void DS_VIDEOINIT() {
    DS_GETMODE(DS_VIDEOSTATE.mode);
    if (DS_VIDEOSTATE.mode != 7) DS_SETMODE(startupMode(DS_VIDEOSTATE.mode));
    if (DS_VIDEOSTATE.mode == 7) DS_CURSORSHAPE(11, 12);
    else DS_CURSORSHAPE(6, 7);
    DS_VIDEOSTATE.visible = true;
    DS_VIDEOSTATE.savedRow = 0;
    DS_VIDEOSTATE.savedColumn = 0;
}

void DS_GETCOLOUR(int16_t index, uint8_t& attribute) {
    attribute = (index >= 0 && index < COLOUR_COUNT) ? colourTable[index] : 0;
}

void DS_SETCOLOUR(uint8_t attribute, int16_t index) {
    if (index >= 0 && index < COLOUR_COUNT) colourTable[index] = attribute;
}

}  // namespace base
