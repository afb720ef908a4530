// STX000: white-space scanning and trimming of counted strings. White space is
// TAB, LF, CR and blank.
#pragma once
#include <cstdint>

#include "base/CountedString.h"

namespace base {

// pos := the first position p, start <= p <= len, that is not white space; 0
// when there is none (also when start > len).
void ST_SKIPWHITE(CountedRef s, int16_t start, int16_t& pos);
// pos := the first position p, start <= p <= len, that is white space; len + 1
// when there is none.
void ST_FINDWHITE(CountedRef s, int16_t start, int16_t& pos);
// Removes white space in place: mode 0 leading, 1 trailing, 2 both. Other
// modes leave the string as it is.
void ST_TRIM(CountedRef s, uint8_t mode);

}  // namespace base
