// The executable of an interactive program on the run-time stand-in: takes
// --routines off the command line, builds the PC stand-in from the machine
// options, and lists the table's names or reads, parses and runs the
// procedure file. Every message goes to the console, as the run time shows
// its errors on the screen.
#include "xrt/program.h"

#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "xrt/procedure.h"
#include "xrt/runner.h"

namespace xrt {
namespace {

const char* const USAGE =
    "PROCFILE | --routines\n"
    "\n"
    "  PROCFILE    runs the procedure file: one statement a line, calling the\n"
    "              program's routines by name (the README gives the form)\n"
    "  --routines  prints the names of the routines the program binds";

void say(const std::string& line) { pc::dos::consoleWrite(line + "\r\n"); }

std::string dosError(uint16_t err) {
    switch (err) {
    case pc::dos::ERR_FILE_NOT_FOUND: return "file not found";
    case pc::dos::ERR_PATH_NOT_FOUND: return "path not found";
    case pc::dos::ERR_TOO_MANY_OPEN: return "too many open files";
    case pc::dos::ERR_ACCESS_DENIED: return "access denied";
    case pc::dos::ERR_INVALID_DRIVE: return "invalid drive";
    case pc::dos::ERR_NOT_READY: return "drive not ready";
    default: return "DOS error " + std::to_string(err);
    }
}

// Reads a whole file through DOS; 0 or the DOS error.
uint16_t readFile(const std::string& name, std::string& text) {
    pc::dos::HandleResult h = pc::dos::open(name, pc::dos::OPEN_READ);
    if (h.err) return h.err;
    char buf[4096];
    for (;;) {
        pc::dos::CountResult r = pc::dos::read(h.handle, buf, sizeof buf);
        if (r.err) {
            pc::dos::close(h.handle);
            return r.err;
        }
        if (r.count == 0) break;
        text.append(buf, r.count);
    }
    return pc::dos::close(h.handle);
}

// Takes --routines off the command line: among the machine options or as the
// first word after them.
bool takeRoutinesWord(std::vector<char*>& argv) {
    for (size_t i = 1; i < argv.size(); ++i) {
        std::string w = argv[i];
        bool optionsEnd = w == "--";
        if (w == "--routines") {
            argv.erase(argv.begin() + long(i));
            return true;
        }
        if (optionsEnd) {
            if (i + 1 < argv.size() && std::string(argv[i + 1]) == "--routines") {
                argv.erase(argv.begin() + long(i + 1));
                return true;
            }
            return false;
        }
        if (w.rfind("--", 0) != 0) return false;
    }
    return false;
}

int runProcedureFile(const std::string& file, const RoutineTable& table, void (*start)()) {
    const std::string who = std::string(table.program) + ": ";
    if (!startRunTime()) {
        say(who + "not enough memory for the run time");
        return 1;
    }
    std::string text;
    if (uint16_t err = readFile(file, text)) {
        bool folder = err == pc::dos::ERR_ACCESS_DENIED &&
                      (pc::dos::getAttributes(file).attr & pc::dos::ATTR_DIRECTORY);
        say(who + "cannot read the procedure file " + file + ": " + (folder ? "is a directory" : dosError(err)));
        return 1;
    }
    Procedure procedure;
    std::string error;
    if (!parseProcedure(text, table, procedure, error)) {
        say(who + file + ", " + error);
        return 1;
    }
    // Only a procedure that will run starts what it runs on (the database
    // manager, which makes a missing database): a refused one leaves nothing.
    if (start) start();
    if (!runProcedure(procedure, say, error)) {
        say(who + file + ", " + error);
        return 1;
    }
    return 0;
}

}  // namespace

// What the program prints reaches stdout through the PC stand-in, which says
// on stderr what could not be written and then ends with 1 where the program
// ended with 0.
int programMain(int argc, char** argv, const RoutineTable& table, void (*start)(), bool databaseOptions) {
    std::vector<char*> args(argv, argv + argc);
    bool listRoutines = takeRoutinesWord(args);
    const std::string program = table.program;
    return pc::run(int(args.size()), args.data(), program, USAGE,
                   [&](const std::vector<std::string>& words) -> int {
                       std::string wrong;
                       if (listRoutines && !words.empty()) wrong = "--routines takes no other words";
                       else if (!listRoutines && words.empty()) wrong = "no procedure file given";
                       else if (words.size() > 1) wrong = "one procedure file, and no other words, is wanted";
                       if (!wrong.empty()) {
                           say(program + ": " + wrong);
                           say("Usage: " + program + " [machine options] [--] PROCFILE | --routines");
                           return 2;
                       }
                       if (!listRoutines) return runProcedureFile(words[0], table, start);
                       for (const std::string& name : routineNames(table)) say(name);
                       return 0;
                   },
                   databaseOptions);
}

}  // namespace xrt
