// r83rfe01, the relation field entry list: one cursor over the ordered field
// entries of one relation, kept in the design database as a chain of RFE page
// records (up to 30 entries each) in the set RFEORDER that the relation owns.
// The current page is held in memory, so stepping within it costs no database
// command; a full page borrows room from a neighbour or is split, and a page
// left with 15 or fewer entries is merged into its neighbours when they can
// take its entries.
//
// Calling order: DL_RFEOPEN after the relation has been made the current
// member of RLNREFS; then the other operations, as long as the caller changes
// neither the currency of RFEORDER nor that of RLNREFS in between. Opening
// another relation's list abandons the previous one. Every database status is
// checked at once (error codes 9000 to 9071); a page read back with a count or
// a length byte out of its bounds ends the load as a damaged database.
#pragma once
#include <cstdint>

#include "base/CountedString.h"

// One field entry as handed to and from the list.
struct RFE_ENTRY {
    base::CountedString<5> reference;
    base::CountedString<31> name;
    int16_t number = 0;
    char keyFlag = ' ';
    char compositeFlag = ' ';
    char optionalFlag = ' ';
    char fourthFlag = ' ';
};

// One flag slot of a page: the character and a reserved (zero) byte.
struct RFE_FLAG {
    char c;
    char reserved;
};

// The stored form of one RFE record (1442 bytes): entry i (1..30) is slot i of
// each array; entries 1..count are in use, in list order.
struct RFE_PAGE {
    int16_t count;                       // RFITEMS: 1 to 30 in a stored page
    base::CountedString<5> references[30];
    base::CountedString<31> names[30];
    int16_t numbers[30];
    RFE_FLAG keyFlags[30];
    RFE_FLAG compositeFlags[30];
    RFE_FLAG optionalFlags[30];
    RFE_FLAG fourthFlags[30];
};
static_assert(sizeof(RFE_PAGE) == 1442, "RFE page layout");

constexpr int16_t RFE_PAGESIZE = 30;

// Result codes besides 0 (done).
enum : int16_t {
    RFE_NOCURRENT = 22,   // no current relation (open), or no current entry
    RFE_MARKUNSET = 24,   // bookmark not set, or its entry is gone
    RFE_BADMARK = 25,     // bookmark number outside 1 to 10
    RFE_NOTFOUND = 255,   // empty list, an end passed, no entry found
};

// Modes of DL_RFEMOVE and DL_RFEINSERT.
enum : uint8_t { RFE_FIRST = 0, RFE_LAST = 1, RFE_NEXT = 2, RFE_PRIOR = 3 };
enum : uint8_t { RFE_BEFOREFIRST = 0, RFE_AFTERLAST = 1, RFE_AFTERCURRENT = 2 };

// Opens the list of the current member of RLNREFS: 0 when it has entries, 255
// when it has none, 22 when RLNREFS has no current member (the list state is
// then left as it was). All ten bookmarks read "*****" afterwards.
int16_t DL_RFEOPEN();
// Moves to the first, last, next or prior entry and copies it out; 22 for next
// or prior without a current entry, 255 on an empty list or past an end. Modes
// above 3 move to the first entry.
int16_t DL_RFEMOVE(uint8_t mode, RFE_ENTRY& entry);
// Makes the entry with this reference current: 0, or 255 when there is none.
int16_t DL_RFEFINDREF(const base::CountedString<5>& reference);
// Steps forwards (direction 2) or backwards (any other) from the current entry
// (from the first or the last without one) to the next entry of this name; a
// role written behind the name as "{..." or "_{..." does not count.
int16_t DL_RFEFINDNAME(const base::CountedString<31>& name, uint8_t direction);
int16_t DL_RFEGET(RFE_ENTRY& entry);
// Replaces the current entry and writes its page back.
int16_t DL_RFEPUT(const RFE_ENTRY& entry);
// Inserts before the first (0), after the last (1) or after the current entry
// (2); the new entry is current afterwards. The first entry of an empty list
// starts it whatever the mode; 22 for mode 2 without a current entry. Modes
// above 2 insert after the last entry.
int16_t DL_RFEINSERT(uint8_t mode, const RFE_ENTRY& entry);
// Deletes the current entry; there is no current entry afterwards.
int16_t DL_RFEDELETE();
// Bookmark n (1..10) := the current entry's reference, or empty without one.
int16_t DL_RFESETMARK(int16_t n);
// Makes the bookmarked entry current: 0; 24 when the bookmark is not set or its
// entry is gone; 255 for a bookmark set without a current entry; 25.
int16_t DL_RFEGOTOMARK(int16_t n);
