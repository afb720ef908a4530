// The load driver: reads each "$GROUP" line of the interchange file, looks its
// kind code up in the object-kind table and hands the group to the loader of
// that kind; a group of no known kind is passed over.
#include "loader/r83drv.h"

#include <cstdint>

#include "base/CountedString.h"
#include "loader/R83GLOBL.h"
#include "loader/LOADREP.h"
#include "loader/LOADSCAN.h"
#include "loader/r83dfd.h"
#include "loader/r83dtinv.h"
#include "loader/r83lds.h"
#include "loader/r83pds.h"
#include "loader/r83rln.h"

using base::CountedString;

namespace {

constexpr uint8_t NO_KIND = KIND_NONE;

// The index of the kind whose code equals the word exactly; 12 when none does.
uint8_t kindIndex(const CountedString<80>& word) {
    for (uint8_t k = 0; k < NO_KIND; ++k)
        if (KIND_TABLE[k].code.view() == word.view()) return k;
    return NO_KIND;
}

// Reads the "$GROUP" line: the kind word and the group name (component 1 of the
// rest of the line, without a qualifier).
void DL_READGROUPLINE(uint8_t& kind, CountedString<80>& groupName) {
    DL_NEXTWORD(DL_TOKEN.ref());
    DL_EXPECT("$GROUP");
    CountedString<80> word;
    DL_NEXTWORD(word.ref());
    kind = kindIndex(word);
    CountedString<255> rest;
    DL_RESTOFLINE(rest.ref());
    CountedString<80> qualifier;
    DL_QUALNAME(rest.view(), 1, qualifier.ref(), groupName.ref());
    DL_REPSECTION(kind, groupName.view());
}

void DL_LOADGROUP() {
    uint8_t kind;
    CountedString<80> groupName;
    DL_READGROUPLINE(kind, groupName);
    switch (kind) {
    case 0:
        DL_LOADDTINV(groupName);
        break;
    case 1:
        DL_LOADLDSDIAG(groupName);
        break;
    case 2:
        DL_LOADDFDSET(groupName);
        break;
    case 3:
        DL_LOADSCHEMA(groupName);
        break;
    case 11:
        DL_LOADRLN(groupName);
        break;
    default:
        DL_SKIPGROUP(OUTCOME_NOTRECOGNISED);
        break;
    }
}

}  // namespace

void DL_LOADGROUPS() {
    while (DL_NEXTLINE()) DL_LOADGROUP();
}
