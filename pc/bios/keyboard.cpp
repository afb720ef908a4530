// Keyboard BIOS of the PC stand-in: the type-ahead buffer of key pairs, the
// shift state, and the two key sources: a key script (given with --keys, or
// stdin when that is not a terminal, read only as far as the program needs),
// or the terminal through the front end (whether it shows the screen or not).
//
// Waits and polls: a wait for a key (16h function 00h, DOS 07h, 08h, 0Ah)
// takes the next key, blocking until there is one; a poll (16h function 01h,
// DOS 06h with FFh) only looks and, with no key there, answers "none" and
// the program goes on. A script's keys go to the waits: a poll sees a script
// key only when the script marks it as typed ahead ({AHEAD}): once the keys
// before it have been taken, the next poll finds it (and the keys typed
// ahead right after it) in the buffer, as keys the user typed before the
// program looked; a wait takes it as any other. One loop is a wait written with
// polls, and is taken as one: the shift state read and then a keyboard test,
// again and again with nothing else in between (the loader's way of waiting
// while it keeps the toggles up to date); its second round waits as a read
// would. A used-up script ends the machine with 124 at a wait, never at a poll.
#include "pc/bios/keyboard.h"

#include <cerrno>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <map>

#include <poll.h>
#include <unistd.h>

#include "pc/cp437.h"
#include "pc/detail.h"
#include "pc/exit.h"
#include "pc/frontend/frontend.h"

namespace pc::keyboard {
namespace {

enum class Source { Script, Stdin, Terminal };

struct State {
    Source source = Source::Script;
    std::vector<detail::ScriptKey> script;  // the key script's keys
    size_t next = 0;                 // the next key of the script to type
    std::string stdinText;           // stdin read but not yet parsed (a key cut by the read)
    size_t stdinOffset = 0;          // where stdinText starts in stdin
    bool stdinEnded = false;
    std::deque<uint16_t> buffer;     // the BIOS type-ahead buffer
    uint8_t shift = 0x20;            // num lock on, as most PCs start
    bool shiftRead = false;          // the last call into the machine read the shift state
    int waitRounds = 0;              // shift-state reads each followed at once by an empty test
    bool snapped = false;            // a wait wrote the snapshot for the key in the buffer
};
State s;

// The scan code the PC keyboard gives with each printable ASCII character
// (US layout), from blank (20h) to tilde (7Eh).
const uint8_t printableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29};

// The marker that makes the key after it typed ahead.
const char* const AHEAD = "AHEAD";

const std::map<std::string, uint16_t>& namedKeys() {
    static const std::map<std::string, uint16_t> keys = [] {
        std::map<std::string, uint16_t> k = {
            {"ENTER", 0x1C0D}, {"ESC", 0x011B}, {"TAB", 0x0F09}, {"SHIFT-TAB", 0x0F00},
            {"BKSP", 0x0E08}, {"CTRL-BKSP", 0x0E7F}, {"INS", 0x5200}, {"DEL", 0x5300},
            {"HOME", 0x4700}, {"END", 0x4F00}, {"PGUP", 0x4900}, {"PGDN", 0x5100},
            {"UP", 0x4800}, {"DOWN", 0x5000}, {"LEFT", 0x4B00}, {"RIGHT", 0x4D00},
            {"CTRL-C", 0x2E03}, {"CTRL-BREAK", 0x0000}, {"CTRL-LEFT", 0x7300},
            {"CTRL-RIGHT", 0x7400}, {"F11", 0x8500}, {"F12", 0x8600},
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
    frontend::flushOutput();   // the output so far comes before the message
    std::cerr << "keyboard input ended" << std::endl;
    throw ProgramExit{124, false};
}

// A name in braces, its line breaks dropped (a key file may break a line
// anywhere), in capitals.
std::string keyName(const std::string& text, size_t open, size_t close) {
    std::string name;
    for (size_t i = open + 1; i < close; ++i)
        if (text[i] != '\n' && text[i] != '\r') name += char(std::toupper(uint8_t(text[i])));
    return name;
}

// How much of `text` is whole keys: a read may end inside a {NAME}, after a
// '{' that may be the first of "{{", after an {AHEAD} whose key is still to
// come, or inside a UTF-8 character.
size_t wholeKeys(const std::string& text) {
    size_t whole = 0;
    for (size_t i = 0; i < text.size();) {
        uint8_t c = uint8_t(text[i]);
        if (c == '{') {
            if (i + 1 >= text.size()) return whole;
            if (text[i + 1] == '{') { whole = i += 2; continue; }
            size_t close = text.find('}', i);
            if (close == std::string::npos) return whole;
            bool marker = keyName(text, i, close) == AHEAD;
            i = close + 1;
            if (!marker) whole = i;
            continue;
        }
        size_t len = cp437::utf8Length(c);
        if (i + len > text.size()) return whole;
        whole = i += len;
    }
    return whole;
}

// A key has come in from its source: the BIOS handles the toggles and Ctrl-Break.
void typed(uint16_t pair) {
    if (pair == 0x5200) s.shift ^= 0x80;  // Ins
    s.buffer.push_back(pair);
    if (pair == 0x0000) detail::breakKeyTyped();
}

bool scriptHasKey() { return s.next < s.script.size(); }

// The script's keys typed ahead from the next one on go into the buffer.
void typeAhead() {
    while (scriptHasKey() && s.script[s.next].ahead) typed(s.script[s.next++].pair);
}

// Parses the whole keys of what stdin has given so far (all of it at its end)
// onto the script.
void parseStdinText() {
    size_t whole = s.stdinEnded ? s.stdinText.size() : wholeKeys(s.stdinText);
    if (whole == 0) return;
    std::vector<detail::ScriptKey> keys;
    std::string error;
    if (!detail::parseKeyScript(s.stdinText.substr(0, whole), keys, error, s.stdinOffset)) {
        std::cerr << "key script on stdin: " << error << std::endl;
        throw ProgramExit{2, false};
    }
    s.script.insert(s.script.end(), keys.begin(), keys.end());
    s.stdinText.erase(0, whole);
    s.stdinOffset += whole;
}

// Whether stdin has something to read now (or its end).
bool stdinReady() {
    pollfd p{0, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

// Reads stdin as the key script as far as it has come: what is there already,
// or, when `wait`, until it gives at least one more key or ends. A pipe left
// open is read no further than the program needs. Before a read that blocks,
// `beforeBlocking` runs (the wait's snapshot: the program is seen waiting).
void readStdinScript(bool wait, const std::function<void()>& beforeBlocking = {}) {
    size_t had = s.script.size();
    bool told = false;
    while (!s.stdinEnded && (!wait || s.script.size() == had)) {
        bool blocks = !stdinReady();
        if (blocks && !wait) return;
        if (blocks) {
            if (beforeBlocking && !told) beforeBlocking();
            told = true;
            frontend::enterBlockingWait();  // stdin may stay open a while
        }
        char buf[4096];
        ssize_t n = read(0, buf, sizeof buf);
        if (blocks) frontend::leaveBlockingWait();
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) s.stdinEnded = true;
        else s.stdinText.append(buf, size_t(n));
        parseStdinText();
    }
}

// A poll found the buffer empty: what the source has without waiting comes
// in (the terminal's keys, when a look at the terminal is due; the script's
// keys typed ahead).
void fillForPoll() {
    if (!s.buffer.empty()) return;
    if (s.source == Source::Terminal) {
        frontend::pollTerminal();
        return;
    }
    if (s.source == Source::Stdin && !scriptHasKey()) readStdinScript(false);
    typeAhead();
}

// The program waits for a key: show the screen and write the snapshot (not
// when the script is used up: the exit snapshot follows at once); then block
// until the buffer has a key. A used-up script ends the machine. Stdin that
// has not given its next key yet is waited for after the snapshot, so that
// the screen file shows what the program waits at. A wait that brought the
// key for the read that follows (the shift-state loop) leaves that read no
// snapshot of its own: one a key.
void waitForKey() {
    bool snap = !s.snapped;
    s.snapped = false;
    if (!s.buffer.empty()) {
        frontend::keyWait(snap);
        return;
    }
    if (s.source == Source::Terminal) {
        frontend::keyWait(snap);
        while (s.buffer.empty()) {
            int pair = frontend::terminalKey(true);
            if (pair >= 0) typed(uint16_t(pair));
        }
        return;
    }
    bool shown = false;
    if (s.source == Source::Stdin && !scriptHasKey()) {
        readStdinScript(true, [&] {
            frontend::keyWait(snap);
            shown = true;
        });
    }
    if (!scriptHasKey()) scriptEnded();
    if (!shown) frontend::keyWait(snap);
    typed(s.script[s.next++].pair);
}

// The loader's wait: the keyboard test right after a shift-state read, in
// the second such round in a row.
bool waitIdiom() {
    bool round = s.shiftRead;
    s.shiftRead = false;
    s.waitRounds = round ? s.waitRounds + 1 : 0;
    return s.waitRounds >= 2;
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
    } else if (frontend::terminalKeys()) {
        s.source = Source::Terminal;
    } else {
        s.source = Source::Stdin;
    }
}

bool parseKeyScript(const std::string& text, std::vector<ScriptKey>& keys, std::string& error,
                    size_t offset) {
    using namespace keyboard;
    keys.clear();
    bool ahead = false;
    auto add = [&](uint16_t pair) {
        keys.push_back(ScriptKey{pair, ahead});
        ahead = false;
    };
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\n' || c == '\r') { ++i; continue; }
        if (c == '{') {
            if (i + 1 < text.size() && text[i + 1] == '{') {
                add(pairOfChar('{'));
                i += 2;
                continue;
            }
            size_t close = text.find('}', i);
            if (close == std::string::npos) {
                error = "unclosed '{' at offset " + std::to_string(offset + i);
                return false;
            }
            std::string name = keyName(text, i, close);
            if (name == AHEAD) {
                ahead = true;
                i = close + 1;
                continue;
            }
            auto it = namedKeys().find(name);
            if (it == namedKeys().end()) {
                error = "unknown key {" + text.substr(i + 1, close - i - 1) + "}";
                return false;
            }
            add(it->second);
            i = close + 1;
            continue;
        }
        if (uint8_t(c) < 0x80) {
            add(pairOfChar(uint8_t(c)));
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
        add(uint16_t(code));
    }
    if (ahead) {
        error = "{AHEAD} at the end of the script is followed by no key";
        return false;
    }
    return true;
}

void noteActivity() {
    keyboard::s.shiftRead = false;
    keyboard::s.waitRounds = 0;
}

std::optional<uint16_t> pollKey() {
    using namespace keyboard;
    ensureMachine();
    frontend::checkStop();
    frontend::drawWhenDue();
    fillForPoll();
    if (s.buffer.empty()) return std::nullopt;
    return s.buffer.front();
}

std::optional<uint16_t> bufferedKey() {
    if (keyboard::s.buffer.empty()) return std::nullopt;
    return keyboard::s.buffer.front();
}

uint16_t takeKey() {
    keyboard::s.snapped = false;
    uint16_t pair = keyboard::s.buffer.front();
    keyboard::s.buffer.pop_front();
    return pair;
}

}  // namespace pc::detail

namespace pc::keyboard {

uint16_t readKey() {
    detail::ensureMachine();
    frontend::checkStop();
    detail::noteActivity();
    waitForKey();
    uint16_t pair = s.buffer.front();
    s.buffer.pop_front();
    return pair;
}

std::optional<uint16_t> peekKey() {
    detail::ensureMachine();
    bool wait = waitIdiom();
    if (s.buffer.empty() && wait) {
        frontend::checkStop();
        waitForKey();
        s.snapped = true;  // the read that follows writes none
    }
    auto key = detail::pollKey();
    if (key) s.waitRounds = 0;
    return key;
}

uint8_t shiftState() {
    detail::machineCall();
    s.shiftRead = true;
    return s.shift;
}

void discardTypeAhead() {
    s.buffer.clear();
    s.snapped = false;
    if (s.source != Source::Terminal) return;
    while (frontend::terminalKey(false) >= 0) {
    }
}

}  // namespace pc::keyboard
