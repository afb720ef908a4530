// Console, Ctrl-Break and program end of the PC stand-in's DOS: character
// output through the teletype (functions 02h, 06h, 09h), keyboard input with
// and without echo and Ctrl-C check (06h, 07h, 08h, 0Ah), printer and
// auxiliary output (05h, 04h), the Ctrl-Break handler (interrupt 23h), and the
// program's end (4Ch) with its exit routines. A break is only ever let through
// at the program's own DOS calls: to the handler it installed, or ending the
// program as DOS does.
#include <csignal>
#include <string>

#include "pc/bios/keyboard.h"
#include "pc/bios/ports.h"
#include "pc/bios/video.h"
#include "pc/detail.h"
#include "pc/frontend/frontend.h"
#include "pc/dos/dos.h"
#include "pc/dos/services.h"
#include "pc/exit.h"
#include "pc/machine.h"

namespace pc::dos {
namespace {

struct State {
    BreakHandler handler = nullptr;
    int pendingScan = -1;     // the scan code owed after an extended key's 0
    bool inHandler = false;
    // A Ctrl-Break was typed and DOS's console input has not yet given it as
    // its Ctrl-C character (03h).
    bool breakChar = false;
};
State s;
volatile std::sig_atomic_t breakFlag = 0;

constexpr uint16_t CTRL_C = 0x2E03, CTRL_BREAK = 0x0000;

// DOS's own check for Ctrl-C on its character functions: a Ctrl-C at the head
// of the keyboard buffer is taken out and becomes a break.
void takeCtrlC() {
    auto key = detail::bufferedKey();
    if (key && *key == CTRL_C) {
        detail::takeKey();
        breakFlag = 1;
    }
}

// Reads a key for the character input functions: an extended key comes as 0,
// its scan code at the next call; the Ctrl-Break key comes as Ctrl-C (03h).
uint8_t nextChar(uint16_t pair) {
    uint8_t ch = uint8_t(pair), scan = uint8_t(pair >> 8);
    if (pair == CTRL_BREAK) {
        s.breakChar = false;
        return 3;
    }
    if (ch == 0 || ch == 0xE0) {
        if (ch == 0xE0 && scan == 0) return ch;
        s.pendingScan = scan;
        return 0;
    }
    return ch;
}

}  // namespace

void serviceCall() {
    detail::ensureMachine();
    checkBreak();
}

void pollCall() {
    detail::ensureMachine();
    checkBreak();
}

void consoleCall() {
    serviceCall();
    takeCtrlC();
    checkBreak();
}

void startConsole() {
    s = State{};
    breakFlag = 0;
}

// ---- Ctrl-Break.

void setBreakHandler(BreakHandler h) {
    detail::ensureMachine();
    s.handler = h;
}

BreakHandler breakHandler() { return s.handler; }

// The terminal's keys come in first (when a look is due), so that a Ctrl-C
// typed there is a break here, between the run time's statements too.
void checkBreak() {
    detail::noteActivity();  // every DOS call passes here
    frontend::pollTerminal();
    frontend::checkStop();
    frontend::drawWhenDue();
    if (!breakFlag || s.inHandler) return;
    breakFlag = 0;
    if (!s.handler) {
        consoleWrite("^C\r\n");
        throw ProgramExit{1, false};
    }
    s.inHandler = true;
    try {
        s.handler();
    } catch (...) {
        s.inHandler = false;
        throw;
    }
    s.inHandler = false;
}

// ---- Console output.

void consoleOut(uint8_t ch) {
    consoleCall();
    if (ch == 9) {
        // DOS expands a tab to the next multiple of eight columns.
        do video::teletype(' ');
        while (video::getCursor().col % 8 != 0);
        return;
    }
    video::teletype(ch);
}

void directConsoleOut(uint8_t ch) {
    serviceCall();
    video::teletype(ch);
}

void consoleWrite(const std::string& text) {
    for (char c : text) consoleOut(uint8_t(c));
}

// ---- Console input.

namespace {

// A Ctrl-Break that the program took from (or saw in) the keyboard BIOS
// itself, as 0000h, still owes DOS's console input its Ctrl-C character (03h):
// it comes before any further key and takes none, as DOS's console driver
// gives it. Takes that debt; false when there is none.
bool takeOwedBreak() {
    if (!s.breakChar) return false;
    s.breakChar = false;
    // The key itself, when the program only peeked at it, is the same keystroke.
    auto key = detail::bufferedKey();
    if (key && *key == CTRL_BREAK) detail::takeKey();
    return true;
}

int owedBreakChar() { return takeOwedBreak() ? 3 : -1; }

}  // namespace

int directConsoleInput() {
    pollCall();
    if (s.pendingScan >= 0) {
        int scan = s.pendingScan;
        s.pendingScan = -1;
        return scan;
    }
    if (int c = owedBreakChar(); c >= 0) return c;
    auto key = detail::pollKey();
    if (!key) return -1;
    return nextChar(detail::takeKey());
}

uint8_t consoleInputNoEcho() {
    pollCall();
    if (s.pendingScan >= 0) {
        uint8_t scan = uint8_t(s.pendingScan);
        s.pendingScan = -1;
        return scan;
    }
    if (int c = owedBreakChar(); c >= 0) return uint8_t(c);
    return nextChar(keyboard::readKey());
}

uint8_t consoleInputNoEchoBreak() {
    pollCall();
    if (s.pendingScan >= 0) {
        uint8_t scan = uint8_t(s.pendingScan);
        s.pendingScan = -1;
        return scan;
    }
    if (takeOwedBreak()) {
        // The Ctrl-C owed for a Ctrl-Break: this function's own check takes it.
        breakFlag = 1;
        checkBreak();
    }
    for (;;) {
        uint16_t pair = keyboard::readKey();
        if (pair == CTRL_C || pair == CTRL_BREAK) {
            s.breakChar = false;
            breakFlag = 1;
            checkBreak();  // a handler that returns: DOS reads again
            continue;
        }
        return nextChar(pair);
    }
}

std::string bufferedInput(uint8_t maxLen) {
    pollCall();
    std::string line;
    for (;;) {
        uint16_t pair = keyboard::readKey();
        uint8_t ch = uint8_t(pair);
        if (pair == CTRL_C || pair == CTRL_BREAK) {
            s.breakChar = false;
            breakFlag = 1;
            checkBreak();
            line.clear();
            consoleWrite("\r\n");
            continue;
        }
        if (ch == 13) {
            consoleOut(13);
            return line;
        }
        if (ch == 8) {
            if (!line.empty()) {
                line.pop_back();
                consoleWrite("\b \b");
            }
            continue;
        }
        if (ch == 0 || ch == 0xE0 || ch == 10) continue;  // extended keys edit nothing here
        if (line.size() >= maxLen) {
            video::beep();
            continue;
        }
        line += char(ch);
        consoleOut(ch);
    }
}

// ---- Printer and auxiliary output.

uint16_t printerOut(uint8_t ch) {
    consoleCall();
    return detail::portWrite(detail::DEV_LPT1, ch, true) ? OK : ERR_WRITE_FAULT;
}

uint16_t auxOut(uint8_t ch) {
    consoleCall();
    return detail::portWrite(detail::DEV_COM1, ch) ? OK : ERR_WRITE_FAULT;
}

// ---- End of the program.

void terminate(uint8_t exitCode) {
    detail::ensureMachine();
    throw ProgramExit{exitCode, true};
}

void errorStop(uint8_t exitCode) {
    detail::ensureMachine();
    throw ProgramExit{exitCode, false};
}

void addExitRoutine(std::function<void(int exitCode, bool normalEnd)> routine) {
    pc::atExit(std::move(routine));
}

}  // namespace pc::dos

namespace pc::detail {

void raiseBreak() { dos::breakFlag = 1; }
void breakKeyTyped() {
    dos::breakFlag = 1;
    dos::s.breakChar = true;
}
bool breakPending() { return dos::breakFlag != 0; }

void startDos(const Options& o) {
    dos::startDrives(o);
    dos::startFiles();
    dos::startFind();
    dos::startInt21();
    dos::startConsole();
}

std::vector<std::string> stopDos() { return dos::stopFiles(); }

}  // namespace pc::detail
