// The prelude of a load: empties the log, resets the report, opens the
// interchange file and checks its version line against the physical design data.
#pragma once
#include <cstdint>

#include "base/CountedString.h"

// True when the interchange file is open and its first line has been read.
bool DL_PRELUDE();

// The version of a version line "Vx.y": 10 x major + minor, or -1.
int16_t DL_PARSEVERSION(const base::CountedString<255>& line);

// Deselects the physical schema kind, with its report lines, when the version
// line or the design database does not suit physical schema data.
void DL_PDSCHECK(const base::CountedString<255>& line);

// Empties the log of loaded objects (the set $SYSSET).
void DL_LOGSTART();
