// The forms layer's numbers: a character or a number written at a screen
// position, and entry fields for 16-bit signed, 16-bit unsigned and 32-bit
// signed whole numbers that repeat until the text is a valid number (message 31
// on the message line for a bad entry).
#pragma once
#include <cstdint>

#include "base/CharSet.h"

namespace base {

void FM_WRITECHAR(int16_t row, int16_t column, uint16_t attr, char c);
// The number in decimal, without blanks around it; nothing when width > 80.
void FM_WRITEINT(int16_t row, int16_t column, int16_t width, uint16_t attr, int16_t value);
void FM_WRITEWORD(int16_t row, int16_t column, int16_t width, uint16_t attr, uint16_t value);
void FM_WRITELONG(int16_t row, int16_t column, int16_t width, uint16_t attr, int32_t value);
void FM_WRITEREAL(int16_t row, int16_t column, int16_t width, int16_t decimals, uint16_t attr,
                  float value);

// Entry of a number with the digits '0' to '9'; returns the key that ended it.
// An empty field or Esc leaves the value as it was.
uint8_t FM_INTFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                    int16_t& position, int16_t& value, bool& empty);
uint8_t FM_WORDFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                     int16_t& position, uint16_t& value, bool& empty);
uint8_t FM_LONGFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                     int16_t& position, int32_t& value, bool& empty);

}  // namespace base
