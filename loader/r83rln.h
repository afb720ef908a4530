// The data analysis loader: loads one "RLN" group of a design interchange file,
// relations of four types (RAW, SUP, CUR, OPT) with their field elements, their
// derivation links, an entity link and a description. A relation the database
// holds from before the group is never overwritten: the file's relation is
// created beside it under a new name. At the group's end the derivation walk
// links the relations' synonyms and the sweep deletes the relations of the
// group that no RAW relation reaches.
//
// This header also holds the group state that the field elements
// (r83rlnfe), the links (r83rlnlk) and the walk and sweep (r83rlnwk) work on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/CharSet.h"
#include "base/CountedString.h"
#include "base/cox000.h"
#include "loader/LOADSCAN.h"
#include "loader/r83names.h"
#include "loader/r83rfe01.h"

// The record of a relation (record type RLN), byte for byte.
struct RLN_RECORD {
    RelationName name;                    // RLNAME
    base::REFERENCE_NUMBER reference;     // RLREF, right-aligned
    base::CountedString<5> state;         // RLSTATE
    int16_t normalLevel;                  // RLNORMLV, -1 while not given
    int16_t keyCount;                     // RLKEYCNT: stored elements with key flag K
    int16_t fieldCount;                   // RLFLDCNT: stored elements
    char type;                            // RLNSET: R, S, C or O
    char filler;                          // always a blank
    base::REFERENCE_NUMBER nextElement;   // RLRFREF: the number the next element takes
    uint16_t compositeMask;               // RLRFCOMP: bit d-1 for composite digit d
    char amendDate[10];                   // RLAMEND, display form
};
static_assert(sizeof(RLN_RECORD) == 70, "RLN record layout");
static_assert(offsetof(RLN_RECORD, reference) == 32 && offsetof(RLN_RECORD, normalLevel) == 44 &&
                  offsetof(RLN_RECORD, type) == 50 && offsetof(RLN_RECORD, nextElement) == 52 &&
                  offsetof(RLN_RECORD, compositeMask) == 58 && offsetof(RLN_RECORD, amendDate) == 60,
              "RLN field offsets");

// The sort key of RLNTYPE (relations by type and name).
struct RLN_KEY {
    char type;
    char filler;
    RelationName name;
};
static_assert(sizeof(RLN_KEY) == 34, "RLNTYPE key layout");

// A derivation link of the relation in hand.
enum : uint8_t { LINK_RLNFROM = 0, LINK_RLNTO = 1 };
struct RLN_LINK {
    uint8_t set;        // LINK_RLNFROM or LINK_RLNTO
    char type;          // the type letter of the relation it names
    RelationName name;  // the name of that relation
};

constexpr int RLN_MAXLINKS = 20;

// The state of one group, shared by the loader's units.
struct RLN_GROUP {
    int32_t nextReference = 1;   // the number the next new relation takes
    RLN_RECORD record{};         // the relation buffer
    RLN_KEY key{};               // the key buffer
    uint16_t relationSlot = 1;   // the currency save slot of the relation in hand
    int16_t nextElement = 1;     // the number of the relation's next field element
    bool metAgain = false;       // the relation in hand was loaded before in this group
    RLN_LINK links[RLN_MAXLINKS];
    int16_t linkCount = 0;
    bool hasEntity = false;      // the entity link: diagram and entity names
    RelationName ldsName, entityName;
    TEXT_LINES description;
    RFE_ENTRY entry;             // the work field entry
};

// Statuses accepted where a link may exist already, and where a changed key
// may be taken.
inline constexpr base::StatusSet DB_OKLINKED{0, 11};
inline constexpr base::StatusSet DB_OKDUPLICATE{0, 19};

// Node states: how a relation came into the group.
enum : uint8_t {
    NODE_OVERWRITTEN = 0,   // a placeholder its own object has since overwritten
    NODE_PLACEHOLDER = 1,   // made because a link named it before its own object
    NODE_LOADED = 2,        // created from its own object
};

// Loads or skips one RLN group. Starts with DL_TOKEN on the keyword of the
// group's second line and returns with the "$GROUPEND" line current. Only the
// kind's selection counts; its load mode is not consulted.
void DL_LOADRLN(const base::CountedString<80>& groupName);

// The type letter of a type word ("RAW" R, "SUP" S, "CUR" C, "OPT" O), or 0.
char DL_RLNTYPELETTER(std::string_view word);
// The type word of a letter ("" for another letter).
std::string_view DL_RLNTYPEWORD(char letter);

// The next reference number of the group into `reference` (right-aligned in
// five characters), which then goes up by one; its value is returned. Past
// 99999 the load ends with "Reference number overflow".
int32_t DL_RLNDRAWREF(RLN_GROUP& g, base::REFERENCE_NUMBER& reference);
// A number of 0 to 99999 right-aligned with leading blanks in five characters.
void DL_RLNFORMATREF(int32_t value, base::REFERENCE_NUMBER& reference);
// The value of a reference number: leading blanks, then 1 to 5 digits.
bool DL_RLNREFVALUE(const base::REFERENCE_NUMBER& reference, int32_t& value);

// Gives the relation in the buffer a free name: the wanted name in the key
// buffer, "_" and n (the name cut so that all fits in 30 characters), and the
// reference number n; every trial uses up a number. The key buffer and the
// buffer's RLNAME hold the name found.
void DL_RLNNEWNAME(RLN_GROUP& g);

// The error codes of DL_RLNCREATE's call sites: the find of the wanted name,
// the store (as it is, or under a new name) and the save in the relation slot
// (0: not saved).
struct RLN_CREATECODES {
    int16_t find, store, storeRenamed, save, saveRenamed;
};
// Stores the relation in the buffer (its RLNAME the wanted name) as a relation
// of the group with the next reference number, or, when the database holds one
// of its type and name, under a new name (DL_RLNNEWNAME); inserts its node
// under `parent` (DL_TREELAST of the search that did not find it) with the
// state and the new name as second name, and reports "Created" or "Renamed,
// created". The key variables DL_KEYTYPE and DL_KEYNAME hold the node's key.
void DL_RLNCREATE(RLN_GROUP& g, TREE_NODE* parent, uint8_t state, const RLN_CREATECODES& codes);

// The key buffer for the relation of a node: its look-up type and the name it
// is stored under (the second name when it has one).
void DL_RLNNODEKEY(const TREE_NODE& node, RLN_KEY& key);

// A relation record read back from the database: every counted field within
// its bounds, or the load ends as on a damaged database (error code `code`).
void DL_RLNCHECKRECORD(const RLN_RECORD& record, int16_t code);

// One component (1 to 3) of an "$OWNER" or "$DETAIL" path, cut to `max`:
// set ":" type "." name, or first "." second.
void DL_RLNPATHPART(int part, int max, base::CountedRef result, std::string_view path);
