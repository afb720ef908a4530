// DOS and memory routines of the interactive programs: the hexadecimal
// formatter, DOS memory blocks named by their segment, and any DOS function
// called with all its registers from a register text of eight 4-digit
// hexadecimal fields (AX, BX, CX, DX, SI, DI, DS, ES).
#include <cstring>

#include "pc/dos/int21.h"
#include "xbase/routines.h"
#include "xrt/addon.h"

namespace {

constexpr size_t FIELDS = 8, FIELD = 4, REGISTER_TEXT = FIELDS * FIELD;
constexpr uint16_t BAD_REGISTER_TEXT = 0x0001;   // as DOS refuses a function

// HEXSTR's buffer: up to 8 digits and a zero, shared by every call.
char hexBuffer[9];

void putField(char* text, size_t field, uint16_t value) {
    std::memcpy(text + field * FIELD, HEXSTR(value), FIELD);
}

// The eight fields' values; false when one is not 4 hexadecimal digits.
bool readFields(const char* text, uint16_t value[FIELDS]) {
    for (size_t i = 0; i < FIELDS; ++i) {
        char scratch[FIELD + 1] = {};
        std::memcpy(scratch, text + i * FIELD, FIELD);
        int32_t v = xrt::hexToNumber(scratch);
        if (v < 0 || std::strlen(scratch) != FIELD) return false;
        value[i] = uint16_t(v);
    }
    return true;
}

void putFlags(const xrt::CallArgs& a, uint16_t flags) {
    if (double* f = a.number(2)) *f = xrt::intToNumber(int16_t(flags));
}

}  // namespace

const char* HEXSTR(uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    uint16_t high = uint16_t(value >> 16), low = uint16_t(value);
    int count = high == 0 || (high == 0xFFFF && (low & 0x8000)) ? 4 : 8;
    for (int i = 0; i < count; ++i) hexBuffer[i] = digits[(value >> (4 * (count - 1 - i))) & 0xF];
    hexBuffer[count] = 0;
    return hexBuffer;
}

// ALLOCATE (bytes): the block's segment as 4 digits, or an empty text.
void ALLOCATE() {
    int32_t bytes;
    if (xrt::paramCount() == 0 || !xrt::paramLong(1, bytes)) return xrt::returnText("");
    uint16_t segment = xrt::allocateBlock(bytes);
    xrt::returnText(segment ? HEXSTR(segment) : "");
}

// DEALLOC (segment text): true when the library freed that block.
void DEALLOC() {
    if (xrt::paramCount() == 0) return xrt::returnLogical(0);
    int32_t segment = xrt::hexToNumber(xrt::paramText(1));
    xrt::returnLogical(segment >= 0 && xrt::freeBlock(uint16_t(segment)) == 0);
}

// DOSFUNC (register text, flags): loads the registers from the text (DS and ES
// only when their field is not 0; else they keep the run time's data segment),
// issues interrupt 21h, writes the registers back into the text and the flags
// word into the number. A register text that is not 32 hexadecimal digits
// issues nothing: AX's field becomes 0001 and the flags show carry.
void DOSFUNC(const xrt::CallArgs& a) {
    char* text = a.text(1);
    uint16_t value[FIELDS];
    if (!text || a.capacity(1) < REGISTER_TEXT || !readFields(text, value)) {
        if (text && a.capacity(1) >= FIELD) std::memcpy(text, HEXSTR(BAD_REGISTER_TEXT), FIELD);
        return putFlags(a, pc::dos::FLAGS_AFTER_CALL | pc::dos::FLAG_CARRY);
    }
    pc::dos::Registers r;
    r.ax = value[0];
    r.bx = value[1];
    r.cx = value[2];
    r.dx = value[3];
    r.si = value[4];
    r.di = value[5];
    r.ds = value[6] ? value[6] : xrt::dataSegment();
    r.es = value[7] ? value[7] : xrt::dataSegment();
    pc::dos::interrupt21(r);
    const uint16_t after[FIELDS] = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.ds, r.es};
    for (size_t i = 0; i < FIELDS; ++i) putField(text, i, after[i]);
    putFlags(a, r.flags);
}
