// Printer output of a finished band: column-graphics lines in interlaced pass
// groups for a pin printer, raster rows cut into segments for a page printer
// with HP PCL. Every byte goes through the device writer.
#pragma once
#include <cstdint>

// Sends the current band b in the form of the hardware option's device class.
void pic_band_output(int32_t b);

// Pin printer: the band's pass groups (with the escape slots 8, 6 and 7).
void pic_pin_band(int32_t b);
// Builds the graphics line of the pins from bottomPin to topPin of the sub-pass
// with base row q (band row of pin 0) and sends it when it holds a dot.
void pic_pin_row(int32_t q, int32_t topPin, int32_t bottomPin);

// Page printer: every band row from the top down, as PCL raster segments.
void pic_pcl_band();
// Zero bytes between two non-zero bytes of a row that still stay inside one
// segment; a longer run of zero bytes ends the segment.
constexpr int32_t PIC_PCL_MAX_GAP = 21;
