// The helpers of the run time's add-on library that the extension routines
// use: an 8-byte number to a 16-bit integer and back, hexadecimal text to a
// number, and DOS memory blocks for the procedures, taken from the top of
// memory and given back only when the library handed them out.
#pragma once
#include <cstdint>

namespace xrt {

// The whole-number part of `value` (towards zero) as a 16-bit integer; false
// when it is NaN, infinite or out of range.
bool numberToInt(double value, int16_t& out);

double intToNumber(int16_t value);

// The value of a text of 1 to 4 hexadecimal digits (either case); -1 for any
// other text (empty, longer, or with another character).
int32_t hexToNumber(const char* text);

// Allocates a DOS memory block of bytes div 16 + 1 paragraphs with the last-fit
// strategy (the strategy before is put back): its segment, or 0 when none
// could be had, for 0 bytes, a negative count or one beyond a block's size.
uint16_t allocateBlock(int32_t bytes);

// Frees a block that allocateBlock handed out and that is still live: 0 when
// DOS freed it (function 49h), -1 for any other segment.
int16_t freeBlock(uint16_t segment);

}  // namespace xrt
