// The loader's globals: accepted-status sets, interchange drive, remembered
// diagram name and the object-kind table.
#include "loader/R83GLOBL.h"

base::StatusSet DB_OK;
base::StatusSet DB_OKNOTFOUND;
char DL_DRIVE = 'C';
base::CountedString<31> DL_LDSNAME;
KIND_ENTRY KIND_TABLE[KIND_COUNT];

namespace {
bool globalsBuilt = false;
}

void DL_INITGLOBALS() {
    // A repeat run would put the drive back to 'C' and empty the diagram name, losing values set
    // since start-up.
    if (globalsBuilt) return;
    globalsBuilt = true;
    DB_OK = base::StatusSet{0};
    DB_OKNOTFOUND = base::StatusSet{0, 255};
    DL_DRIVE = 'C';
    DL_LDSNAME.len = 0;
    // Position is the kind index: seven empty codes fill 4 to 10 so that "RLN" lands on 11,
    // KIND_RLN.
    static constexpr std::string_view codes[KIND_COUNT] = {
        "DTINV", "LDSDIAG", "DFDSET", "SCHEMA", "", "", "", "", "", "", "", "RLN"};
    for (int k = 0; k < KIND_COUNT; ++k) KIND_TABLE[k].code = codes[k];
}

void DL_DERIVEPAIR(char mode, char pair[2]) {
    pair[0] = (mode == 'C' || mode == 'M') ? 'M' : 'D';
    // Only 'C' protects an existing object; 'O' fails both tests and gives D,F.
    pair[1] = mode == 'C' ? 'D' : 'F';
}

void DL_SETKIND(int kind, char select, char mode) {
    // KIND_NONE (12) is one past the last entry, so an unmatched kind is ignored here instead of
    // writing outside the table.
    if (kind < 0 || kind >= KIND_COUNT) return;
    KIND_ENTRY& e = KIND_TABLE[kind];
    e.select = select;
    e.mode = mode;
    DL_DERIVEPAIR(mode, e.pair);
}
