// The logical data structure loader: loads one "LDSDIAG" group of a design
// interchange file, one diagram with its entities, the relationships between
// them and each entity's ordered uses of data items, then puts every entity's
// item order right by the key and composite rules.
#pragma once
#include <cstdint>

#include "base/CountedString.h"

// Loads the group whose "$GROUP" line the load driver has just read; the group
// name is the diagram's name. Starts with DL_TOKEN on the keyword of the
// group's second line and returns with the "$GROUPEND" line current.
void DL_LOADLDSDIAG(const base::CountedString<80>& groupName);

// The key and composite rules over every entity of the current occurrence of
// ENTITIES (the group's diagram): a key flag after a non-key item, a composite
// that mixes key and non-key items, a composite of one item and a composite
// number met again further down are suppressed, written back and reported;
// each entity's ENEDCOMP records the composites kept.
void DL_ITEMORDERRULES();

// The bit of a composite character in ENEDCOMP: 1 for any character below
// '2', else 2 to the power (c - '1'); 0 for a character whose bit would not fit
// in 16 bits (from 'A' on), which is then never kept.
uint16_t DL_COMPOSITEBIT(char c);

// The exclusion byte of a relationship from its two exclusion characters: a
// character counts 0 for 'N', 1 for 'Y', otherwise its code minus 46 (the
// digits give 2 to 11); the byte is 16 x value(m) + value(d), modulo 256.
uint8_t DL_EXCLUSIONCODE(char m, char d);
