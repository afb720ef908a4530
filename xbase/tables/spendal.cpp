// The routine table of SPENDAL (load and validation of picture files): window,
// printer and file look-up routines, and the cursor routines that hide the
// cursor with its shape kept; its module also carries COLORVID and PRNINIT,
// which its symbol table does not name.
#include "xbase/routines.h"
#include "xbase/tables.h"

namespace {
constexpr xrt::Routine NAMED[] = {
    xrt::extensionRoutine("CLEARIT", CLEARIT),
    xrt::callRoutine("SCROLL", SCROLL),
    xrt::extensionRoutine("CURSOFF", keepform::CURSOFF),
    xrt::extensionRoutine("CURSON", keepform::CURSON),
    xrt::extensionRoutine("ISPRINTER", ISPRINTER),
    xrt::extensionRoutine("LUGTFRST", LUGTFRST),
    xrt::extensionRoutine("LUGTNEXT", LUGTNEXT),
    xrt::extensionRoutine("LUGFATTR", LUGFATTR),
};
constexpr xrt::Routine UNNAMED[] = {
    xrt::extensionRoutine("COLORVID", COLORVID),
    xrt::extensionRoutine("PRNINIT", PRNINIT),
};
}  // namespace

const xrt::RoutineTable SPENDAL_TABLE{"spendal", NAMED, UNNAMED};
