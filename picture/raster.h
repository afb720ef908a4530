// Raster memory, bands and line drawing of the picture program: the scaling and
// rotation of picture coordinates, the one raster block of a job and its cutting
// into horizontal bands, and the dot and line primitives with the dash mask.
// A page is drawn band by band: every band is cleared, every element of the page
// is drawn into it with each dot clipped to the band, and the band is then sent.
#pragma once
#include <cstdint>

// A point in picture units (used by the stroke font).
struct PicPoint {
    int32_t x, y;
};

// What the raster needs of the chosen hardware option.
struct PicRasterSettings {
    int16_t deviceClass = 0;   // 0 pin printer, 1 page printer
    int16_t width = 0;         // W, raster width in dots
    int32_t height = 0;        // Hr, raster height in dots (printable lines x dots per line)
    int16_t pins = 0;          // N, pins of the print head (pin printer)
    int16_t passSpacing = 0;   // G, raster rows between two pins (pin printer)
    int16_t slot4Length = 0;   // length of the graphics-line prefix (pin printer)
};

// The current band as the output routines see it.
struct PicBand {
    uint8_t* raster;        // band row k starts at raster + k * bytesPerRow
    int32_t bytesPerRow;
    int32_t width;          // W
    int32_t rows;           // band rows
    int32_t top, bottom;    // device y of the band's highest and lowest row
    int32_t number;         // b, 0 = top band
    int32_t count;          // band count
};

// Sets the geometry and device values used by the band geometry (output
// initialisation takes them from the hardware option).
void pic_raster_configure(const PicRasterSettings& settings);

// Sets the two scale factors (title factors x 1024, truncated) and the rotate flag.
void pic_set_scales(float xFactor, float yFactor, int16_t rotate);
// A title factor as a fixed-point scale with 10 fraction bits, truncated toward
// zero; a factor beyond the 32-bit range gives the integer "indefinite" value
// (the most negative 32-bit number), as the PC's floating-point unit does.
int32_t pic_fixed_factor(float factor);

// Band geometry from the raster budget; 0, or 2 when not even one row (for a pin
// printer: not one pass group) fits in the budget.
int16_t pic_raster_init();
// Makes band b current (b = 0 the top band, then downwards) and clears it.
void pic_band_setup(int32_t b);

// The band geometry and the current band.
const PicBand& pic_band();
int32_t pic_band_count();
int32_t pic_band_height();        // height of every band but the first and the last
int32_t pic_first_band_height();
uint32_t pic_raster_budget();     // M, bytes
// The output line buffer (pin printer graphics lines) and its size in bytes.
uint8_t* pic_line_buffer();
uint32_t pic_line_buffer_size();
// Hands the raster block of `budget` bytes and the output line buffer to the
// band geometry (output initialisation does this; tests give their own memory).
void pic_raster_attach(uint8_t* raster, uint32_t budget, uint8_t* lineBuffer,
                       uint32_t lineBufferSize);
// The size of the output line buffer that the configured device needs.
uint32_t pic_line_buffer_needed();

// Drawing, in picture units (vectors) or device dots (lines and dots). Lines
// are dashed with the dash mask of the intermediate file's last Style line.
void pic_draw_vector(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void pic_draw_segment(const PicPoint& a, const PicPoint& b);
void pic_copy_point(PicPoint& destination, const PicPoint& source);
void pic_add_point(PicPoint& destination, const PicPoint& source);
void pic_swap_long(int32_t& a, int32_t& b);
void pic_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void pic_set_dot(int32_t x, int32_t y);

// Picture value times a fixed-point scale, taken modulo 2^32 and shifted right
// arithmetically by 10 bits (rounds toward minus infinity).
inline int32_t pic_scale(int32_t value, int32_t scale) {
    return int32_t(uint32_t(value) * uint32_t(scale)) >> 10;
}
int32_t pic_scale_x();
int32_t pic_scale_y();
bool pic_rotated();
