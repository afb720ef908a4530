// The data item loader: loads one "DTINV" group of a design interchange file,
// a run of "$DITEM" objects, each one data item known by its synonyms.
#pragma once
#include <cstdint>

#include "base/CountedString.h"

// The record of a data item (record type DITEM), byte for byte; the logical
// data structure loader stores placeholder items of the same layout.
struct DITEM_RECORD {
    char amendDate[10];             // display date, no length byte
    base::CountedString<5> diref;   // reference number
    int16_t length;
    base::CountedString<33> format;
    base::CountedString<17> picture;
    base::CountedString<17> minValue;
    base::CountedString<17> maxValue;
    char justification, fill1;
    char rounding, fill2;
    char packing, fill3;
    char sign, fill4;
};
static_assert(sizeof(DITEM_RECORD) == 114, "DITEM record layout");

// The values of a data item's record before an object's fields are read:
// amendment date "01/01/1980", texts empty, length 0, the four characters blank.
void DL_DITEMINIT(DITEM_RECORD& record);

// Loads the group whose "$GROUP" line the load driver has just read. Starts with
// DL_TOKEN on the keyword of the group's second line and returns with the
// "$GROUPEND" line current. The group name is not used.
void DL_LOADDTINV(const base::CountedString<80>& groupName);

// Stores a synonym of the name under the current member of DIREFS (the data
// item it names) and reports it at level 2 as "DSYNONYM", created.
void DL_DIADDSYN(base::CountedString<31>& name);
