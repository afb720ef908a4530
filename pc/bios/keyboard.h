// Keyboard BIOS (interrupt 16h) of the PC stand-in: a queue of key pairs (low
// byte the character, high byte the scan code, as the PC keyboard gives them)
// and the shift-state byte. Keys come from the terminal (decoded escape
// sequences) or from the key script. Waiting for a key blocks without using the
// CPU; when the script is used up, the machine stops (exit 124). A test for a
// key never waits: with none there it answers none and the program goes on.
#pragma once
#include <cstdint>
#include <optional>

namespace pc::keyboard {

uint16_t readKey();                 // 00h: waits; takes the key from the queue
// 01h: the next key, left in the queue, or none. A script's key is there only
// when the script types it ahead. A loop of shift state (02h) and this test
// with nothing else between is a wait: its second round waits for a key.
std::optional<uint16_t> peekKey();
uint8_t shiftState();               // 02h: bit 7 insert, 6 caps, 5 num, 4 scroll,
                                    //      3 alt, 2 ctrl, 1 left shift, 0 right shift
// Empties the queue: what was typed ahead is gone (a script's keys that are
// still to come stay).
void discardTypeAhead();

// Shift-state toggles flip with the Ins, CapsLock and NumLock keys as on a PC.
// Ctrl-Break puts the pair 0000h in the queue and raises a DOS break.

}  // namespace pc::keyboard
