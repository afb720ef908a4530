// XIX000: the register block of one software interrupt, as the DOS and BIOS
// call layer (SYX000) hands it to SY_INTERRUPT: AX, BX, CX and DX in, the same
// four after the interrupt out. Flags are not returned.
#pragma once
#include <cstdint>

namespace base {

struct REG_BLOCK {
    uint16_t AX = 0, BX = 0, CX = 0, DX = 0;
};

// The high and low halves of a register.
inline uint8_t hi(uint16_t r) { return uint8_t(r >> 8); }
inline uint8_t lo(uint16_t r) { return uint8_t(r); }
inline uint16_t hilo(uint8_t h, uint8_t l) { return uint16_t(h << 8 | l); }

}  // namespace base
