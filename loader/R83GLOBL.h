// The loader's globals: the two common accepted-status sets, the drive letter
// of the interchange file, the remembered diagram name and the object-kind
// table with each kind's code, selection letter, mode letter and mode pair.
// Built once at start-up (DL_INITGLOBALS); the selection dialog fills the
// letters, the prelude may deselect kind 3, every loader only reads it.
#pragma once
#include <string_view>

#include "base/CharSet.h"
#include "base/CountedString.h"

// Accepted database statuses: {0} and {0, 255}.
extern base::StatusSet DB_OK;
extern base::StatusSet DB_OKNOTFOUND;

// The drive letter of the interchange file ('C' until the dialog sets it).
extern char DL_DRIVE;

// The diagram this load has marked as the current diagram (emptied by the
// dialog, used by the logical data structure loader).
extern base::CountedString<31> DL_LDSNAME;

// Kind indexes of the kinds that carry groups; 12 stands for a kind word that
// matches no entry.
enum : int {
    KIND_DTINV = 0, KIND_LDSDIAG = 1, KIND_DFDSET = 2, KIND_SCHEMA = 3, KIND_RLN = 11,
    KIND_COUNT = 12, KIND_NONE = 12,
};

// One entry of the object-kind table.
struct KIND_ENTRY {
    base::CountedString<8> code;  // the word on a "$GROUP" line ("DTINV", ...); empty for 4..10
    char select = ' ';            // 'A' load the groups of this kind, 'N' do not
    char mode = ' ';              // 'C' create only, 'M' create and overwrite, 'O' overwrite only
    // The mode pair the loaders decide by: pair[0] for an object not yet in the
    // database ('M' make it, 'D' do not), pair[1] for one already there ('F'
    // overwrite it, 'D' leave it).
    char pair[2] = {' ', ' '};
};

extern KIND_ENTRY KIND_TABLE[KIND_COUNT];

// Builds DB_OK, DB_OKNOTFOUND and the kind codes (letters stay unset until the
// dialog). DL_DRIVE becomes 'C'. A second call does nothing.
void DL_INITGLOBALS();

// The mode pair of a mode letter: 'C' gives M,D; 'M' gives M,F; any other D,F.
void DL_DERIVEPAIR(char mode, char pair[2]);

// Stores a kind's selection and mode letters and derives its mode pair (what
// the dialog does for each kind it stores).
void DL_SETKIND(int kind, char select, char mode);
