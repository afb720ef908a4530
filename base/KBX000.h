// KBX000, the raw keyboard layer over the keyboard BIOS (interrupt 16h): wait for
// a key, test for a waiting key, read the shift state.
#pragma once
#include <cstdint>

namespace base {

// Waits for a key (function 00h). Ctrl-Break, which the BIOS gives as 0/0,
// comes back as character 3 with scan code 0.
void KB_READKEY(uint8_t& character, uint8_t& scanCode);
// True when a key is waiting; the key stays in the buffer.
bool KB_KEYREADY();
// The shift flags (function 02h): bit 7 insert, 6 caps lock, 5 num lock.
void KB_SHIFTSTATE(uint8_t& state);

}  // namespace base
