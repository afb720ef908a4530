// KBX000, the raw keyboard layer over the keyboard BIOS (interrupt 16h): wait for
// a key, test for a waiting key, read the shift state.
#include "base/KBX000.h"

#include "base/SYX000.h"

namespace base {
namespace {

constexpr uint8_t KEYBOARD = 0x16;

}  // namespace

void KB_READKEY(uint8_t& character, uint8_t& scanCode) {
    REG_BLOCK regs{};
    regs.AX = 0x0000;
    SY_INTERRUPT(KEYBOARD, regs);
    character = uint8_t(regs.AX & 0xFF);
    scanCode = uint8_t(regs.AX >> 8);
    if (character == 0 && scanCode == 0) {
        // Ctrl-Break: take DOS's pending Ctrl-C out of the way and report it as 3.
        SY_CONSOLEIN();
        character = 3;
    }
}

bool KB_KEYREADY() { return SY_KEYREADY() != 0; }

void KB_SHIFTSTATE(uint8_t& state) {
    REG_BLOCK regs{};
    regs.AX = 0x0200;
    SY_INTERRUPT(KEYBOARD, regs);
    state = uint8_t(regs.AX & 0xFF);
}

}  // namespace base
