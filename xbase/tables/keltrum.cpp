// The routine table of KELTRUM (deletion of a transaction design): window,
// cursor shape and printer routines; its module also carries COLORVID and
// PRNINIT, which its symbol table does not name.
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
};
constexpr xrt::Routine UNNAMED[] = {
    xrt::extensionRoutine("COLORVID", COLORVID),
    xrt::extensionRoutine("PRNINIT", PRNINIT),
};
}  // namespace

const xrt::RoutineTable KELTRUM_TABLE{"keltrum", NAMED, UNNAMED};
