// The load report: the printed "Design Interchange Load Report", which lists
// the exceptions of a load under their section (kind and group) and objects.
// The loaders tell the report which section and objects they are in; it only
// remembers that context and prints it, with the exception text, when an
// exception is reported. The printed report begins at the first exception or
// version message (a clean load prints nothing) and repeats its heading after
// every page break it starts. It prints through the report printer (LPX000).
//
// Context values longer than the report remembers (group name 31, object
// type 8, object name 41, link set 8 and names 31) are cut.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/TextArg.h"

// LOAD_OUTCOME: what a loader hands to DL_REPSTATUS when it has finished an
// object or group. The report prints none of these names.
enum : int {
    OUTCOME_NOTRECOGNISED = 0,     // "Not recognised"
    OUTCOME_NOTINLOAD = 1,         // "Not in load"
    OUTCOME_LEFTUNCHANGED = 2,     // "Left unchanged"
    OUTCOME_CREATED = 3,           // "Created"
    OUTCOME_OVERWRITTEN = 4,       // "Overwritten"
    OUTCOME_NOTINDATABASE = 5,     // "Not in database"
    OUTCOME_TRANSFERED = 6,        // "Transfered"
    OUTCOME_LINKED = 7,            // "Linked"
    OUTCOME_MODENOTSUPPORTED = 8,  // "Mode not supported"
    OUTCOME_DELETED = 9,           // "Deleted"
    OUTCOME_RENAMED = 10,          // "Renamed, created"
};

// ---- Context (prints nothing).

// Start of a load: the report counts as not begun and no section is remembered.
void DL_REPRESET();
// Remembers the section (kind index, group name) and shows the kind's progress
// message (420 kind 0, 421 kind 1, 422 kind 2, 424 kind 3, 423 kind 11; any
// other kind clears row 22).
void DL_REPSECTION(int kind, base::TextArg groupName);
// Remembers the object of a level (1 or 2); the last level becomes this level.
void DL_REPOBJECT(int level, base::TextArg type, base::TextArg name);
// Remembers the link that DL_REPNOLINK prints.
void DL_REPLINK(base::TextArg set, base::TextArg first, base::TextArg second);
// Ends the handling of one object or group with its outcome; prints nothing.
void DL_REPSTATUS(int outcome);
// End of the load: ends the printed report when it has begun.
void DL_REPEND();

// ---- Exceptions (each prints a block: section line, object lines, text).
void DL_REPNOLINK();                             // "** Link object not in database **" (with the link line)
void DL_REPTOOMANYLINKS(base::TextArg set);   // "** Too many links via set <set> **"
void DL_REPAMBIGUOUS();                          // "** Ambiguous correspondence - item skipped **"
// "* Owner <type> via <set>, <name>, not in database *" and "** Object ignored **".
void DL_REPNOOWNER(base::TextArg set, base::TextArg ownerType, base::TextArg ownerName);
void DL_REPEXTENSION(base::TextArg tag);      // "** Extension ignored - <tag> **"
void DL_REPTOOMANYSYN();                         // "** Data item has too many synonyms - item ignored **"
// Key and composite rules (code 1..4), with the entity and data item taken from
// the database currency: ENNAME of the current member of ENTITIES, and DSNAME of
// the owner in EDISYN of the current member of EDIORDER.
void DL_REPKEYCOMP(int code);

// ---- Version messages of the prelude (column 12, exception attributes).
void DL_REPPDSIGNORED();
void DL_REPVERSIONFORMAT();
void DL_REPVERSIONHIGH();
void DL_REPOLDDATABASE();

// ---- Layout helpers.
// Print column of a context level: 4 x level - 3.
int DL_REPCOLUMN(int level);
// Begins the printed report (once per load).
void DL_REPBEGIN();
// Whether the printed report has begun in this load.
bool DL_REPBEGUN();
// The outcome last handed to DL_REPSTATUS (-1 before any), for tests.
int DL_REPLASTOUTCOME();
