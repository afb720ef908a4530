// The relation field entry list on a design database held by the resident
// manager of the test machine: insertions and deletions as a table of page
// states before and after (borrowing from the next and the prior page,
// splitting, redistributing, erasing pages), moving and finding, bookmarks
// across page moves, and pages read back damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbms/resident.h"
#include "designdb/dml.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "loader/r83rfe01.h"
#include "loader_support.h"
#include "pc/testmachine.h"

using namespace loadertest;

namespace {

constexpr int NEW_ENTRY = 999;

base::CountedString<5> refOf(int n) {
    std::string s = std::to_string(n);
    return base::CountedString<5>(std::string(5 - s.size(), ' ') + s);
}

RFE_ENTRY entryOf(int n) {
    RFE_ENTRY e;
    e.reference = refOf(n);
    e.name = "E" + std::to_string(n);
    e.number = int16_t(n);
    e.keyFlag = 'K';
    e.compositeFlag = '1';
    e.optionalFlag = 'N';
    e.fourthFlag = 'D';
    return e;
}

int numberOf(const base::CountedString<5>& ref) { return std::stoi(std::string(ref.view())); }

class EntryList : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<pc::TestMachine> machine;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadertest::startResidentLoader(machine, std::vector<std::string>{
            "--drive=C:" + dir.path(), "--db=" + dir.file("VESK.DES"), "--keys=x{ENTER}"}));
    }

    // A relation, the current member of RLNREFS, whose pages hold the given
    // numbers of entries, numbered 1, 2, ... in list order.
    void relationWithPages(const std::vector<int>& pages) {
        std::vector<uint8_t> relation(70, 0);
        relation[0] = 1;
        relation[1] = 'R';
        std::memcpy(&relation[32], "\x05    1", 6);
        relation[50] = 'R';
        ASSERT_EQ(DML_STORERECORD("RLN", DML_BUFFER{relation.data(), 70}), 0);
        if (!pages.empty()) {
            ASSERT_EQ(SOM("RFEORDER,RLNREFS"), 255);
        }
        int n = 0;
        for (int count : pages) {
            RFE_PAGE page{};
            page.count = int16_t(count);
            for (int i = 1; i <= count; ++i) {
                RFE_ENTRY e = entryOf(++n);
                page.references[i - 1] = e.reference;
                page.names[i - 1] = e.name;
                page.numbers[i - 1] = e.number;
                page.keyFlags[i - 1].c = e.keyFlag;
                page.compositeFlags[i - 1].c = e.compositeFlag;
                page.optionalFlags[i - 1].c = e.optionalFlag;
                page.fourthFlags[i - 1].c = e.fourthFlag;
            }
            ASSERT_EQ(DML_STORERECORD("RFE", dmlBuffer(page)), 0);
        }
        ASSERT_EQ(DL_RFEOPEN(), pages.empty() ? 255 : 0);
    }

    // The pages as stored: entry numbers, runs of consecutive ones as "a-b",
    // pages separated by " | " (this moves the currency of RFEORDER).
    static std::string layout() {
        std::string out;
        RFE_PAGE page;
        for (DBMS_STATUS st = SOM("RFEORDER,RLNREFS"); st == 0; st = FNM("RFEORDER")) {
            EXPECT_EQ(GETM("RFEORDER", dmlBuffer(page)), 0);
            if (!out.empty()) out += " | ";
            std::string runs;
            for (int i = 1; i <= page.count;) {
                int first = numberOf(page.references[i - 1]), j = i;
                while (j < page.count && numberOf(page.references[j]) == numberOf(page.references[j - 1]) + 1) ++j;
                int last = numberOf(page.references[j - 1]);
                if (!runs.empty()) runs += " ";
                runs += first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
                i = j + 1;
            }
            out += runs;
        }
        return out;
    }

    static int currentNumber() {
        RFE_ENTRY e;
        if (DL_RFEGET(e) != 0) return -1;
        return e.number;
    }
};

// ---- Insertions and deletions: the pages before and after.

enum class Op { InsertAfter, InsertFirst, InsertLast, Delete };

struct PageCase {
    const char* name;
    std::vector<int> pages;  // entries per page before
    Op op;
    int at;                  // the entry inserted after, or deleted
    const char* after;       // the pages afterwards
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PageStates : public EntryList, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageStates, PagesAfterTheChange) {
    const PageCase& c = GetParam();
    relationWithPages(c.pages);
    if (c.at > 0) {
        ASSERT_EQ(DL_RFEFINDREF(refOf(c.at)), 0);
    }
    RFE_ENTRY in = entryOf(NEW_ENTRY), out;
    switch (c.op) {
    case Op::InsertAfter: ASSERT_EQ(DL_RFEINSERT(RFE_AFTERCURRENT, in), 0); break;
    case Op::InsertFirst: ASSERT_EQ(DL_RFEINSERT(RFE_BEFOREFIRST, in), 0); break;
    case Op::InsertLast: ASSERT_EQ(DL_RFEINSERT(RFE_AFTERLAST, in), 0); break;
    case Op::Delete: ASSERT_EQ(DL_RFEDELETE(), 0); break;
    }
    if (c.op == Op::Delete) {
        // No current entry until the cursor is placed again.
        EXPECT_EQ(DL_RFEMOVE(RFE_NEXT, out), RFE_NOCURRENT);
        EXPECT_EQ(DL_RFEMOVE(RFE_PRIOR, out), RFE_NOCURRENT);
        EXPECT_EQ(DL_RFEGET(out), RFE_NOCURRENT);
    } else {
        // The new entry is current, in the page that is the current member.
        ASSERT_EQ(DL_RFEGET(out), 0);
        EXPECT_EQ(out.number, NEW_ENTRY);
        EXPECT_EQ(out.name, "E999");
        EXPECT_EQ(out.keyFlag, 'K');
        EXPECT_EQ(out.fourthFlag, 'D');
        RFE_PAGE page;
        ASSERT_EQ(GETM("RFEORDER", dmlBuffer(page)), 0);
        bool found = false;
        for (int i = 0; i < page.count; ++i) found = found || page.numbers[i] == NEW_ENTRY;
        EXPECT_TRUE(found) << "the current member of RFEORDER is not the new entry's page";
    }
    EXPECT_EQ(layout(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PageStates,
    ::testing::Values(
        // Room in the page.
        PageCase{"IntoPageWithRoom", {10}, Op::InsertAfter, 4, "1-4 999 5-10"},
        PageCase{"AtTheEndOfPageWithRoom", {10, 5}, Op::InsertAfter, 10, "1-10 999 | 11-15"},
        // A full page gives its last entry to the next page.
        PageCase{"BorrowFromNext", {30, 10}, Op::InsertAfter, 5, "1-5 999 6-29 | 30-40"},
        PageCase{"BorrowFromNextAtTheLastSlot", {30, 10}, Op::InsertAfter, 29, "1-29 999 | 30-40"},
        // After a full page: the next page takes the entry at its front.
        PageCase{"AfterFullPageIntoNext", {30, 5}, Op::InsertAfter, 30, "1-30 | 999 31-35"},
        PageCase{"AfterFullLastPage", {30}, Op::InsertAfter, 30, "1-30 | 999"},
        PageCase{"LastOfFullLastPage", {30}, Op::InsertLast, 0, "1-30 | 999"},
        // A full page with a full next page gives its first entry to the prior page.
        PageCase{"BorrowFromPrior", {10, 30, 30}, Op::InsertAfter, 15, "1-11 | 12-15 999 16-40 | 41-70"},
        PageCase{"BorrowFromPriorAtTheFront", {10, 30, 30}, Op::InsertAfter, 11, "1-11 | 999 12-40 | 41-70"},
        // Full neighbours: split 15 + 15, the new entry in the half it falls in.
        PageCase{"SplitAt16", {30, 30, 30}, Op::InsertAfter, 45, "1-30 | 31-45 | 999 46-60 | 61-90"},
        PageCase{"SplitInFirstHalf", {30, 30, 30}, Op::InsertAfter, 40, "1-30 | 31-40 999 41-45 | 46-60 | 61-90"},
        PageCase{"SplitAtTheEnd", {30, 30}, Op::InsertAfter, 59, "1-30 | 31-45 | 46-59 999 60"},
        PageCase{"FirstOfFullOnlyPage", {30}, Op::InsertFirst, 0, "999 1-15 | 16-30"},
        PageCase{"FirstOfFullPageWithFullNext", {30, 30}, Op::InsertFirst, 0, "999 1-15 | 16-30 | 31-60"},
        // Deletions.
        PageCase{"DeleteFrom17", {17, 30}, Op::Delete, 1, "2-17 | 18-47"},
        PageCase{"DeleteTo15SpreadsOverBoth", {20, 16, 20}, Op::Delete, 21, "1-20 22-28 | 29-56"},
        PageCase{"DeleteTo15AllToPrior", {10, 16, 25}, Op::Delete, 11, "1-10 12-26 | 27-51"},
        PageCase{"DeleteTo15AllToNext", {25, 16, 10}, Op::Delete, 26, "1-25 | 27-51"},
        PageCase{"DeleteTo15OnlyNext", {16, 10}, Op::Delete, 1, "2-26"},
        PageCase{"DeleteTo15OnlyPrior", {10, 16}, Op::Delete, 11, "1-10 12-26"},
        PageCase{"DeleteTo15TooFewFreeSlots", {28, 16, 28}, Op::Delete, 29, "1-28 | 30-44 | 45-72"},
        PageCase{"DeleteTo15NoNeighbours", {16}, Op::Delete, 16, "1-15"},
        PageCase{"DeleteLastOfMiddlePage", {30, 1, 30}, Op::Delete, 31, "1-30 | 32-61"},
        PageCase{"DeleteLastOfLastPage", {30, 1}, Op::Delete, 31, "1-30"},
        PageCase{"DeleteTheOnlyEntry", {1}, Op::Delete, 1, ""}),
    [](const ::testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

// ---- Building a list, moving, finding.

TEST_F(EntryList, ThirtyOneInsertionsFillOnePageAndStartAnother) {
    relationWithPages({});
    for (int n = 1; n <= 31; ++n) ASSERT_EQ(DL_RFEINSERT(RFE_AFTERCURRENT, entryOf(n)), 0) << n;
    EXPECT_EQ(currentNumber(), 31);
    EXPECT_EQ(layout(), "1-30 | 31");
}

TEST_F(EntryList, MovesThroughThePagesBothWays) {
    relationWithPages({3, 2});
    RFE_ENTRY e;
    std::vector<int> seen;
    for (int16_t r = DL_RFEMOVE(RFE_FIRST, e); r == 0; r = DL_RFEMOVE(RFE_NEXT, e)) seen.push_back(e.number);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(DL_RFEMOVE(RFE_NEXT, e), RFE_NOCURRENT);  // the end was passed
    seen.clear();
    for (int16_t r = DL_RFEMOVE(RFE_LAST, e); r == 0; r = DL_RFEMOVE(RFE_PRIOR, e)) seen.push_back(e.number);
    EXPECT_EQ(seen, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(e.compositeFlag, '1');
    // Replacing an entry writes its page back.
    ASSERT_EQ(DL_RFEFINDREF(refOf(4)), 0);
    ASSERT_EQ(DL_RFEGET(e), 0);
    e.name = "CHANGED";
    ASSERT_EQ(DL_RFEPUT(e), 0);
    EXPECT_EQ(DL_RFEFINDREF(refOf(6)), 255);
    ASSERT_EQ(DL_RFEOPEN(), 0);
    ASSERT_EQ(DL_RFEFINDREF(refOf(4)), 0);
    ASSERT_EQ(DL_RFEGET(e), 0);
    EXPECT_EQ(e.name, "CHANGED");
}

TEST_F(EntryList, AnEmptyListAndNoRelation) {
    RFE_ENTRY e;
    EXPECT_EQ(DL_RFEOPEN(), RFE_NOCURRENT);  // RLNREFS has no current member
    relationWithPages({1});
    ASSERT_EQ(DL_RFEMOVE(RFE_FIRST, e), 0);
    ASSERT_EQ(DL_RFEDELETE(), 0);
    EXPECT_EQ(DL_RFEMOVE(RFE_FIRST, e), 255);
    EXPECT_EQ(DL_RFEMOVE(RFE_LAST, e), 255);
    EXPECT_EQ(DL_RFEFINDREF(refOf(1)), 255);
    EXPECT_EQ(DL_RFEDELETE(), RFE_NOCURRENT);
    EXPECT_EQ(DL_RFEINSERT(RFE_AFTERCURRENT, entryOf(7)), 0);  // an empty list starts whatever the mode
    EXPECT_EQ(currentNumber(), 7);
    EXPECT_EQ(layout(), "7");
}

TEST_F(EntryList, FindsByNameWithoutTheRole) {
    relationWithPages({});
    const char* names[] = {"CUSTNO", "CUSTNO_{BILLING}", "CUSTNOX", "CUSTNO{SHIP}", "CUSTNO_X",
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234{"};
    int n = 0;
    for (const char* name : names) {
        RFE_ENTRY e = entryOf(++n);
        e.name = name;
        ASSERT_EQ(DL_RFEINSERT(RFE_AFTERLAST, e), 0);
    }
    std::vector<int> found;
    ASSERT_EQ(DL_RFEOPEN(), 0);
    while (DL_RFEFINDNAME("CUSTNO", RFE_NEXT) == 0) found.push_back(currentNumber());
    EXPECT_EQ(found, (std::vector<int>{1, 2, 4}));
    found.clear();
    while (DL_RFEFINDNAME("CUSTNO", RFE_PRIOR) == 0) found.push_back(currentNumber());
    EXPECT_EQ(found, (std::vector<int>{4, 2, 1}));
    // A name of 30 characters matches only itself.
    found.clear();
    while (DL_RFEFINDNAME("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", RFE_NEXT) == 0) found.push_back(currentNumber());
    EXPECT_EQ(found, (std::vector<int>{6}));
}

// ---- Bookmarks.

TEST_F(EntryList, BookmarksFollowTheirEntryAcrossPageMoves) {
    relationWithPages({30, 10});
    EXPECT_EQ(DL_RFESETMARK(11), RFE_BADMARK);
    EXPECT_EQ(DL_RFESETMARK(0), RFE_BADMARK);
    EXPECT_EQ(DL_RFEGOTOMARK(11), RFE_BADMARK);
    EXPECT_EQ(DL_RFEGOTOMARK(1), RFE_MARKUNSET);  // not set since the open
    ASSERT_EQ(DL_RFESETMARK(2), 0);               // set without a current entry
    ASSERT_EQ(DL_RFEFINDREF(refOf(30)), 0);
    ASSERT_EQ(DL_RFESETMARK(1), 0);
    ASSERT_EQ(DL_RFEFINDREF(refOf(7)), 0);
    ASSERT_EQ(DL_RFESETMARK(3), 0);
    // Entry 30 moves to the front of the second page.
    ASSERT_EQ(DL_RFEFINDREF(refOf(5)), 0);
    ASSERT_EQ(DL_RFEINSERT(RFE_AFTERCURRENT, entryOf(NEW_ENTRY)), 0);
    ASSERT_EQ(DL_RFEGOTOMARK(1), 0);
    EXPECT_EQ(currentNumber(), 30);
    EXPECT_EQ(DL_RFEGOTOMARK(2), 255);
    EXPECT_EQ(DL_RFEGET(*std::make_unique<RFE_ENTRY>()), RFE_NOCURRENT);
    // A bookmark whose entry is gone.
    ASSERT_EQ(DL_RFEGOTOMARK(3), 0);
    ASSERT_EQ(DL_RFEDELETE(), 0);
    EXPECT_EQ(DL_RFEGOTOMARK(3), RFE_MARKUNSET);
    // Opening the list again unsets them all.
    ASSERT_EQ(DL_RFEOPEN(), 0);
    EXPECT_EQ(DL_RFEGOTOMARK(1), RFE_MARKUNSET);
}

// ---- Pages read back out of their bounds.

struct DamageCase {
    const char* name;
    int16_t count;
    int refLength;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedPages : public EntryList, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPages, EndTheLoadAsADamagedDatabase) {
    relationWithPages({});
    ASSERT_EQ(DL_RFEINSERT(RFE_AFTERLAST, entryOf(1)), 0);
    ASSERT_EQ(SOM("RFEORDER,RLNREFS"), 0);
    RFE_PAGE page;
    ASSERT_EQ(GETM("RFEORDER", dmlBuffer(page)), 0);
    page.count = GetParam().count;
    page.references[0].len = uint8_t(GetParam().refLength);
    ASSERT_EQ(DML_PUTMEMBER("RFEORDER", dmlBuffer(page)), 0);
    ASSERT_EQ(DL_RFEOPEN(), 0);
    RFE_ENTRY e;
    Ending end = runToEnd([&] { DL_RFEMOVE(RFE_FIRST, e); });
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.code, 1);
    std::string shown = screenText();
    EXPECT_NE(shown.find("14003"), std::string::npos) << shown;  // 5000 + the call site's code
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedPages,
                         ::testing::Values(DamageCase{"CountAbove30", 31, 5}, DamageCase{"CountZero", 0, 5},
                                           DamageCase{"NegativeCount", -1, 5},
                                           DamageCase{"ReferenceTooLong", 1, 200}),
                         [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

}  // namespace
