// printdemo: the status check and the report printer of the base services as
// the loader uses them, for the end-to-end tests.
//   printdemo dbcheck SYSDIR
//       starts up and checks DBINIT's status as the loader does (a missing
//       manager ends on the fatal-error screen)
//   printdemo report WORKDIR SYSDIR PRINTER LINES
//       in WORKDIR, prints LINES report lines under the load report's heading
//       on PRINTER (its pointer file PRINTER.PTR, or the built-in codes)
#include <string>
#include <vector>

#include "base/FMX000.h"
#include "base/LPX000.h"
#include "base/cox000.h"
#include "designdb/dml.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

using namespace base;

namespace {

const PRINT_ATTRS NORMAL{5}, EMPHASIS{3, 5}, EXCEPTION{2, 5};
const STATUS_SET DB_OK{0};

void heading() {
    const PRINT_CODES& c = LP_CODES();
    int16_t width = c.pageWidth;
    LP_SETATTRS(NORMAL);
    LP_PUTREPEAT('-', width);
    LP_NEWLINE();
    LP_SETATTRS(EMPHASIS);
    LP_PUTFIELD(c.heading, int16_t(width - 10), 2);
    LP_NEWLINES(2);
    LP_SETATTRS(NORMAL);
    LP_PUTFIELD("Design Interchange Load Report", int16_t(width - 16), 2);
    LP_PUTTEXT("Date");
    LP_PRINTAT(int16_t(width - 9), std::string_view(c.date, 10), EMPHASIS);
    LP_NEWLINE();
    LP_SETATTRS(NORMAL);
    LP_PUTREPEAT('-', width);
    LP_NEWLINES(3);
}

int report(const std::string& workDir, const std::string& sysDir, const std::string& printer, int lines) {
    if (pc::dos::chdir(workDir) != pc::dos::OK) return 2;
    FM_STARTUP(sysDir);
    LP_SETUP(printer);
    LP_BEGINREPORT();
    heading();
    for (int i = 1; i <= lines; ++i) {
        if (LP_NEEDLINES(1)) heading();
        LP_PRINTAT(1, "Line " + std::to_string(i), NORMAL);
        LP_PRINTAT(12, "** exception **", EXCEPTION);
        LP_NEWLINE();
    }
    LP_ENDREPORT();
    return 0;
}

int usage() {
    pc::dos::consoleWrite("usage: printdemo dbcheck SYSDIR | printdemo report WORKDIR SYSDIR PRINTER LINES\r\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    return pc::run(argc, argv, "printdemo", "dbcheck SYSDIR | report WORKDIR SYSDIR PRINTER LINES",
                   [](const std::vector<std::string>& words) {
                       if (words.size() == 2 && words[0] == "dbcheck") {
                           FM_STARTUP(words[1]);
                           DBCHECK(DBINIT(0), DB_OK);
                           return 0;
                       }
                       if (words.size() == 5 && words[0] == "report") {
                           return report(words[1], words[2], words[3], std::stoi(words[4]));
                       }
                       return usage();
                   });
}
