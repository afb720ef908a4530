// STU000: upper case, blank trimming, substrings and delimited fields of
// counted strings. Works with the blank alone as white space. Results are cut
// to the destination's declared maximum.
#pragma once
#include <cstdint>

#include "base/CountedString.h"

namespace base {

void ST_BLANKTOUNDER(CountedRef s);   // every blank becomes '_'
void ST_UPPER(CountedRef s);          // 'a'..'z' to capitals; nothing else changes
// Removes leading and trailing blanks (not TAB, LF or CR) in place.
void ST_TRIMBLANKS(CountedRef s);
// d := characters from..to of s (to is first lowered to len); empty when from > to.
void ST_SUBSTR(CountedRef s, int16_t from, int16_t to, CountedRef d);
// pos := the first position at or after start whose character differs from c;
// len + 1 when all of start..len equal c; start itself when start > len.
void ST_SKIPCHAR(CountedRef s, uint8_t c, int16_t start, int16_t& pos);
// pos := the position of the first delim at or after start (len + 1 when there
// is none; start itself when start > len); d := characters start..pos - 1.
void ST_TOKEN(CountedRef s, uint8_t delim, int16_t start, CountedRef d, int16_t& pos);
// d := the n-th field (from 1) of s from position start, fields separated by
// delim, leading and trailing blanks removed; n <= 1 gives the first field.
void ST_FIELD(CountedRef s, int16_t start, uint8_t delim, int16_t n, CountedRef d);

}  // namespace base
