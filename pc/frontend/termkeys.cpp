// Terminal keys of the PC stand-in's terminal front end: when the bytes after
// an Esc make a whole sequence, and which PC key a sequence or a character is.
#include "pc/frontend/termkeys.h"

#include <cctype>
#include <vector>

#include "pc/cp437.h"
#include "pc/detail.h"

namespace pc::frontend::termkeys {
namespace {

// The special keys and the scan codes the PC gives for them plain and with
// Shift, Ctrl or Alt (the character byte is 0 for all of them).
enum Key { F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
           UP, DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDN, INS, DEL, NONE };

struct Codes { uint8_t plain, shift, ctrl, alt; };

Codes codesOf(Key k) {
    if (k <= F10) {
        uint8_t i = uint8_t(k - F1);
        return {uint8_t(0x3B + i), uint8_t(0x54 + i), uint8_t(0x5E + i), uint8_t(0x68 + i)};
    }
    static const Codes others[] = {
        {0x85, 0x87, 0x89, 0x8B},  // F11
        {0x86, 0x88, 0x8A, 0x8C},  // F12
        {0x48, 0x48, 0x8D, 0x98},  // Up
        {0x50, 0x50, 0x91, 0xA0},  // Down
        {0x4B, 0x4B, 0x73, 0x9B},  // Left
        {0x4D, 0x4D, 0x74, 0x9D},  // Right
        {0x47, 0x47, 0x77, 0x97},  // Home
        {0x4F, 0x4F, 0x75, 0x9F},  // End
        {0x49, 0x49, 0x84, 0x99},  // PgUp
        {0x51, 0x51, 0x76, 0xA1},  // PgDn
        {0x52, 0x52, 0x92, 0xA2},  // Ins
        {0x53, 0x53, 0x93, 0xA3},  // Del
    };
    return others[k - F11];
}

// The pair of a key with xterm's modifier number (1 plain, then 1 + the sum
// of 1 Shift, 2 Alt, 4 Ctrl, 8 Meta); Ctrl wins over Alt, Alt over Shift.
int pairOf(Key k, int modifier) {
    if (k == NONE || modifier < 1 || modifier > 16) return -1;
    int bits = modifier - 1;
    Codes c = codesOf(k);
    uint8_t scan = (bits & 4) ? c.ctrl : (bits & 10) ? c.alt : (bits & 1) ? c.shift : c.plain;
    return scan << 8;
}

// The parameters of a sequence, as numbers; an empty one is 0.
std::vector<int> numbers(const std::string& params) {
    std::vector<int> out(1, 0);
    for (char c : params) {
        if (c == ';') out.push_back(0);
        else if (std::isdigit(uint8_t(c)) && out.back() < 1000) out.back() = out.back() * 10 + (c - '0');
        else return {};
    }
    return out;
}

// The key of a letter that ends a cursor or function key sequence.
Key keyOfFinal(char final) {
    switch (final) {
    case 'A': return UP;
    case 'B': return DOWN;
    case 'C': return RIGHT;
    case 'D': return LEFT;
    case 'H': return HOME;
    case 'F': return END;
    case 'P': return F1;
    case 'Q': return F2;
    case 'R': return F3;
    case 'S': return F4;
    default: return NONE;
    }
}

// "CSI n ~": the vt220 editing and function keys; the Linux console's F13 to
// F20 are its Shift-F3 to Shift-F10.
int tildeKey(int n, int modifier) {
    switch (n) {
    case 1: case 7: return pairOf(HOME, modifier);
    case 2: return pairOf(INS, modifier);
    case 3: return pairOf(DEL, modifier);
    case 4: case 8: return pairOf(END, modifier);
    case 5: return pairOf(PGUP, modifier);
    case 6: return pairOf(PGDN, modifier);
    case 11: case 12: case 13: case 14: case 15: return pairOf(Key(F1 + n - 11), modifier);
    case 17: case 18: case 19: case 20: case 21: return pairOf(Key(F6 + n - 17), modifier);
    case 23: return pairOf(F11, modifier);
    case 24: return pairOf(F12, modifier);
    case 25: case 26: return modifier == 1 ? pairOf(Key(F3 + n - 25), 2) : -1;
    case 28: case 29: return modifier == 1 ? pairOf(Key(F5 + n - 28), 2) : -1;
    case 31: case 32: case 33: case 34: return modifier == 1 ? pairOf(Key(F7 + n - 31), 2) : -1;
    default: return -1;
    }
}

// A sequence of Esc [ (CSI).
int csiKey(const std::string& seq) {
    if (seq.size() == 3 && seq[1] == '[') {   // the Linux console's F1 to F5
        if (seq[2] >= 'A' && seq[2] <= 'E') return pairOf(Key(F1 + seq[2] - 'A'), 1);
        return -1;
    }
    char final = seq.back();
    std::vector<int> n = numbers(seq.substr(1, seq.size() - 2));
    if (n.empty() || n.size() > 2) return -1;
    int modifier = n.size() == 2 ? n[1] : 1;
    if (final == '~') return tildeKey(n[0], modifier);
    if (final == 'Z' && seq.size() == 2) return 0x0F00;   // Shift-Tab
    Key k = keyOfFinal(final);
    if (n.size() == 2) return n[0] == 1 ? pairOf(k, modifier) : -1;
    if (k >= F1 && k <= F4 && n[0] == 0) return -1;   // CSI P alone is no key
    return pairOf(k, n[0] <= 1 ? 1 : n[0]);            // an older form: the modifier alone
}

// A sequence of Esc O (SS3): the keypad's application forms and vt100's PF1
// to PF4, with a modifier as old xterms send it ("O2P") or as newer ones do.
int ss3Key(const std::string& seq) {
    char final = seq.back();
    if (final == 'M' && seq.size() == 2) return 0x1C0D;   // the keypad's Enter
    std::vector<int> n = numbers(seq.substr(1, seq.size() - 2));
    if (n.empty() || n.size() > 2) return -1;
    int modifier = n.size() == 2 ? n[1] : n[0] == 0 ? 1 : n[0];
    return pairOf(keyOfFinal(final), modifier);
}

// Alt with a letter, a digit, '-' or '=' (Esc and the character).
int altKey(char c) {
    if (std::isalpha(uint8_t(c))) return detail::pairOfChar(uint8_t(std::toupper(uint8_t(c)))) & 0xFF00;
    if (c >= '1' && c <= '9') return (0x78 + c - '1') << 8;
    if (c == '0') return 0x8100;
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    return -1;
}

}  // namespace

Scan scan(const std::string& afterEsc) {
    if (afterEsc.empty()) return Scan::Incomplete;
    char kind = afterEsc[0];
    if (kind != '[' && kind != 'O') return Scan::Complete;
    size_t i = 1;
    if (kind == '[' && afterEsc.size() >= 2 && afterEsc[1] == '[')
        return afterEsc.size() >= 3 ? Scan::Complete : Scan::Incomplete;
    for (; i < afterEsc.size(); ++i) {
        uint8_t c = uint8_t(afterEsc[i]);
        if (c >= 0x20 && c <= 0x3F) continue;   // parameters and intermediates
        return Scan::Complete;                  // the final byte (or one that breaks it off)
    }
    return Scan::Incomplete;
}

void Keys::addTerminalString(const std::string& bytes, uint16_t pair) {
    if (bytes.size() >= 2 && bytes[0] == '\033') strings_[bytes.substr(1)] = pair;
}

int Keys::sequence(const std::string& afterEsc) const {
    auto it = strings_.find(afterEsc);
    if (it != strings_.end()) return it->second;
    uint8_t final = uint8_t(afterEsc.back());
    if (afterEsc.size() == 1) return altKey(afterEsc[0]);
    if (final < 0x40 || final > 0x7E) return -1;
    if (afterEsc[0] == '[') return csiKey(afterEsc);
    if (afterEsc[0] == 'O') return ss3Key(afterEsc);
    return -1;
}

int Keys::character(char32_t ch) const {
    switch (ch) {
    case 0: return 0x0300;          // Ctrl-@ (Ctrl-2)
    case 3: return 0x0000;          // Ctrl-C: the terminal's Ctrl-Break
    case 9: return 0x0F09;
    case 10: case 13: return 0x1C0D;
    case 28: return 0x2B1C;         // Ctrl-backslash
    case 29: return 0x1B1D;         // Ctrl-]
    case 30: return 0x071E;         // Ctrl-^ (Ctrl-6)
    case 31: return 0x0C1F;         // Ctrl-_ (Ctrl-minus)
    default: break;
    }
    if (ch == 8 || ch == 127) return ch == erase_ ? 0x0E08 : 0x0E7F;   // Backspace, Ctrl-Backspace
    if (ch >= 1 && ch <= 26) return int(detail::pairOfChar(uint8_t('A' + ch - 1)) & 0xFF00) | int(ch);
    if (ch == 27) return -1;
    int code = cp437::fromUnicode(ch, false);
    return code < 0 ? -1 : detail::pairOfChar(uint8_t(code));
}

}  // namespace pc::frontend::termkeys
