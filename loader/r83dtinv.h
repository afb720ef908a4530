// The data item loader: loads one "DTINV" group of a design interchange file,
// a run of "$DITEM" objects, each one data item known by its synonyms.
#pragma once
#include "base/CountedString.h"

// Loads the group whose "$GROUP" line the load driver has just read. Starts with
// DL_TOKEN on the keyword of the group's second line and returns with the
// "$GROUPEND" line current. The group name is not used.
void DL_LOADDTINV(const base::CountedString<80>& groupName);
