// The PC stand-in: one simulated IBM PC per process. It is built from the machine
// options at the front of the command line, owns the drives, the screen, the
// keyboard, the ports, the memory and the clock, and runs one program on them.
// System code reaches it only through the service headers beside this one
// (dos/, bios/, mem.h, clock.h); programs' main()s call pc::run.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "pc/exit.h"
#include "pc/options.h"

namespace pc {

// A program's entry: receives its own command-line words, returns its DOS exit
// code (a normal end, as DOS function 4Ch with that code).
using ProgramMain = std::function<int(const std::vector<std::string>& words)>;

// Builds the machine from argv, runs `program` on it and takes it down again:
// the terminal is restored, the final screen snapshot written, the printer
// output written out and the exit hooks run, whatever the exit path (normal
// end, pc::dos::terminate, end of the key script (124), a C++ exception,
// SIGTERM or SIGHUP, after which the signal ends the process). Returns the
// process exit status. Output that did not reach stdout (the headless
// console's copy, --help; a full disk, a closed pipe) is said on stderr and
// turns a status of 0 into 1, as lost printer and file bytes do; a closed
// pipe never ends the process by SIGPIPE.
// `usage` is the line shown by --help after the machine options.
// `databaseOptions`: the program makes the database manager resident, and
// --help shows the database options.
int run(int argc, char** argv, const std::string& programName, const std::string& usage,
        const ProgramMain& program, bool databaseOptions = false);

// The options the running machine was built from.
const Options& options();

// Hooks run when the program ends, last registered first. `normalEnd` is true
// for a normal end (return from main or pc::dos::terminate) and false for every
// other end (the run time's error stop, end of the key script, a signal, a C++
// exception). The database manager commits on a normal end and rolls back
// otherwise.
void atExit(std::function<void(int exitCode, bool normalEnd)> hook);

// For an exit hook whose own work fails (the design database cannot be
// written at the end): the process exit status becomes `status` where it
// would be 0. The hook says why on stderr.
void failExit(int status);

// How a printer or serial port that cannot write everything by the end is
// said on stderr: after `kept`, what the end of the run kept (e.g. "the load
// was committed"), as so many bytes of `what` (e.g. "the report"), so that a
// caller that reads the exit status knows what it has. Set by an exit hook,
// which runs before the ports are written out; unset, the loss alone is said.
void describePortLoss(const std::string& kept, const std::string& what);

}  // namespace pc
