// Fuzz targets' support: the process's work directory, the input cut into the
// files a target writes, a machine for each input that ends as the programs
// end, the check of the design database after a run, the arguments of the
// run time's routines laid out with guard bytes, and the built system
// directory. Every target defines LLVMFuzzerTestOneInput; libFuzzer drives it
// in the fuzz build, replay_main.cpp over kept inputs in every build.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xrt/extend.h"
#include "xrt/table.h"

namespace fuzz {

// A directory of the process's own, removed at its end.
const std::string& workDir();
// A file of the work directory, made empty of what an earlier input left.
std::string fresh(const std::string& name);
// A fresh copy of the file `from` as `name` in the work directory.
std::string freshCopy(const std::string& from, const std::string& name);
// A fresh empty directory `name` of the work directory, for a drive.
std::string freshDirectory(const std::string& name);
// A text cut at `at` into at most `most` parts (the last part keeps any
// further `at`).
std::vector<std::string> split(const std::string& text, char at, size_t most);
// The input cut at record separators (1Eh) into at most `most` parts (the last
// part keeps any further separators).
std::vector<std::string> parts(const uint8_t* data, size_t size, size_t most);
// How a run ended: as the machine ends a program (a normal end commits the
// design database, every other end rolls it back).
struct Ending {
    int code = 0;
    bool normal = true;
};

// Runs `body` on a headless machine built from `options` (as on a command
// line), its printer and serial ports files of the work directory unless the
// options name others, and takes the machine down as it takes down a program:
// `body` returning is a normal end with its code, an end the program raises
// (exit, error stop, the key script used up) ends as it says. A C++ exception
// ends the run as an internal error does (not a normal end) and then escapes,
// which the fuzzer reports.
Ending onMachine(const std::vector<std::string>& options, const std::function<int()>& body);

// The design database at `path` as the checker sees it: its dump, or "" when
// it cannot be opened.
std::string dumpOf(const std::string& path);
// After a run on the design database at `path`, which held `before` (its
// dump) when the run began: an abnormal end must have left it unchanged, a
// normal end sound (no fault the checker finds). Anything else is a finding:
// the faults on stderr, then abort.
void checkAfterRun(const std::string& path, const std::string& before, const Ending& ending);
// A copy of the built system directory (parameter file, message file, printer
// and hardware files) in the work directory, as SYS.
const std::string& sysDir();
// Copies a file; false when it cannot be read.
bool copyFile(const std::string& from, const std::string& to);

// Runs the loader R83 in the work directory as a user would, F9 on both dialog
// screens: the system directory SYS, the design database VESK.DES, the
// interchange volumes VESKDIF.00n, the printed report REPORT.TXT. How the run
// ended.
Ending runLoader();
// A design database that holds the sample's first load (its data items and
// synonyms), made once per process.
const std::string& loadedDatabase();
// A design database that holds the whole sample load (data items, logical and
// physical structures), made once per process, and its dump.
const std::string& sampleDatabase();
const std::string& sampleDump();

// One line of a call list: the routine the table binds or carries under the
// name before the first '|' (nullptr when it has none of that name, in any
// case), and the fields after it, each up to the next '|'.
struct CallLine {
    const xrt::Routine* routine = nullptr;
    std::vector<std::string> fields;
};
// The input's lines (cut at line feeds, at most `most` of them) as calls.
std::vector<CallLine> callLines(const xrt::RoutineTable& table, const std::string& text, size_t most);

// The values handed to a CALL-form routine laid out as the run time lays
// them out (a text of `capacity` characters and its zero, an 8-byte number),
// each followed by guard bytes that the routine must leave alone.
class GuardedArgs {
public:
    explicit GuardedArgs(const std::vector<xrt::Value>& values);
    GuardedArgs(const GuardedArgs&) = delete;   // the laid-out arguments point into it
    GuardedArgs& operator=(const GuardedArgs&) = delete;
    // Calls the routine with the arguments; a byte past an argument's capacity
    // that changed is a finding: what changed on stderr, then abort.
    void call(xrt::CallRoutine routine, const char* name);

private:
    std::vector<xrt::Value> values_;
    std::vector<std::vector<uint8_t>> bytes_;
    std::vector<xrt::CallArg> laid_;
};

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
