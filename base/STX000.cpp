// STX000: white-space scanning and trimming of counted strings, used by the
// field editor, the number display, the parameter-file reader and CO_GETWORD.
#include "base/STX000.h"

namespace base {
namespace {

bool isWhite(uint8_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }

}  // namespace

void ST_SKIPWHITE(CountedRef s, int16_t start, int16_t& pos) {
    int len = s.length();
    for (int p = start < 1 ? 1 : start; p <= len; ++p)
        if (!isWhite(s.at(p))) {
            pos = int16_t(p);
            return;
        }
    pos = 0;
}

void ST_FINDWHITE(CountedRef s, int16_t start, int16_t& pos) {
    int len = s.length();
    for (int p = start < 1 ? 1 : start; p <= len; ++p)
        if (isWhite(s.at(p))) {
            pos = int16_t(p);
            return;
        }
    pos = int16_t(len + 1);
}

void ST_TRIM(CountedRef s, uint8_t mode) {
    if (mode > 2) return;
    if (mode == 0 || mode == 2) {
        int16_t p;
        ST_SKIPWHITE(s, 1, p);
        if (p == 0) s.clear();
        else s.erase(1, p - 1);
    }
    if (mode == 1 || mode == 2) {
        int i = s.length();
        while (i > 0 && isWhite(s.at(i))) --i;
        *s.len = uint8_t(i);
    }
}

}  // namespace base
