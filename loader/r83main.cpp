// The loader's main flow: brings up the units, takes the system directory and
// the printer name from the command line, starts the base services, the printer
// and the connection to the database manager, runs the selection dialog and,
// when the user starts the load with F9, the prelude, the group load and the
// post-load.
#include "loader/r83main.h"

#include <string>

#include "base/CountedString.h"
#include "base/FMX000.h"
#include "base/LPX000.h"
#include "base/cox000.h"
#include "designdb/dml.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "loader/div000.h"
#include "loader/r83dlg.h"
#include "loader/r83drv.h"
#include "loader/r83post.h"
#include "loader/r83prel.h"
#include "pc/dos/dos.h"

using base::CountedString;

namespace {

constexpr int TAIL_MAX = 80;

// Whether the dialog has written the load parameter file and whether the load
// has run to its end: the file is kept only for a load that has.
bool paramFileWritten = false;
bool loadFinished = false;

// However the program ends after the dialog wrote "DIFPRM.XMT" (a fatal
// database error, a broken interchange file, an abandoned load), the file goes
// unless the load ran to its end.
void deleteParamFileUnlessLoaded(int, bool) {
    if (paramFileWritten && !loadFinished) DL_DELETEPARAMS();
}

// The command tail without its first character (the blank after the program
// name), at most 80 characters; when it is empty, a line typed on the console.
CountedString<TAIL_MAX> commandTail(std::string_view dosTail) {
    if (!dosTail.empty()) dosTail.remove_prefix(1);
    if (dosTail.size() > TAIL_MAX) dosTail = dosTail.substr(0, TAIL_MAX);
    if (!dosTail.empty()) return CountedString<TAIL_MAX>(dosTail);
    pc::dos::consoleWrite("PROGRAM_TAIL: ");
    std::string typed = pc::dos::bufferedInput(TAIL_MAX);
    pc::dos::consoleWrite("\r\n");
    return CountedString<TAIL_MAX>(typed);
}

void runLoad() {
    if (!DL_PRELUDE()) {
        DL_DELETEPARAMS();
        return;
    }
    DL_LOADGROUPS();
    DL_POSTLOAD();
    loadFinished = true;
}

}  // namespace

void DL_MAIN(std::string_view dosTail) {
    DV_INIT();
    DL_INITGLOBALS();
    DL_INITNAMES();

    CountedString<TAIL_MAX> tail = commandTail(dosTail);
    CountedString<TAIL_MAX> systemDirectory, printerName;
    base::CO_GETWORD(tail.view(), 1, systemDirectory);
    base::CO_GETWORD(tail.view(), 2, printerName);

    base::FM_STARTUP(systemDirectory.view());
    base::LP_SETUP(printerName.view());
    base::DBCHECK(DBINIT(0), DB_OK);

    if (DL_INTERACT() != DL_KEY_F9) return;
    paramFileWritten = true;
    pc::dos::addExitRoutine(deleteParamFileUnlessLoaded);
    runLoad();
}
