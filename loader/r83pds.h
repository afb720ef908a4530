// The physical schema loader: loads one "SCHEMA" group of a design interchange
// file, a physical database schema with its areas, record types, sets and
// indexes, groups and key usages.
#pragma once
#include "base/CountedString.h"

// Loads the group whose "$GROUP" line the load driver has just read; the group
// name is the schema's name. Starts with DL_TOKEN on the keyword of the group's
// second line and returns with the "$GROUPEND" line current.
void DL_LOADSCHEMA(const base::CountedString<80>& groupName);
