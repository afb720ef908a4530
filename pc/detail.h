// Inside the PC stand-in: how its parts (machine, BIOS and DOS services,
// memory, ports, clock) reach one another; the host front end has its own
// header (pc/frontend/frontend.h). Not for system code, which sees only the
// service headers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/options.h"

namespace pc::detail {

// Each part keeps its own state and starts it afresh for every machine (a test
// process builds many), and takes it down again at the machine's end.
void startMemory(const Options& o);
void startClock(const Options& o);
void startVideo();
void startKeyboard(const Options& o);
void startDos(const Options& o);
void startPorts(const Options& o);
// The end of the files and the ports: what they hold is written out and they
// are closed; one line for each file or port whose bytes did not all reach
// the host.
std::vector<std::string> stopDos();
std::vector<std::string> stopPorts();
// What the program has written to files, ports and stdout reaches the host
// (when it waits for a key); a file or port that fails fails the program's
// next write to it.
void flushWrites();
void flushPorts();

// Whether a machine is running at all (services called without one start a
// default headless machine, so a stray call in a test does not crash).
bool running();
void ensureMachine();
// A call of the program into the machine (a BIOS service, a far call into
// the resident manager, a look at the clock): makes sure a machine runs, and
// a request to stop that came meanwhile ends the program there, as at a DOS
// call, so that a long run of such calls without DOS calls still stops.
// Not once the machine is ending (its exit hooks run).
void machineCall();
// The machine's own start, headless (it cannot fail), and its end; without
// `finalSnapshot` no snapshot is written at the end (pc/machine.cpp). The end
// returns the exit status: the program's, or 1 for a program that ended
// with 0 when printed or written bytes or its output on stdout could not all
// reach the host (each such loss said on stderr), or the status a failed exit
// hook gave (failExit).
void startHeadless(const Options& o);
int finishMachine(int exitCode, bool normalEnd, bool finalSnapshot);

// ---- Keyboard (pc/bios/keyboard.cpp).
// A key of a key script; `ahead` when the script marks it as typed ahead, so
// that a poll of the keyboard sees it.
struct ScriptKey {
    uint16_t pair;
    bool ahead;
};
// Parses key script notation into keys; false with a message on a bad name.
// `offset` is where `text` starts in the whole script (for the message).
bool parseKeyScript(const std::string& text, std::vector<ScriptKey>& keys, std::string& error,
                    size_t offset = 0);
// The program did something other than read the shift state or test the
// keyboard: a loop of the two is a wait only while nothing else happens.
void noteActivity();
void typeFromTerminal();             // moves the terminal's waiting keys into the buffer
// A poll (DOS 06h with FFh): the key at the head of the buffer after what the
// source has without waiting came in, or none. Never a wait.
std::optional<uint16_t> pollKey();
std::optional<uint16_t> bufferedKey();  // the key at the head of the buffer, if one is there
uint16_t takeKey();                  // takes the head key (one must be there)
uint16_t pairOfChar(uint8_t ch);     // the BIOS pair of a character key

// ---- Ctrl-Break (pc/dos/console.cpp).
void raiseBreak();                  // a Ctrl-Break (key, terminal Ctrl-C, SIGINT)
bool breakPending();
// The Ctrl-Break key came into the BIOS buffer (as 0000h): a break, and DOS's
// console input owes the program one Ctrl-C character (03h) for it.
void breakKeyTyped();

// ---- Drives (pc/dos/drives.cpp): DOS or host name to host path.
struct Resolved {
    uint16_t err = 0;          // 0, or the DOS error (2, 3, 15, 21 ...)
    std::string host;          // host path of the name (the last part as matched or given)
    std::string dir;           // host path of the directory holding it
    std::string last;          // the last part as DOS reads it, in the case given
    bool exists = false;       // the last part names an existing entry
    int drive = 0;             // 0 = A
};
// Every function that takes a name reads it here, by the rule of
// pc/dos/names.cpp: each part as DOS reads it (ERR_PATH_NOT_FOUND for one DOS
// refuses, or an empty name). A directory part that DOS finds nothing by goes
// on through the host's directory of that very name (case ignored), so that a
// host path with long directory names still reaches its file; the last part
// is read as DOS reads it alone. Wildcards are taken in the last part only
// when `pattern` (the file search); `last` is then the pattern as given.
Resolved resolve(const std::string& name, bool pattern = false);
// The process's working directory as a host path, however long ("" when the
// host cannot give it).
std::string workingDirectory();

// The program's command-line words that name host entries in full which are
// no DOS names (a long file or directory name): from now on `resolve` finds
// them by that full name too, after DOS's own reading found nothing.
void nameHostWords(const std::vector<std::string>& words);

// ---- DOS names (pc/dos/names.cpp).
// What a part of a name is: one given to DOS (cut to 8.3), a search pattern
// (cut, with wildcards), or a host entry's own name (never cut).
enum class NameKind { Given, Pattern, Host };
// The 11-character FCB form of one part (name, then extension, blank-padded,
// in capitals; '*' fills the rest of its half with '?'); false when DOS
// refuses it or, for a host name, it is no DOS name as it is.
bool fcbForm(const std::string& part, NameKind kind, char out[11]);
// A part cut as DOS reads it, in the case given: "longfilename.html" is
// "longfile.htm" (the name a new file gets).
std::string cutPart(const std::string& part);

// A device name (CON, PRN, AUX, NUL, LPT1-3, COM1-2, any directory or extension):
// -1 when not a device.
enum Device { DEV_CON, DEV_NUL, DEV_LPT1, DEV_LPT2, DEV_LPT3, DEV_COM1, DEV_COM2 };
int deviceOf(const std::string& name);

// ---- Ports (pc/bios/ports.cpp): raw sends used by DOS device handles.
// Return 0 when done, else the BIOS-style status of the failure.
// `text`: the byte is DOS printer output (function 05h), text whose form
// feed ends a page, which then goes to the host target at once; a write to a
// device handle is raw (a picture's bytes may be 0Ch) and stays buffered.
bool portWrite(int device, uint8_t ch, bool text = false);
// Sends `sig` to the process group of each printer or serial command that
// runs (safe in a signal handler: a request to stop ends them at once).
void signalCommands(int sig);
// Checks a --lptN / --comN target; false with a message when it is malformed.
bool validTarget(const std::string& target, std::string& error);

}  // namespace pc::detail
