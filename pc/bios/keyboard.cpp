// Keyboard BIOS of the PC stand-in: the type-ahead buffer of key pairs, the
// shift state, and the two key sources: a key script (given with --keys, or
// stdin when that is not a terminal, read only as far as the program needs)
// fed into the buffer one key at a time as the program takes them, or the
// terminal through the console. A wait blocks;
// a poll loop that finds nothing and does nothing else counts as a wait too, so
// no program spins at a prompt. A used-up script ends the machine with 124.
#include "pc/bios/keyboard.h"

#include <cerrno>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>

#include <poll.h>
#include <unistd.h>

#include "pc/cp437.h"
#include "pc/exit.h"
#include "pc/detail.h"
#include "pc/frontend/frontend.h"

namespace pc::keyboard {
namespace {

enum class Source { Script, Stdin, Terminal };

struct State {
    Source source = Source::Script;
    std::vector<uint16_t> script;    // the key script's pairs
    size_t next = 0;                 // the next pair of the script to type
    std::string stdinText;           // stdin read but not yet parsed (a key cut by the read)
    size_t stdinOffset = 0;          // where stdinText starts in stdin
    bool stdinEnded = false;
    std::deque<uint16_t> buffer;     // the BIOS type-ahead buffer
    uint8_t shift = 0x20;            // num lock on, as most PCs start
    int idlePolls = 0;               // polls in a row that found nothing
};
State s;

// Polls in a row, with nothing else done in between, after which a program
// that tests for a key is taken to be waiting for one.
constexpr int POLLS_BEFORE_WAIT = 64;

// The scan code the PC keyboard gives with each printable ASCII character
// (US layout), from blank (20h) to tilde (7Eh).
const uint8_t printableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29};


const std::map<std::string, uint16_t>& namedKeys() {
    static const std::map<std::string, uint16_t> keys = [] {
        std::map<std::string, uint16_t> k = {
            {"ENTER", 0x1C0D}, {"ESC", 0x011B}, {"TAB", 0x0F09}, {"SHIFT-TAB", 0x0F00},
            {"BKSP", 0x0E08}, {"INS", 0x5200}, {"DEL", 0x5300}, {"HOME", 0x4700},
            {"END", 0x4F00}, {"PGUP", 0x4900}, {"PGDN", 0x5100}, {"UP", 0x4800},
            {"DOWN", 0x5000}, {"LEFT", 0x4B00}, {"RIGHT", 0x4D00}, {"CTRL-C", 0x2E03},
            {"CTRL-BREAK", 0x0000}, {"CTRL-LEFT", 0x7300}, {"CTRL-RIGHT", 0x7400},
        };
        for (int i = 1; i <= 10; ++i) k["F" + std::to_string(i)] = uint16_t((0x3A + i) << 8);
        // Ctrl and Alt with a letter, as the terminal decoder gives them too.
        for (char c = 'A'; c <= 'Z'; ++c) {
            uint8_t scan = printableScan[c - 0x20];
            k[std::string("CTRL-") + c] = uint16_t(scan << 8 | (c - 'A' + 1));
            k[std::string("ALT-") + c] = uint16_t(scan << 8);
        }
        return k;
    }();
    return keys;
}


[[noreturn]] void scriptEnded() {
    std::fflush(stdout);
    std::cerr << "keyboard input ended" << std::endl;
    throw ProgramExit{124, false};
}

// How much of `text` is whole keys: a read may end inside a {NAME}, after a
// '{' that may be the first of "{{", or inside a UTF-8 character.
size_t wholeKeys(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        uint8_t c = uint8_t(text[i]);
        if (c == '{') {
            if (i + 1 >= text.size()) return i;
            if (text[i + 1] == '{') { i += 2; continue; }
            size_t close = text.find('}', i);
            if (close == std::string::npos) return i;
            i = close + 1;
            continue;
        }
        size_t len = cp437::utf8Length(c);
        if (i + len > text.size()) return i;
        i += len;
    }
    return text.size();
}

// Parses the whole keys of what stdin has given so far (all of it at its end)
// onto the script.
void parseStdinText() {
    size_t whole = s.stdinEnded ? s.stdinText.size() : wholeKeys(s.stdinText);
    if (whole == 0) return;
    std::vector<uint16_t> pairs;
    std::string error;
    if (!detail::parseKeyScript(s.stdinText.substr(0, whole), pairs, error, s.stdinOffset)) {
        std::cerr << "key script on stdin: " << error << std::endl;
        throw ProgramExit{2, false};
    }
    s.script.insert(s.script.end(), pairs.begin(), pairs.end());
    s.stdinText.erase(0, whole);
    s.stdinOffset += whole;
}

// Reads stdin as the key script as far as it has come: what is there already,
// or, when `wait`, until it gives at least one more key or ends. A pipe left
// open is read no further than the program needs.
void readStdinScript(bool wait) {
    size_t had = s.script.size();
    while (!s.stdinEnded && (!wait || s.script.size() == had)) {
        if (!wait) {
            pollfd p{0, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return;
        } else {
            frontend::enterBlockingWait();  // stdin may stay open a while
        }
        char buf[4096];
        ssize_t n = read(0, buf, sizeof buf);
        if (wait) frontend::leaveBlockingWait();
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) s.stdinEnded = true;
        else s.stdinText.append(buf, size_t(n));
        parseStdinText();
    }
}

// A key has come in from its source: the BIOS handles the toggles and Ctrl-Break.
void typed(uint16_t pair) {
    if (pair == 0x5200) s.shift ^= 0x80;  // Ins
    s.buffer.push_back(pair);
    if (pair == 0x0000) detail::breakKeyTyped();
}

// The script has no key left for now; with `wait` (a wait for a key), stdin
// is read until it gives one or ends, so only an ended script is used up.
bool scriptUsedUp(bool wait) {
    if (s.source == Source::Terminal) return false;
    if (s.source == Source::Stdin && s.next >= s.script.size()) readStdinScript(wait);
    return s.next >= s.script.size();
}

// Brings the next key into the buffer when it is empty: the script's next one,
// or what the terminal has (waiting for it when `wait`). A used-up script ends
// the machine when `wait`.
//
// How a key script meets a program that polls: a script has no notion of time,
// so every poll of the keyboard (BIOS 16h function 01h, DOS 06h with FFh, and
// so SY_KEYREADY and SY_CONSOLEIN) that finds the buffer empty types the
// script's next key at once, as if the user had pressed it just before the
// poll. A program that polls "to see whether a key was typed ahead" therefore
// sees the next script key, and a loop that drains the type-ahead with polls
// would eat the whole script: such code uses discardTypeAhead (a no-op for a
// script), and a script that must feed a poll gives it a key of its own. Only
// a used-up script (or stdin that has not given its next key yet) makes a
// poll find nothing; after POLLS_BEFORE_WAIT such
// polls in a row the poll counts as a wait for a key (snapshot, then exit 124).
void fill(bool wait) {
    if (!s.buffer.empty()) return;
    if (s.source == Source::Terminal) {
        int pair = frontend::terminalKey(wait);
        if (pair >= 0) typed(uint16_t(pair));
        return;
    }
    if (scriptUsedUp(wait)) {
        if (wait) scriptEnded();
        return;
    }
    typed(s.script[s.next++]);
}

// The program waits for a key: show the screen, write the snapshot (not when the
// script is used up: the exit snapshot follows at once), then block.
void waitForKey() {
    s.idlePolls = 0;
    if (!s.buffer.empty()) {
        frontend::keyWait(true);
        return;
    }
    frontend::keyWait(!scriptUsedUp(true));
    fill(true);
    while (s.buffer.empty()) fill(true);
}

}  // namespace
}  // namespace pc::keyboard

namespace pc::detail {

uint16_t pairOfChar(uint8_t ch) {
    if (ch >= 0x20 && ch <= 0x7E) return uint16_t(keyboard::printableScan[ch - 0x20] << 8 | ch);
    return ch;  // characters beyond ASCII come as Alt+keypad entry: scan code 0
}

void typeFromTerminal() {
    using namespace keyboard;
    if (s.source != Source::Terminal) return;
    for (int pair; (pair = frontend::terminalKey(false)) >= 0;) typed(uint16_t(pair));
}

void startKeyboard(const Options& o) {
    using namespace keyboard;
    s = State{};
    if (o.keys) {
        std::string error;
        parseKeyScript(*o.keys, s.script, error);  // checked when the options were read
        s.source = Source::Script;
    } else if (frontend::terminalMode()) {
        s.source = Source::Terminal;
    } else {
        s.source = Source::Stdin;
    }
}

bool parseKeyScript(const std::string& text, std::vector<uint16_t>& pairs, std::string& error,
                    size_t offset) {
    using namespace keyboard;
    pairs.clear();
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\n' || c == '\r') { ++i; continue; }
        if (c == '{') {
            if (i + 1 < text.size() && text[i + 1] == '{') {
                pairs.push_back(detail::pairOfChar('{'));
                i += 2;
                continue;
            }
            size_t close = text.find('}', i);
            if (close == std::string::npos) {
                error = "unclosed '{' at offset " + std::to_string(offset + i);
                return false;
            }
            std::string name = text.substr(i + 1, close - i - 1);
            for (auto& ch : name) ch = char(std::toupper(uint8_t(ch)));
            auto it = namedKeys().find(name);
            if (it == namedKeys().end()) {
                error = "unknown key {" + text.substr(i + 1, close - i - 1) + "}";
                return false;
            }
            pairs.push_back(it->second);
            i = close + 1;
            continue;
        }
        if (uint8_t(c) < 0x80) {
            pairs.push_back(detail::pairOfChar(uint8_t(c)));
            ++i;
            continue;
        }
        size_t at = i;
        int32_t u = cp437::decodeUtf8(text, i);
        int code = u < 0 ? -1 : cp437::fromUnicode(char32_t(u), false);
        if (code < 0) {
            error = "character at offset " + std::to_string(offset + at) + " has no PC code";
            return false;
        }
        pairs.push_back(uint16_t(code));
    }
    return true;
}

void noteActivity() { keyboard::s.idlePolls = 0; }

std::optional<uint16_t> bufferedKey() {
    if (keyboard::s.buffer.empty()) return std::nullopt;
    return keyboard::s.buffer.front();
}

uint16_t takeKey() {
    uint16_t pair = keyboard::s.buffer.front();
    keyboard::s.buffer.pop_front();
    return pair;
}

}  // namespace pc::detail

namespace pc::keyboard {

uint16_t readKey() {
    detail::ensureMachine();
    frontend::checkStop();
    waitForKey();
    uint16_t pair = s.buffer.front();
    s.buffer.pop_front();
    return pair;
}

std::optional<uint16_t> peekKey() {
    detail::ensureMachine();
    frontend::checkStop();
    frontend::drawWhenDue();
    fill(false);
    if (s.buffer.empty() && ++s.idlePolls >= POLLS_BEFORE_WAIT) waitForKey();
    if (s.buffer.empty()) return std::nullopt;
    s.idlePolls = 0;
    return s.buffer.front();
}

uint8_t shiftState() { return s.shift; }

void discardTypeAhead() {
    if (s.source != Source::Terminal) return;
    s.buffer.clear();
    while (frontend::terminalKey(false) >= 0) {
    }
}

}  // namespace pc::keyboard
