// Stroke font text of the picture program: the built-in stroke font, its
// decoder and the routine that draws the text of a String line.
#pragma once
#include <cstdint>

// A point of the character grid (x 0 to 15, y 0 to 31).
struct PicGridPoint {
    int16_t x, y;
};

// Stroke k (from 0) of character code c: 0 = no further stroke (the end of the
// character, or a code above 127), 1 = draw to the point, 2 = move to it. For
// 1, 2 and an end word the point receives the word's grid x and y.
int pic_glyph_stroke(int c, int k, PicGridPoint& point);

// Draws `length` characters of `text` with the left end of the first one's
// baseline at (x, y), each w wide and h high (picture units), into the current
// band; a text whose scaled height is below the minimum text height of the
// hardware option is drawn as one rising stroke per character.
void pic_draw_string(int32_t x, int32_t y, int16_t w, int16_t h, const char* text,
                     int32_t length);
