// The host front end of the PC stand-in, as the rest of the stand-in calls it:
// how the simulated screen and keyboard meet the host. Headless (a key script,
// or stdin not a terminal): the teletype output is copied to stdout. Terminal:
// the ncurses front end (pc/frontend/curses.h) draws the screen and gives the
// keys. Beside the front end: the --screen snapshots and the host's signals.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/options.h"

namespace pc::frontend {

// ---- The front end (pc/frontend/frontend.cpp).
bool terminalMode();                // the screen is shown on the terminal
bool terminalKeys();                // the keys come from the terminal (screen shown or not)
// Starts the front end; false, with the reason in `notice`, when the terminal
// front end is wanted (no key script, stdin and stdout terminals) but the
// terminal cannot show the screen. A true start may leave a notice for the
// user too (no screen shown because the output is not a terminal; the keys
// then still come from the terminal).
bool start(const Options& o, std::string& notice);
void stop();                        // restores the terminal; safe to call twice
void screenChanged();               // the video buffer changed: refresh when due
// Draws a changed screen whose draw is due (called where a program waits
// without a key: sleeps, clock and port polls, DOS calls), so that no change
// stays unseen while the program waits for something else.
void drawWhenDue();
// Milliseconds until a changed screen's draw is due; 0 when none is pending
// or it is due now.
uint64_t msUntilDrawDue();
void refreshNow();                  // draw the screen at once
// The program waits for a key: draw the screen and, when `snap`, append a
// snapshot to the --screen file.
void keyWait(bool snap);
// Keys from the terminal: moves the keys typed meanwhile into the keyboard
// buffer and draws a changed screen, when a look is due (at most every 30 ms,
// found on the host's clock without a system call; called at the program's
// DOS calls, between the run time's statements and at keyboard polls).
void pollTerminal();
void teletypeEcho(uint8_t ch);      // a teletype character, copied to stdout when headless
// Appends a snapshot to the --screen file (when one is set). exitCode < 0: a
// key wait.
void snapshot(int exitCode);
// One line for each snapshot file that a snapshot did not reach, with the
// first cause ("FILE: a screen snapshot could not be written (CAUSE)").
std::vector<std::string> snapshotLosses();
// Reads one key from the terminal as a BIOS pair; blocks when `wait`, else
// returns -1 at once when none is there. 0 for Ctrl-C (treated as Ctrl-Break).
int terminalKey(bool wait);
void beepTerminal();

// ---- The program's output on stdout (pc/frontend/output.cpp): the
// headless console's copy, the final screen's text and the --help text.
// What cannot be written is kept count of, never taken for success.
void startOutput();                     // a fresh writer (at each start and each run)
void writeOutput(std::string_view text);  // held until a flush
// Writes what is held (at a line's end, a key wait, the end); false when
// some output, now or before, did not reach stdout.
bool flushOutput();
// Writes what is held; "" when all output reached stdout, else what did not
// and why ("stdout: N bytes could not be written (CAUSE)").
std::string outputLoss();

// ---- Signals (pc/frontend/signals.cpp).
// Installs the handlers: SIGINT is a Ctrl-Break, SIGTERM and SIGHUP ask the
// machine to stop, a fatal signal gives the terminal back first.
// restoreSignals() puts the host's handlers back.
// ignoreWriteSignals() makes SIGPIPE and SIGXFSZ ignored for the rest of the
// process (a closed pipe on stdout or the printer, a file at the host's size
// limit are failed writes, said at the end, never the sudden end of the
// program); installSignals() does it too.
void installSignals();
void restoreSignals();
void ignoreWriteSignals();
// SIGTERM, SIGHUP or a repeated SIGINT asks the machine to stop: at the
// program's next call into the machine checkStop() ends the program (once)
// with 128 + the signal, as an abnormal end; run() then lets the signal take
// the process down. stoppedBySignal() is that signal, or 0.
// The first request also ends the printer and serial commands (their
// process groups get SIGTERM), so that a write blocked in a pipe that a
// command does not read comes back, and the end waits for none of them.
// stopRequested(): a request to stop has come.
void checkStop();
int stoppedBySignal();
bool stopRequested();
// Around a wait that blocks in the host (a key from the terminal, stdin read
// as the key script): the printer output is written out first, and a signal
// during the wait ends the process at once.
void enterBlockingWait();
void leaveBlockingWait();

}  // namespace pc::frontend
