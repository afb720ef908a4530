// KBX001, keys as KEY_CODE values: the character code, or for an extended key its
// scan code plus 120. Accepts only the keys of the caller's allowed set (beeping
// at others), folds small letters to capitals in upper-case mode, keeps the
// Insert, Caps Lock and Num Lock toggles and the last key, and holds the
// ready-made character sets that start-up fills.
#pragma once
#include <cstdint>

#include "base/CharSet.h"

namespace base {

// Key codes with a use in the system.
enum : uint8_t {
    KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_ENTER = 13, KEY_ESC = 27, KEY_CTRLBACKSPACE = 127,
    KEY_SHIFTTAB = 135, KEY_F1 = 179, KEY_F9 = 187, KEY_F10 = 188, KEY_HOME = 191, KEY_UP = 192,
    KEY_PGUP = 193, KEY_LEFT = 195, KEY_RIGHT = 197, KEY_END = 199, KEY_DOWN = 200,
    KEY_PGDN = 201, KEY_INS = 202, KEY_DEL = 203, KEY_CTRLLEFT = 235, KEY_CTRLRIGHT = 236,
};

// The ready-made sets (filled by FM_STARTUP).
extern CharSet KB_LOWERSET, KB_UPPERSET, KB_DIGITSET, KB_LETTERSET, KB_ALNUMSET, KB_PATHSET,
    KB_PRINTSET, KB_PUNCTSET;

// Key state: the last key KB_GETKEY read, the shift flags as last read, and the
// toggles taken from them before each key.
extern uint8_t KB_LASTKEY;
extern uint8_t KB_SHIFTFLAGS;
extern bool KB_INSERTON, KB_CAPSON, KB_NUMON;
extern bool KB_UPPERMODE;

// The KEY_CODE of a key pair from the keyboard BIOS.
uint8_t keyCode(uint8_t character, uint8_t scanCode);

// The KEY_CODE of the first key that is in the allowed set; other keys beep.
uint8_t KB_GETKEY(CharSet allowed);
bool KB_ESCPRESSED();
void KB_CLEARLAST();
void KB_UPPERON();
void KB_UPPEROFF();

}  // namespace base
