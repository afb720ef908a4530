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

// What a report that could not all be printed by the end is said after: what
// became of the load. The hook is set before the manager's own, so it runs
// after the manager has ended the run.
void describeReportLoss(int, bool) {
    const char* kept = "no design database was open";
    switch (dbms::runEnd()) {
    case dbms::RunEnd::Committed: kept = "the load was committed"; break;
    case dbms::RunEnd::NothingStored: kept = "the load stored nothing"; break;
    case dbms::RunEnd::NotCommitted: kept = "the load was not committed"; break;
    case dbms::RunEnd::NoManager: break;
    }
    pc::describePortLoss(kept, "the report");
}

}  // namespace

int main(int argc, char** argv) {
    return pc::run(argc, argv, "r83", USAGE,
                   [](const std::vector<std::string>& words) {
                       pc::atExit(describeReportLoss);
                       dbms::goResident();
                       // The DOS command tail: each word after a blank.
                       std::string tail;
                       for (const std::string& w : words) tail += " " + w;
                       DL_MAIN(tail);
                       return 0;
                   },
                   true);
}
