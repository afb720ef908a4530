// STU000: upper case, blank trimming, substrings and delimited fields of
// counted strings, used by the line scanner and the physical schema loader.
#include "base/STU000.h"

#include <string>

namespace base {

void ST_BLANKTOUNDER(CountedRef s) {
    for (int p = 1; p <= s.length(); ++p)
        if (s.at(p) == ' ') s.at(p) = '_';
}

void ST_UPPER(CountedRef s) {
    for (int p = 1; p <= s.length(); ++p)
        if (s.at(p) >= 'a' && s.at(p) <= 'z') s.at(p) = uint8_t(s.at(p) - 32);
}

void ST_TRIMBLANKS(CountedRef s) {
    int len = s.length();
    int j = 1;
    while (j <= len && s.at(j) == ' ') ++j;
    int i = len;
    while (i >= j && s.at(i) == ' ') --i;
    // For "  AB " (length 5) j stops at 3 and i at 4, so n is 2 and "AB" moves to positions 1 and
    // 2. In a string of blanks alone j runs past the end and n is 0.
    int n = i >= j ? i - j + 1 : 0;
    // Copying from the left suits the overlap, since the target lies below the source; with j = 1
    // nothing has to move.
    for (int k = 0; k < n && j > 1; ++k) s.at(1 + k) = s.at(j + k);
    *s.len = uint8_t(n);
}

void ST_SUBSTR(CountedRef s, int16_t from, int16_t to, CountedRef d) {
    if (to > s.length()) to = s.length();
    if (from < 1) from = 1;
    if (from > to) {
        d.clear();
        return;
    }
    // Through a copy: s and d may be the same string.
    std::string part(s.view().substr(size_t(from - 1), size_t(to - from + 1)));
    d.cut(part);
}

void ST_SKIPCHAR(CountedRef s, uint8_t c, int16_t start, int16_t& pos) {
    int p = start < 1 ? 1 : start;
    while (p <= s.length() && s.at(p) == c) ++p;
    pos = int16_t(p);
}

void ST_TOKEN(CountedRef s, uint8_t delim, int16_t start, CountedRef d, int16_t& pos) {
    if (start < 1) start = 1;
    int p = start;
    while (p <= s.length() && s.at(p) != delim) ++p;
    int16_t found = int16_t(p);
    // A delim right at start puts the end one before the beginning, and ST_SUBSTR then empties d.
    ST_SUBSTR(s, start, int16_t(found - 1), d);
    pos = found;
}

void ST_FIELD(CountedRef s, int16_t start, uint8_t delim, int16_t n, CountedRef d) {
    int len = s.length();
    int p = start < 1 ? 1 : start;
    int k = 0;
    // For "A,B,C" and n = 2 the loop stops behind the first comma at p = 3, e becomes 4 and d is
    // "B". With too few fields p ends past len and d comes out empty.
    while (k < n - 1 && p <= len) {
        if (s.at(p) == delim) ++k;
        ++p;
    }
    int e = p;
    while (e <= len && s.at(e) != delim) ++e;
    ST_SUBSTR(s, int16_t(p), int16_t(e - 1), d);
    ST_TRIMBLANKS(d);
}

}  // namespace base
