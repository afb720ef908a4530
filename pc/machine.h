// The PC stand-in: one simulated IBM PC per process. It is built from the machine
// options at the front of the command line, owns the drives, the screen, the
// keyboard, the ports, the memory and the clock, and runs one program on them.
// System code reaches it only through the service headers beside this one
// (dos/, bios/, mem.h, clock.h); programs' main()s call pc::run.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pc {

// The machine options shared by every program (they come before the program's
// own words; "--" ends them).
struct Options {
    std::vector<std::pair<char, std::string>> drives;  // --drive=L:DIR, in order given
    std::string lpt[3];        // --lpt1..3 targets; empty = default "LPTn.OUT" in the cwd
    std::string com[2];        // --com1, --com2; empty = default "COMn.OUT"
    std::string db = "VESK.DES";  // --db=PATH
    bool noDb = false;            // --no-db
    uint8_t dbInt = 0x66;         // --db-int=HEX
    std::optional<std::string> keys;  // --keys=TEXT or the contents of --keys=@FILE
    std::string screenFile;       // --screen=FILE
    std::string screenAttrFile;   // --screen-attr=FILE: the same snapshots as attributes
    std::optional<std::string> date;  // --date=YYYY-MM-DD
    std::optional<std::string> time;  // --time=HH:MM:SS
    std::optional<int> dateOrder;     // --date-order: 0 mdy, 1 dmy, 2 ymd
    uint32_t memory = 16u << 20;      // --memory=BYTES
};

// Parses the machine options off the front of argv. On success returns the
// options and leaves the program's own words in `words`. On a bad option returns
// nullopt with a message in `error`. --help and --version set `info` to the text
// to print (the caller prints it and exits 0).
std::optional<Options> parseOptions(int argc, char** argv, std::vector<std::string>& words,
                                    std::string& error, std::string& info,
                                    const std::string& programName,
                                    const std::string& programUsage);

// A program's entry: receives its own command-line words, returns its DOS exit
// code (a normal end, as DOS function 4Ch with that code).
using ProgramMain = std::function<int(const std::vector<std::string>& words)>;

// Builds the machine from argv, runs `program` on it and takes it down again:
// the terminal is restored, the final screen snapshot written, the printer
// output written out and the exit hooks run, whatever the exit path (normal
// end, pc::dos::terminate, end of the key script (124), a C++ exception,
// SIGTERM or SIGHUP, after which the signal ends the process). Returns the
// process exit status.
// `usage` is the line shown by --help after the machine options.
int run(int argc, char** argv, const std::string& programName, const std::string& usage,
        const ProgramMain& program);

// The options the running machine was built from.
const Options& options();

// Hooks run when the program ends, last registered first. `normalEnd` is true
// for a normal end (return from main or pc::dos::terminate) and false for every
// other end (end of the key script, a C++ exception). The database manager
// commits on a normal end and rolls back otherwise.
void atExit(std::function<void(int exitCode, bool normalEnd)> hook);

// For unit tests: builds a headless machine from option words (as on a command
// line, without program words) and makes it current; the destructor takes it
// down as run() would at a normal end (hooks run, no snapshot unless --screen).
class TestMachine {
public:
    explicit TestMachine(const std::vector<std::string>& optionWords = {});
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;
};

// Raised inside the stand-in to end the program; caught by run() and by
// TestMachine users who call code that terminates (see pc::dos::terminate).
struct ProgramExit {
    int code;
    bool normalEnd;
};

}  // namespace pc
