// The routine table of VORNAP (application design reports): window, printer
// status, memory block and DOS routines, and the cursor routines that hide
// the cursor with its shape kept.
#include "xbase/routines.h"
#include "xbase/tables.h"

namespace {
constexpr xrt::Routine NAMED[] = {
    xrt::extensionRoutine("CLEARIT", CLEARIT),
    xrt::extensionRoutine("PRNSTATUS", PRNSTATUS),
    xrt::callRoutine("SCROLL", SCROLL),
    xrt::extensionRoutine("ALLOCATE", ALLOCATE),
    xrt::callRoutine("DOSFUNC", DOSFUNC),
    xrt::extensionRoutine("DEALLOC", DEALLOC),
    xrt::extensionRoutine("CURSOFF", keepform::CURSOFF),
    xrt::extensionRoutine("CURSON", keepform::CURSON),
};
}  // namespace

const xrt::RoutineTable VORNAP_TABLE{"vornap", NAMED, {}};
