// The add-on library's helpers of the run-time stand-in: number conversions,
// hexadecimal text, and the DOS memory blocks it hands out to the procedures,
// with the list of those that are live so that nothing else is freed through
// it (not the run time's own data, not a block that was freed already).
#include "xrt/addon.h"

#include <set>

#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "xrt/extend.h"

namespace xrt {
namespace {

struct State {
    std::set<uint16_t> live;   // blocks handed out and not yet freed
    bool hooked = false;       // the running machine forgets them at its end
};
State s;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool numberToInt(double value, int16_t& out) {
    int32_t v;
    if (!wholeNumber(value, INT16_MIN, INT16_MAX, v)) return false;
    out = int16_t(v);
    return true;
}

double intToNumber(int16_t value) { return double(value); }

int32_t hexToNumber(const char* text) {
    if (!text || !*text) return -1;
    int32_t value = 0;
    for (int i = 0; text[i]; ++i) {
        int d = hexDigit(text[i]);
        if (d < 0 || i == 4) return -1;
        value = value * 16 + d;
    }
    return value;
}

uint16_t allocateBlock(int32_t bytes) {
    if (bytes <= 0) return 0;
    int32_t paragraphs = bytes / 16 + 1;
    if (paragraphs > 0xFFFF) return 0;
    uint8_t before = pc::dos::allocStrategy();
    pc::dos::setAllocStrategy(pc::dos::LAST_FIT);
    pc::dos::AllocResult r = pc::dos::allocate(uint16_t(paragraphs));
    pc::dos::setAllocStrategy(before);
    if (r.err) return 0;
    if (!s.hooked) {
        pc::atExit([](int, bool) { s = State{}; });
        s.hooked = true;
    }
    s.live.insert(r.segment);
    return r.segment;
}

int16_t freeBlock(uint16_t segment) {
    if (!s.live.count(segment)) return -1;
    if (pc::dos::release(segment) != pc::dos::OK) return -1;
    s.live.erase(segment);
    return 0;
}

}  // namespace xrt
