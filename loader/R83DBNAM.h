// The design-database names the loaders issue their commands under: 20 field
// names and 25 set names, each a counted string holding its own name. They are
// empty until DL_INITNAMES has run at start-up. Pass one to a database command
// as DML_NAME(name.view()). The log set "$SYSSET" is held as SYSSET.
#pragma once
#include "base/CountedString.h"

using DbName = base::CountedString<8>;

// Fields.
extern DbName DSNAME, DIREF, DESCTEXT, EDCOMP, EDKEY, EDREF, EDROLE, ENREF, ENNAME, REREF,
    RENAME, RLNAME, RLREF, RLSTATE, RLNORMLV, RLKEYCNT, RLFLDCNT, RLNSET, RLRFREF, RLRFCOMP;
// Sets.
extern DbName DESCRIPS, DIREFS, DSLINKS, DSNAMES, EDINUM, EDIORDER, EDISYN, ENTITIES, ENTDERIV,
    ENTREFS, LDSDIAGS, RAWSYN, RELFROM, RELNAMES, RELREFS, RELTO, RFCOMS, RFEORDER,
    RLNBACK, RLNFROM, RLNREFS, RLNSYN, RLNTO, RLNTYPE, SYSSET;

// The 45 names in the order above (fields first), for walking them all.
constexpr int DB_NAME_COUNT = 45;
extern DbName* const DB_NAMES[DB_NAME_COUNT];

// Writes the 45 names. A second call does nothing.
void DL_INITNAMES();
