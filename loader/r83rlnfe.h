// The relation field elements of the data analysis loader: the "$RFE" objects
// that follow a relation's "$RLN" object, each a synonym of a data item that
// is a field of the relation, with a role, flags and a comment. They are kept
// in the relation's field entry list in file order, their comments as RFCOM
// records, and their counts written back into the relation record.
#pragma once
#include <cstdint>

#include "loader/r83rln.h"

// Reads the relation's elements. Called after DL_RLNSTORE with DL_TOKEN on the
// keyword of the line after the relation's "$$"; returns with DL_TOKEN "$RLN"
// or "$GROUPEND". A relation whose list had entries before keeps them: the
// object's elements are read and dropped.
void DL_RLNELEMENTS(RLN_GROUP& g);

// mask := mask or 2^(digit-1); a digit of 1 or below sets bit 0.
void DL_RLNCOMPBIT(int16_t digit, uint16_t& mask);
