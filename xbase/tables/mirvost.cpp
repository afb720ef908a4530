// The routine table of MIRVOST (generator of transaction designs): window,
// cursor shape, printer and file look-up routines; its module also carries
// COLORVID, PRNINIT and LUGTNEXT, which its symbol table does not name.
#include "xbase/routines.h"
#include "xbase/tables.h"

namespace {
constexpr xrt::Routine NAMED[] = {
    xrt::extensionRoutine("CLEARIT", CLEARIT),
    xrt::callRoutine("SCROLL", SCROLL),
    xrt::extensionRoutine("CURSONC", CURSONC),
    xrt::extensionRoutine("CURSONM", CURSONM),
    xrt::extensionRoutine("CURSOFF", shapeform::CURSOFF),
    xrt::extensionRoutine("ISPRINTER", ISPRINTER),
    xrt::extensionRoutine("LUGTFRST", LUGTFRST),
    xrt::extensionRoutine("LUGFATTR", LUGFATTR),
};
constexpr xrt::Routine UNNAMED[] = {
    xrt::extensionRoutine("COLORVID", COLORVID),
    xrt::extensionRoutine("PRNINIT", PRNINIT),
    xrt::extensionRoutine("LUGTNEXT", LUGTNEXT),
};
}  // namespace

const xrt::RoutineTable MIRVOST_TABLE{"mirvost", NAMED, UNNAMED};
