// The design interchange loader R83: makes the database manager resident on the
// PC stand-in and runs the loader's main flow with the command tail.
#include <string>
#include <vector>

#include "dbms/resident.h"
#include "loader/r83main.h"
#include "pc/machine.h"

namespace {

const char* const USAGE =
    "SYSDIR PRINTER\n"
    "\n"
    "  SYSDIR   the system directory: PARAMS.DAT and the message file MSFILE.QX\n"
    "  PRINTER  the printer pointer file NAME.PTR (its control codes and report\n"
    "           heading), named as a path without \".PTR\", e.g. SYSDIR\\MATRIX;\n"
    "           a name without such a file, e.g. PRN, uses the built-in codes\n"
    "  The load report is printed on LPT1 (--lpt1); the database is --db.\n"
    "  Exit status 0, or 1 after an error stop (the run is rolled back).";

}  // namespace

int main(int argc, char** argv) {
    return pc::run(argc, argv, "r83", USAGE,
                   [](const std::vector<std::string>& words) {
                       dbms::goResident();
                       // The DOS command tail: each word after a blank.
                       std::string tail;
                       for (const std::string& w : words) tail += " " + w;
                       DL_MAIN(tail);
                       return 0;
                   });
}
