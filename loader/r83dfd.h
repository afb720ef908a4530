// The data flow diagram loader: loads one "DFDSET" group of a design interchange
// file, one data flow diagram set with its processes, data stores, external
// sources, flows and flow instances.
#pragma once
#include "base/CountedString.h"

// Loads the group whose "$GROUP" line the load driver has just read; the group
// name names the set. Starts with DL_TOKEN on the keyword of the group's second
// line and returns with the "$GROUPEND" line current.
void DL_LOADDFDSET(const base::CountedString<80>& groupName);
