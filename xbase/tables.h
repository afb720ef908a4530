// The routine tables of the five interactive programs: for each, the routines
// its symbol table names (found by name from its procedures) and those its
// module of extension routines carries without a name there.
#pragma once
#include "xrt/table.h"

extern const xrt::RoutineTable VORNAP_TABLE;
extern const xrt::RoutineTable KELTRUM_TABLE;
extern const xrt::RoutineTable MIRVOST_TABLE;
extern const xrt::RoutineTable SPENDAL_TABLE;
extern const xrt::RoutineTable BROQUIN_TABLE;
