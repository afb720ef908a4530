// EDX000, the one-line field editor: edits a text in a fixed-width field with the
// cursor keys, Backspace, Del and the insert toggle, accepts the characters of
// the caller's allowed set and ends on a key of the terminating set (Esc gives
// the old value back); and number fields for 16-bit signed and unsigned values.
#pragma once
#include <cstdint>

#include "base/CharSet.h"
#include "base/CountedString.h"

namespace base {

// "No value" of the number fields.
constexpr int16_t ED_NOINT = int16_t(0x8001);
constexpr uint16_t ED_NOWORD = 0;

// Edits `value` in the field at (row, column) of `width` cells (1 to 80) in the
// attribute; `position` (1 to width; 0 or less: after the text) is where the
// cursor starts and where it was at the end. `key` gets the terminating key.
void ED_EDIT(int16_t row, int16_t column, int16_t width, CountedRef value, int16_t& position,
             uint8_t& key, CharSet allowed, CharSet terminators, uint8_t attribute);
// A signed number from -32767 to 32767, 8001h for none. The bounds (both 0: no
// bounds) are checked when the edit ends with Enter.
void ED_EDITINT(int16_t row, int16_t column, int16_t low, int16_t high, int16_t width,
                int16_t& value, int16_t& position, uint8_t& key, CharSet terminators,
                uint8_t attribute);
// An unsigned number from 0 to 65535, 0 for none; unsigned bounds.
void ED_EDITWORD(int16_t row, int16_t column, uint16_t low, uint16_t high, int16_t width,
                 uint16_t& value, int16_t& position, uint8_t& key, CharSet terminators,
                 uint8_t attribute);

}  // namespace base
