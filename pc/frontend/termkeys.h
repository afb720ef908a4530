// Terminal keys of the PC stand-in's terminal front end: the escape sequences
// that terminals send for their special keys, decoded whole into the key pairs
// a PC keyboard gives. The usual sequences of xterm, vt100/vt220, the Linux
// console, screen and tmux are known (with the Shift, Ctrl and Alt forms
// xterm's modifier numbers give), beside the strings of the terminal's own
// description. A sequence that is still unknown is dropped whole by the
// caller; it never turns into Esc and stray keys.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace pc::frontend::termkeys {

// How far the bytes after an Esc go as a sequence.
enum class Scan {
    Incomplete,  // more bytes belong to it
    Complete,    // a whole sequence (known or not)
};
Scan scan(const std::string& afterEsc);

// The key pairs of the terminal in use: its own strings (from its description)
// and the byte its Backspace key sends.
class Keys {
public:
    // A string of the terminal's description for a key (e.g. its kf1), as the
    // bytes after the leading Esc; one that does not start with Esc is not kept.
    void addTerminalString(const std::string& bytes, uint16_t pair);
    // The terminal's erase character (8 or 127): the Backspace key; the other
    // of the two is Ctrl-Backspace.
    void setErase(uint8_t erase) { erase_ = erase; }

    // The pair of a whole sequence after Esc (as scan() finds it Complete, or
    // one character that nothing followed: Alt with it), or -1 when it is
    // unknown.
    int sequence(const std::string& afterEsc) const;
    // The pair of a key that is one character (a Unicode code point), or -1
    // when the PC has no key for it. Esc is not one of these: see sequence().
    int character(char32_t ch) const;

private:
    std::map<std::string, uint16_t> strings_;
    uint8_t erase_ = 127;
};

}  // namespace pc::frontend::termkeys
