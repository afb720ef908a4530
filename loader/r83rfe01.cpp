// r83rfe01, the relation field entry list: open, move, find, get and put,
// insert with borrowing and splitting, delete with redistribution and page
// erasure, and bookmarks, over the RFE pages of one relation.
#include "loader/r83rfe01.h"

#include "base/cox000.h"
#include "designdb/dml.h"
#include "loader/LineText.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"

using base::CountedString;

namespace {

constexpr int MARKS = 10;
// What the manager gives for a damaged file; a page read back out of its
// bounds is treated the same way.
constexpr DBMS_STATUS PAGE_DAMAGED = dbms::ST_STORAGE;

struct ListState {
    RFE_PAGE current{};       // the page holding the current entry
    RFE_PAGE work{};          // a neighbour page while entries move
    int16_t position = 0;     // the current entry's index in `current`
    bool hasCurrent = false;
    bool listEmpty = true;
    CountedString<5> marks[MARKS];
};
ListState list;

// ---- Names (pairs are built at the moment of use).

std::string_view rfeOrder() { return RFEORDER.view(); }


// ---- Checked database commands.

DBMS_STATUS check(DBMS_STATUS status, int16_t code) { return base::DBCHECKX(status, DB_OK, code); }
DBMS_STATUS checkFound(DBMS_STATUS status, int16_t code) {
    return base::DBCHECKX(status, DB_OKNOTFOUND, code);
}

bool pageIsSound(const RFE_PAGE& page) {
    if (page.count < 1 || page.count > RFE_PAGESIZE) return false;
    for (int i = 0; i < page.count; ++i)
        if (page.references[i].len > 5 || page.names[i].len > 31) return false;
    return true;
}

// The current member of RFEORDER into `page`.
void readPage(RFE_PAGE& page, int16_t code) {
    check(GETM(rfeOrder(), dmlBuffer(page)), code);
    if (!pageIsSound(page)) check(PAGE_DAMAGED, code);
}

void writePage(RFE_PAGE& page, int16_t code) { check(DML_PUTMEMBER(rfeOrder(), dmlBuffer(page)), code); }

// A new page stored right after the current member of RFEORDER.
void storePage(RFE_PAGE& page, int16_t code) { check(DML_STORERECORD("RFE", dmlBuffer(page)), code); }

// The entry count of the current member of RFEORDER, read alone.
int16_t memberCount(int16_t code) {
    int16_t count = 0;
    NamePair field("RFITEMS", rfeOrder());
    check(GFM(field.view(), dmlBuffer(count)), code);
    if (count < 1 || count > RFE_PAGESIZE) check(PAGE_DAMAGED, code);
    return count;
}

// ---- Entries of a page (index 1..30).

void clearPage(RFE_PAGE& page) {
    page = RFE_PAGE{};
    for (int i = 0; i < RFE_PAGESIZE; ++i) {
        page.keyFlags[i].c = page.compositeFlags[i].c = ' ';
        page.optionalFlags[i].c = page.fourthFlags[i].c = ' ';
    }
}

void getEntry(const RFE_PAGE& page, int i, RFE_ENTRY& e) {
    e.reference = page.references[i - 1];
    e.name = page.names[i - 1];
    e.number = page.numbers[i - 1];
    e.keyFlag = page.keyFlags[i - 1].c;
    e.compositeFlag = page.compositeFlags[i - 1].c;
    e.optionalFlag = page.optionalFlags[i - 1].c;
    e.fourthFlag = page.fourthFlags[i - 1].c;
}

void putEntry(RFE_PAGE& page, int i, const RFE_ENTRY& e) {
    page.references[i - 1] = e.reference;
    page.names[i - 1] = e.name;
    page.numbers[i - 1] = e.number;
    page.keyFlags[i - 1] = RFE_FLAG{e.keyFlag, 0};
    page.compositeFlags[i - 1] = RFE_FLAG{e.compositeFlag, 0};
    page.optionalFlags[i - 1] = RFE_FLAG{e.optionalFlag, 0};
    page.fourthFlags[i - 1] = RFE_FLAG{e.fourthFlag, 0};
}

// Slot `from` of one page into slot `to` of another (or the same) page.
void copySlot(const RFE_PAGE& src, int from, RFE_PAGE& dst, int to) {
    dst.references[to - 1] = src.references[from - 1];
    dst.names[to - 1] = src.names[from - 1];
    dst.numbers[to - 1] = src.numbers[from - 1];
    dst.keyFlags[to - 1] = src.keyFlags[from - 1];
    dst.compositeFlags[to - 1] = src.compositeFlags[from - 1];
    dst.optionalFlags[to - 1] = src.optionalFlags[from - 1];
    dst.fourthFlags[to - 1] = src.fourthFlags[from - 1];
}

// Entries first..last move up by `by` slots (last + by at most 30).
void shiftUp(RFE_PAGE& page, int first, int last, int by = 1) {
    for (int i = last; i >= first; --i) copySlot(page, i, page, i + by);
}

// Entries first..last move down one slot.
void shiftDown(RFE_PAGE& page, int first, int last) {
    for (int i = first; i <= last; ++i) copySlot(page, i, page, i - 1);
}

// Entry E into a page that has room, at t (the entries from t on move up).
void insertAt(RFE_PAGE& page, int t, const RFE_ENTRY& e) {
    shiftUp(page, t, page.count);
    putEntry(page, t, e);
    ++page.count;
}

void resetMarks() {
    for (CountedString<5>& m : list.marks) m = "*****";
}

// The current entry is at `position` of the current page.
int16_t settle(int16_t position, RFE_ENTRY* out) {
    list.position = position;
    list.hasCurrent = true;
    if (out) getEntry(list.current, position, *out);
    return 0;
}

int16_t passedAnEnd() {
    list.hasCurrent = false;
    return RFE_NOTFOUND;
}

// ---- Stepping: the codes of each caller's call sites.

struct StepCodes {
    int16_t first, firstGet, last, lastGet, next, nextGet, prior, priorGet;
};
constexpr StepCodes MOVE_CODES{9002, 9003, 9004, 9005, 9006, 9007, 9008, 9009};
constexpr StepCodes FINDNAME_CODES{9014, 9015, 9018, 9019, 9016, 9017, 9020, 9021};

int16_t toFirst(const StepCodes& c, RFE_ENTRY* out) {
    if (list.listEmpty) return RFE_NOTFOUND;
    check(FFM(rfeOrder()), c.first);
    readPage(list.current, c.firstGet);
    return settle(1, out);
}

int16_t toLast(const StepCodes& c, RFE_ENTRY* out) {
    if (list.listEmpty) return RFE_NOTFOUND;
    check(DML_FINDLASTMEMBER(rfeOrder()), c.last);
    readPage(list.current, c.lastGet);
    return settle(list.current.count, out);
}

int16_t toNext(const StepCodes& c, RFE_ENTRY* out) {
    if (!list.hasCurrent) return RFE_NOCURRENT;
    if (list.position + 1 <= list.current.count) return settle(int16_t(list.position + 1), out);
    if (checkFound(FNM(rfeOrder()), c.next) == DBS_NOTFOUND) return passedAnEnd();
    readPage(list.current, c.nextGet);
    return settle(1, out);
}

int16_t toPrior(const StepCodes& c, RFE_ENTRY* out) {
    if (!list.hasCurrent) return RFE_NOCURRENT;
    if (list.position - 1 >= 1) return settle(int16_t(list.position - 1), out);
    if (checkFound(FPM(rfeOrder()), c.prior) == DBS_NOTFOUND) return passedAnEnd();
    readPage(list.current, c.priorGet);
    return settle(list.current.count, out);
}

// ---- Finding by name.

// The entry name matches the given name K: equal, or K followed by "{" or
// "_{" and more when K has fewer than 30 characters.
bool nameMatches(const CountedString<31>& entryName, const CountedString<31>& k) {
    std::string_view e = entryName.view(), key = k.view();
    if (key.size() < 30 && e.size() > key.size() && e.substr(0, key.size()) == key) {
        std::string_view rest = e.substr(key.size());
        if (rest[0] == '{' || (rest.size() >= 2 && rest[0] == '_' && rest[1] == '{')) return true;
    }
    return e == key;
}

int16_t findRefInCurrentPage(const CountedString<5>& reference) {
    for (int16_t i = 1; i <= list.current.count; ++i)
        if (list.current.references[i - 1] == reference) return i;
    return 0;
}

// ---- Insertion steps.

// Step 4: after the last entry of a full page. True when done (a new last page).
bool insertAfterFullPage(int16_t& t, const RFE_ENTRY& e) {
    if (checkFound(FNM(rfeOrder()), 9026) == 0) {
        readPage(list.current, 9027);
        t = 1;
        return false;
    }
    clearPage(list.current);
    putEntry(list.current, 1, e);
    list.current.count = 1;
    check(DML_FINDLASTMEMBER(rfeOrder()), 9028);
    storePage(list.current, 9029);
    t = 1;
    return true;
}

// Step 7: the full page gives its last entry to the next page when that has
// room. True when done; otherwise the current page is the current member again.
bool borrowFromNext(int16_t t, const RFE_ENTRY& e) {
    if (checkFound(FNM(rfeOrder()), 9032) != 0) {
        check(DML_FINDLASTMEMBER(rfeOrder()), 9039);
        return false;
    }
    if (memberCount(9033) == RFE_PAGESIZE) {
        check(FPM(rfeOrder()), 9038);
        return false;
    }
    RFE_PAGE& next = list.work;
    readPage(next, 9034);
    shiftUp(next, 1, next.count);
    copySlot(list.current, RFE_PAGESIZE, next, 1);
    ++next.count;
    writePage(next, 9035);
    check(FPM(rfeOrder()), 9036);
    shiftUp(list.current, t, RFE_PAGESIZE - 1);
    putEntry(list.current, t, e);
    writePage(list.current, 9037);
    return true;
}

// Step 8: the full page gives its first entry to the prior page when that has
// room (only for t of 2 or more). True when done, with t the new entry's index.
bool borrowFromPrior(int16_t& t, const RFE_ENTRY& e) {
    if (t < 2) return false;
    if (checkFound(FPM(rfeOrder()), 9040) != 0) {
        check(FFM(rfeOrder()), 9047);
        return false;
    }
    if (memberCount(9041) == RFE_PAGESIZE) {
        check(FNM(rfeOrder()), 9046);
        return false;
    }
    RFE_PAGE& prior = list.work;
    readPage(prior, 9042);
    copySlot(list.current, 1, prior, prior.count + 1);
    ++prior.count;
    writePage(prior, 9043);
    check(FNM(rfeOrder()), 9044);
    shiftDown(list.current, 2, RFE_PAGESIZE);
    --t;
    shiftUp(list.current, t, RFE_PAGESIZE - 1);
    putEntry(list.current, t, e);
    writePage(list.current, 9045);
    return true;
}

// Step 9: the full page is split 15 + 15 and the new entry goes into the half
// it falls in; that half's page is current afterwards.
void split(int16_t& t, const RFE_ENTRY& e) {
    RFE_PAGE& upper = list.work;
    clearPage(upper);
    for (int i = 16; i <= RFE_PAGESIZE; ++i) copySlot(list.current, i, upper, i - 15);
    upper.count = 15;
    list.current.count = 15;
    const bool inUpper = t > 15;
    if (inUpper) {
        t = int16_t(t - 15);
        insertAt(upper, t, e);
    } else {
        insertAt(list.current, t, e);
    }
    writePage(list.current, 9048);
    storePage(upper, 9049);
    if (inUpper) list.current = upper;
    else check(FPM(rfeOrder()), 9050);
}

// ---- Deletion steps.

struct Neighbours {
    bool hasNext = false, hasPrior = false;
    int16_t nextCount = 0, priorCount = 0;
    int16_t freeSlots = 0;
};

// The free slots of the pages around the current one; the next page, when it
// has room, is loaded into the work page. The current page is the current
// member again afterwards.
Neighbours lookAround() {
    Neighbours n;
    if (checkFound(FNM(rfeOrder()), 9054) == 0) {
        n.hasNext = true;
        n.nextCount = memberCount(9055);
        n.freeSlots = int16_t(n.freeSlots + RFE_PAGESIZE - n.nextCount);
        if (n.nextCount < RFE_PAGESIZE) readPage(list.work, 9056);
        check(FPM(rfeOrder()), 9057);
    } else {
        check(DML_FINDLASTMEMBER(rfeOrder()), 9058);
    }
    if (checkFound(FPM(rfeOrder()), 9059) == 0) {
        n.hasPrior = true;
        n.priorCount = memberCount(9060);
        n.freeSlots = int16_t(n.freeSlots + RFE_PAGESIZE - n.priorCount);
        check(FNM(rfeOrder()), 9061);
    } else {
        check(FFM(rfeOrder()), 9062);
    }
    return n;
}

// How many of the page's `count` entries go to the next page; the rest go to
// the prior page.
int16_t toNextPage(const Neighbours& n, int16_t count) {
    if (n.hasNext && n.hasPrior) {
        int16_t h = int16_t((n.freeSlots - count) / 2);
        if (h + n.nextCount >= RFE_PAGESIZE) return 0;
        if (h + n.priorCount >= RFE_PAGESIZE) return count;
        return int16_t(RFE_PAGESIZE - (h + n.nextCount));
    }
    return n.hasNext ? count : 0;
}

// A page left with 1 to 15 entries: spread over the neighbours when they can
// take them all (the page is then erased), else written back.
void redistribute() {
    RFE_PAGE& page = list.current;
    const int16_t count = page.count;
    Neighbours n = lookAround();
    if (count > n.freeSlots) {
        writePage(page, 9063);
        return;
    }
    const int16_t k = toNextPage(n, count);
    if (k > 0) {
        RFE_PAGE& next = list.work;
        shiftUp(next, 1, next.count, k);
        for (int i = 1; i <= k; ++i) copySlot(page, count - k + i, next, i);
        next.count = int16_t(next.count + k);
        check(FNM(rfeOrder()), 9064);
        writePage(next, 9065);
        check(FPM(rfeOrder()), 9066);
    }
    if (count - k > 0) {
        RFE_PAGE& prior = list.work;
        check(FPM(rfeOrder()), 9067);
        readPage(prior, 9068);
        for (int i = 1; i <= count - k; ++i) copySlot(page, i, prior, prior.count + i);
        prior.count = int16_t(prior.count + count - k);
        writePage(prior, 9069);
        check(FNM(rfeOrder()), 9070);
    }
    checkFound(DML_ERASEMEMBER(rfeOrder()), 9071);
}

}  // namespace

int16_t DL_RFEOPEN() {
    int16_t result = RFE_NOCURRENT;
    if (checkFound(DML_HASMEMBER(RLNREFS.view()), 9000) == 0) {
        NamePair sets(rfeOrder(), RLNREFS.view());
        result = int16_t(checkFound(SOM(sets.view()), 9001));
        list.listEmpty = result == DBS_NOTFOUND;
        list.hasCurrent = false;
    }
    resetMarks();
    return result;
}

int16_t DL_RFEMOVE(uint8_t mode, RFE_ENTRY& entry) {
    switch (mode) {
    case RFE_LAST: return toLast(MOVE_CODES, &entry);
    case RFE_NEXT: return toNext(MOVE_CODES, &entry);
    case RFE_PRIOR: return toPrior(MOVE_CODES, &entry);
    default: return toFirst(MOVE_CODES, &entry);
    }
}

int16_t DL_RFEFINDREF(const CountedString<5>& reference) {
    if (list.listEmpty) return RFE_NOTFOUND;
    if (list.hasCurrent) {
        if (int16_t i = findRefInCurrentPage(reference)) return settle(i, nullptr);
    }
    check(FFM(rfeOrder()), 9010);
    readPage(list.current, 9011);
    for (;;) {
        if (int16_t i = findRefInCurrentPage(reference)) return settle(i, nullptr);
        if (checkFound(FNM(rfeOrder()), 9012) == DBS_NOTFOUND) return passedAnEnd();
        readPage(list.current, 9013);
    }
}

int16_t DL_RFEFINDNAME(const CountedString<31>& name, uint8_t direction) {
    if (list.listEmpty) return RFE_NOTFOUND;
    const bool forwards = direction == RFE_NEXT;
    int16_t r;
    if (!list.hasCurrent) r = forwards ? toFirst(FINDNAME_CODES, nullptr) : toLast(FINDNAME_CODES, nullptr);
    else r = forwards ? toNext(FINDNAME_CODES, nullptr) : toPrior(FINDNAME_CODES, nullptr);
    while (r == 0) {
        if (nameMatches(list.current.names[list.position - 1], name)) return 0;
        r = forwards ? toNext(FINDNAME_CODES, nullptr) : toPrior(FINDNAME_CODES, nullptr);
    }
    return RFE_NOTFOUND;
}

int16_t DL_RFEGET(RFE_ENTRY& entry) {
    if (!list.hasCurrent) return RFE_NOCURRENT;
    getEntry(list.current, list.position, entry);
    return 0;
}

int16_t DL_RFEPUT(const RFE_ENTRY& entry) {
    if (!list.hasCurrent) return RFE_NOCURRENT;
    putEntry(list.current, list.position, entry);
    return int16_t(check(DML_PUTMEMBER(rfeOrder(), dmlBuffer(list.current)), 9022));
}

int16_t DL_RFEINSERT(uint8_t mode, const RFE_ENTRY& entry) {
    RFE_PAGE& page = list.current;
    if (list.listEmpty) {
        clearPage(page);
        putEntry(page, 1, entry);
        page.count = 1;
        storePage(page, 9023);
        list.listEmpty = false;
        return settle(1, nullptr);
    }
    if (mode == RFE_AFTERCURRENT && !list.hasCurrent) return RFE_NOCURRENT;
    RFE_ENTRY scratch;
    int16_t t;
    if (mode == RFE_BEFOREFIRST) {
        check(DBMS_STATUS(DL_RFEMOVE(RFE_FIRST, scratch)), 9024);
        t = 1;
    } else if (mode == RFE_AFTERCURRENT) {
        t = int16_t(list.position + 1);
    } else {
        check(DBMS_STATUS(DL_RFEMOVE(RFE_LAST, scratch)), 9025);
        t = int16_t(page.count + 1);
    }
    if (t == RFE_PAGESIZE + 1 && insertAfterFullPage(t, entry)) return settle(t, nullptr);
    if (t == page.count + 1) {
        ++page.count;
        putEntry(page, t, entry);
        writePage(page, 9030);
    } else if (page.count < RFE_PAGESIZE) {
        insertAt(page, t, entry);
        writePage(page, 9031);
    } else if (!borrowFromNext(t, entry) && !borrowFromPrior(t, entry)) {
        split(t, entry);
    }
    return settle(t, nullptr);
}

int16_t DL_RFEDELETE() {
    if (!list.hasCurrent) return RFE_NOCURRENT;
    RFE_PAGE& page = list.current;
    shiftDown(page, list.position + 1, page.count);
    --page.count;
    if (page.count == 0) {
        if (checkFound(DML_ERASEMEMBER(rfeOrder()), 9051) == DBS_NOTFOUND &&
            checkFound(FFM(rfeOrder()), 9052) == DBS_NOTFOUND)
            list.listEmpty = true;
    } else if (page.count >= 16) {
        writePage(page, 9053);
    } else {
        redistribute();
    }
    list.hasCurrent = false;
    return 0;
}

int16_t DL_RFESETMARK(int16_t n) {
    if (n < 1 || n > MARKS) return RFE_BADMARK;
    if (list.hasCurrent) list.marks[n - 1] = list.current.references[list.position - 1];
    else list.marks[n - 1] = "";
    return 0;
}

int16_t DL_RFEGOTOMARK(int16_t n) {
    if (n < 1 || n > MARKS) return RFE_BADMARK;
    const CountedString<5>& mark = list.marks[n - 1];
    if (mark == "*****") return RFE_MARKUNSET;
    if (mark.empty()) return passedAnEnd();
    return DL_RFEFINDREF(mark) == 0 ? 0 : RFE_MARKUNSET;
}
