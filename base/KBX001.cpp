// KBX001, keys as KEY_CODE values: the character code, or for an extended key its
// scan code plus 120. Accepts only the keys of the caller's allowed set (beeping
// at others), folds small letters to capitals in upper-case mode, keeps the
// Insert, Caps Lock and Num Lock toggles and the last key, and holds the
// ready-made character sets that start-up fills.
#include "base/KBX001.h"

#include "base/DSX000.h"
#include "base/KBX000.h"

namespace base {

CharSet KB_LOWERSET, KB_UPPERSET, KB_DIGITSET, KB_LETTERSET, KB_ALNUMSET, KB_PATHSET, KB_PRINTSET,
    KB_PUNCTSET;

uint8_t KB_LASTKEY = 0;
uint8_t KB_SHIFTFLAGS = 0;
bool KB_INSERTON = false, KB_CAPSON = false, KB_NUMON = false;
bool KB_UPPERMODE = false;

namespace {

void readToggles() {
    KB_SHIFTSTATE(KB_SHIFTFLAGS);
    KB_INSERTON = (KB_SHIFTFLAGS & 0x80) != 0;
    KB_CAPSON = (KB_SHIFTFLAGS & 0x40) != 0;
    KB_NUMON = (KB_SHIFTFLAGS & 0x20) != 0;
}

}  // namespace

uint8_t keyCode(uint8_t character, uint8_t scanCode) {
    return character == 0 ? uint8_t(scanCode + 120) : character;
}

uint8_t KB_GETKEY(CharSet allowed) {
    for (;;) {
        // Until a key is there, so that the toggles are those of the moment it arrives.
        do readToggles();
        while (!KB_KEYREADY());
        uint8_t character, scanCode;
        KB_READKEY(character, scanCode);
        uint8_t code = keyCode(character, scanCode);
        if (KB_UPPERMODE && KB_LOWERSET.has(code)) code = uint8_t(code - 32);
        KB_LASTKEY = code;
        if (allowed.has(code)) return code;
        DS_BEEP();
    }
}

bool KB_ESCPRESSED() { return KB_LASTKEY == 27; }

void KB_CLEARLAST() { KB_LASTKEY = 0; }

void KB_UPPERON() { KB_UPPERMODE = true; }

void KB_UPPEROFF() { KB_UPPERMODE = false; }

}  // namespace base
