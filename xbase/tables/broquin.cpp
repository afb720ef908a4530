// The routine table of BROQUIN (choice of the subject data model): window and
// cursor shape routines and the database bridge; its module also carries
// COLORVID, ISPRINTER, PRNINIT and the bridge entries DMSLASTM, DMSSOM, DMSSMM
// and DMSGFO, which its symbol table does not name.
#include "xbase/routines.h"
#include "xbase/tables.h"

namespace {
constexpr xrt::Routine NAMED[] = {
    xrt::extensionRoutine("CLEARIT", CLEARIT),
    xrt::extensionRoutine("CURSONC", CURSONC),
    xrt::extensionRoutine("CURSONM", CURSONM),
    xrt::extensionRoutine("CURSOFF", shapeform::CURSOFF),
    xrt::callRoutine("DMSDBINIT", DMSDBINIT),
    xrt::callRoutine("DMSFFM", DMSFFM),
    xrt::callRoutine("DMSFNM", DMSFNM),
    xrt::callRoutine("DMSFPM", DMSFPM),
    xrt::callRoutine("DMSSMO", DMSSMO),
    xrt::callRoutine("DMSFMSK", DMSFMSK),
    xrt::callRoutine("DMSGETM", DMSGETM),
    xrt::callRoutine("DMSGFM", DMSGFM),
};
constexpr xrt::Routine UNNAMED[] = {
    xrt::extensionRoutine("COLORVID", COLORVID),
    xrt::extensionRoutine("ISPRINTER", ISPRINTER),
    xrt::extensionRoutine("PRNINIT", PRNINIT),
    xrt::callRoutine("DMSLASTM", DMSLASTM),
    xrt::callRoutine("DMSSOM", DMSSOM),
    xrt::callRoutine("DMSSMM", DMSSMM),
    xrt::callRoutine("DMSGFO", DMSGFO),
};
}  // namespace

const xrt::RoutineTable BROQUIN_TABLE{"broquin", NAMED, UNNAMED};
