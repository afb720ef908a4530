// DSX999, video start-up and the colour table: the 18 screen attributes that the
// system parameter file configures, looked up by colour index.
#pragma once
#include <cstdint>

namespace base {

constexpr int COLOUR_COUNT = 18;

void DS_VIDEOINIT();
// attribute := the table's entry; 0 for an index outside 0 to 17.
void DS_GETCOLOUR(int16_t index, uint8_t& attribute);
// The table's entry := attribute; an index outside 0 to 17 is ignored.
void DS_SETCOLOUR(uint8_t attribute, int16_t index);

// The text mode that start-up chooses for a video mode found at start.
int16_t startupMode(int16_t mode);

}  // namespace base
