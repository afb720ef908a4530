// The currency and set rules that the loaders' command sequences rely on, one
// small scenario each.
#include <gtest/gtest.h>

#include "dbms_support.h"

using namespace dbms;
using dbtest::Bytes;
using dbtest::counted;
using dbtest::TestDb;

namespace {

// A diagram with one entity, owner of EDIORDER.
void entityInDiagram(TestDb& db) {
    ASSERT_EQ(db.store("LDSDIAG", db.rec("LDSDIAG").text("LDNAME", "D1").bytes()), 0);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "ENTITIES,LDSDIAGS"), ST_NOTFOUND);
    ASSERT_EQ(db.store("ENTITY", db.rec("ENTITY").text("ENNAME", "E1").bytes()), 0);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "EDIORDER,ENTITIES"), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "EDINUM,ENTITIES"), ST_NOTFOUND);
    ASSERT_EQ(db.storeSyn("S"), 0);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "EDISYN,DSNAMES"), ST_NOTFOUND);
}

uint16_t storeUse(TestDb& db, std::string_view usage, std::string_view ref) {
    return db.store("EDIXR", db.rec("EDIXR").text("EDUSAGE", usage).text("EDREF", ref).bytes());
}

}  // namespace

TEST(Currency, StoreGoesRightAfterTheCurrentMemberOrAtTheEnd) {
    TestDb db;
    entityInDiagram(db);
    ASSERT_EQ(storeUse(db, "A", "    1"), 0);   // empty occurrence: the only member
    ASSERT_EQ(storeUse(db, "B", "    2"), 0);   // after A, the current member
    ASSERT_EQ(db.run(C_FINDFIRST, "EDIORDER"), 0);
    ASSERT_EQ(storeUse(db, "C", "    3"), 0);   // right after A
    ASSERT_EQ(db.run(C_CLEARMEMBER, "EDIORDER"), 0);
    ASSERT_EQ(storeUse(db, "D", "    4"), 0);   // no current member: at the end
    ASSERT_EQ(db.run(C_FINDLAST, "EDIORDER"), 0);
    ASSERT_EQ(storeUse(db, "E", "    5"), 0);
    EXPECT_EQ(db.walk("EDIORDER", "EDUSAGE"), (std::vector<std::string>{"A", "C", "B", "D", "E"}));
    // The sorted set beside it keeps the key order whatever the currency.
    EXPECT_EQ(db.walk("EDINUM", "EDREF"),
              (std::vector<std::string>{"    1", "    2", "    3", "    4", "    5"}));
    // A store makes the new record the current member of every set it joined.
    ASSERT_EQ(storeUse(db, "F", "    6"), 0);
    EXPECT_EQ(db.gfm("EDUSAGE,EDIORDER"), "F");
    EXPECT_EQ(db.gfm("EDUSAGE,EDINUM"), "F");
    EXPECT_EQ(db.gfm("EDUSAGE,EDISYN"), "F");
    EXPECT_EQ(db.currentText("EDUSAGE"), "F");
}

TEST(Currency, ManyInsertionsAtOnePlaceKeepTheirOrder) {
    // Inserting again and again right after the first member: each new one
    // goes in front of the one stored before it.
    TestDb db;
    entityInDiagram(db);
    ASSERT_EQ(storeUse(db, "first", "    1"), 0);
    std::vector<std::string> expect{"first"};
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(db.run(C_FINDFIRST, "EDIORDER"), 0);
        std::string u = "u" + std::to_string(i);
        ASSERT_EQ(storeUse(db, u, "    2"), 0);
        expect.insert(expect.begin() + 1, u);
    }
    EXPECT_EQ(db.walk("EDIORDER", "EDUSAGE"), expect);
}

TEST(Currency, FindNextPastTheEndLeavesNoCurrentMemberAndStartsAgain) {
    TestDb db;
    for (auto n : {"B", "A", "C"}) ASSERT_EQ(db.storeSyn(n), 0);
    ASSERT_EQ(db.run(C_CLEARMEMBER, "DSNAMES"), 0);
    EXPECT_EQ(db.run(C_HASMEMBER, "DSNAMES"), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_FINDNEXT, "DSNAMES"), 0);
    EXPECT_EQ(db.gfm("DSNAME,DSNAMES"), "A");
    ASSERT_EQ(db.run(C_FINDNEXT, "DSNAMES"), 0);
    ASSERT_EQ(db.run(C_FINDNEXT, "DSNAMES"), 0);
    EXPECT_EQ(db.gfm("DSNAME,DSNAMES"), "C");
    EXPECT_EQ(db.run(C_FINDNEXT, "DSNAMES"), ST_NOTFOUND);
    EXPECT_EQ(db.run(C_HASMEMBER, "DSNAMES"), ST_NOTFOUND);
    EXPECT_EQ(db.currentText("DSNAME"), "C");   // the failed find left the current record
    ASSERT_EQ(db.run(C_FINDNEXT, "DSNAMES"), 0);   // with no current member: the first
    EXPECT_EQ(db.gfm("DSNAME,DSNAMES"), "A");
    // FPM before the first, then FPM with no current member: the last.
    EXPECT_EQ(db.run(C_FINDPRIOR, "DSNAMES"), ST_NOTFOUND);
    EXPECT_EQ(db.run(C_HASMEMBER, "DSNAMES"), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_FINDPRIOR, "DSNAMES"), 0);
    EXPECT_EQ(db.gfm("DSNAME,DSNAMES"), "C");
    // After FNM past the end, FPM gives the last member again (the item-order walk).
    EXPECT_EQ(db.run(C_FINDNEXT, "DSNAMES"), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_FINDPRIOR, "DSNAMES"), 0);
    EXPECT_EQ(db.gfm("DSNAME,DSNAMES"), "C");
}

TEST(Currency, FindsInAnEmptyOccurrence) {
    TestDb db;
    EXPECT_EQ(db.run(C_FINDFIRST, "DSNAMES"), ST_NOTFOUND);
    EXPECT_EQ(db.run(C_FINDLAST, "DSNAMES"), ST_NOTFOUND);
    EXPECT_EQ(db.run(C_FINDNEXT, "DSNAMES"), ST_NOTFOUND);
    EXPECT_EQ(db.run(C_FINDPRIOR, "DSNAMES"), ST_NOTFOUND);
    EXPECT_EQ(db.fmsk("DSNAMES", "X"), ST_NOTFOUND);
    EXPECT_EQ(db.count("DSNAMES"), 0);
}

TEST(Currency, EraseLoopEmptiesTheOccurrence) {
    TestDb db;
    ASSERT_EQ(db.storeItem("    1"), 0);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "DESCRIPS,DIREFS"), ST_NOTFOUND);
    for (auto l : {"one", "two", "three"}) {
        ASSERT_EQ(db.store("DESCLINE", db.rec("DESCLINE").text("DESCTEXT", l).bytes()), 0);
        ASSERT_EQ(db.run(C_CONNECTCURRENT, "DESCRIPS"), 0);
    }
    EXPECT_EQ(db.walk("DESCRIPS", "DESCTEXT"), (std::vector<std::string>{"one", "two", "three"}));
    // From the second line on: erase while 0; the next member becomes current.
    ASSERT_EQ(db.run(C_FINDFIRST, "DESCRIPS"), 0);
    ASSERT_EQ(db.run(C_FINDNEXT, "DESCRIPS"), 0);
    EXPECT_EQ(db.run(C_ERASEMEMBER, "DESCRIPS"), 0);
    EXPECT_EQ(db.gfm("DESCTEXT,DESCRIPS"), "three");
    EXPECT_EQ(db.run(C_ERASEMEMBER, "DESCRIPS"), ST_NOTFOUND);   // erased; none followed
    EXPECT_EQ(db.run(C_ERASEMEMBER, "DESCRIPS"), ST_NOTFOUND);   // nothing left to erase
    EXPECT_EQ(db.walk("DESCRIPS", "DESCTEXT"), (std::vector<std::string>{"one"}));
    // The whole occurrence, as after SOM.
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "DESCRIPS,DIREFS"), 0);
    uint16_t st;
    int n = 0;
    while ((st = db.run(C_ERASEMEMBER, "DESCRIPS")) == 0) ++n;
    EXPECT_EQ(st, ST_NOTFOUND);
    EXPECT_EQ(db.count("DESCRIPS"), 0);
    EXPECT_EQ(n, 0);   // the one line was the last: its erase gives 255
}

TEST(Currency, EraseDisconnectsMembersAndClearsSlotsAndCurrency) {
    TestDb db;
    ASSERT_EQ(db.storeItem("    1"), 0);
    uint16_t slot = 3;
    ASSERT_EQ(db.run(C_SAVECURRENT, {}, nullptr, 0, &slot), 0);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "DSLINKS,DIREFS"), ST_NOTFOUND);
    ASSERT_EQ(db.storeSyn("A"), 0);
    ASSERT_EQ(db.run(C_CONNECTCURRENT, "DSLINKS"), 0);
    ASSERT_EQ(db.run(C_SELECTOWNER, "DSLINKS"), 0);
    ASSERT_EQ(db.run(C_ERASECURRENT), 0);
    EXPECT_EQ(db.slotCmd(C_TESTSLOT, 3), ST_SLOTFREE);
    EXPECT_EQ(db.run(C_ERASECURRENT), ST_NOCURRENT);
    EXPECT_EQ(db.run(C_FINDFIRST, "DSLINKS"), ST_NOOWNER);
    // The synonym stays, in no DSLINKS occurrence.
    ASSERT_EQ(db.fmsk("DSNAMES", "A"), 0);
    EXPECT_EQ(db.run(C_ISMEMBER, "DSLINKS"), ST_NOTMEMBER);
    EXPECT_EQ(db.count("DIREFS"), 0);
}

TEST(Currency, PendingMemberIsConnectedUnderTheCurrentRecord) {
    // The transfer of a synonym's cross references: restore owner, detach the
    // first member, select the new synonym, connect the pending member.
    TestDb db;
    entityInDiagram(db);   // synonym S owns EDISYN
    ASSERT_EQ(storeUse(db, "U1", "    1"), 0);
    ASSERT_EQ(storeUse(db, "U2", "    2"), 0);
    ASSERT_EQ(db.fmsk("DSNAMES", "S"), 0);
    uint16_t one = 1;
    ASSERT_EQ(db.run(C_SAVEMEMBER, "DSNAMES", nullptr, 0, &one), 0);
    ASSERT_EQ(db.storeSyn("T"), 0);   // T is now the current member of DSNAMES
    for (int moved = 0;; ++moved) {
        uint16_t st = db.run(C_RESTOREOWNER, "EDISYN", nullptr, 0, &one);
        if (st == ST_NOTFOUND) {
            EXPECT_EQ(moved, 2);
            break;
        }
        ASSERT_EQ(st, 0);
        ASSERT_EQ(db.run(C_DETACHMEMBER, "EDISYN"), 0);
        EXPECT_EQ(db.run(C_HASMEMBER, "EDISYN"), 0);   // still the current, pending member
        ASSERT_EQ(db.run(C_SELECTMEMBER, "DSNAMES"), 0);
        ASSERT_EQ(db.run(C_CONNECTMEMBER, "EDISYN"), 0);
        EXPECT_EQ(db.gfo("DSNAME,EDISYN"), "T");
    }
    ASSERT_EQ(db.fmsk("DSNAMES", "T"), 0);
    ASSERT_EQ(db.run(C_SETOWNER, "EDISYN"), 0);
    EXPECT_EQ(db.walk("EDISYN", "EDUSAGE"), (std::vector<std::string>{"U1", "U2"}));
}

TEST(Currency, SetMemberOfANonMemberLeavesItPending) {
    TestDb db;
    ASSERT_EQ(db.store("pdschema", db.rec("pdschema").text("PDSCNAME", "SC").bytes()), 0);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "pdrecs,pdsnames"), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "pdares,pdsnames"), ST_NOTFOUND);
    ASSERT_EQ(db.store("pdflarea", db.rec("pdflarea").text("PDFNAME", "AREA").bytes()), 0);
    ASSERT_EQ(db.run(C_CONNECTCURRENT, "pdares"), 0);
    EXPECT_EQ(db.run(C_CONNECTCURRENT, "pdares"), ST_ALREADYMEMBER);
    ASSERT_EQ(db.store("pdrectab", db.rec("pdrectab").text("PDRNAME", "REC").bytes()), 0);
    // The record type has no area: SMM gives 255, unlink 255, and the pending
    // member goes under the area that a find makes current.
    EXPECT_EQ(db.run(C_MEMBERFROMMEMBER, "pdarec,pdrecs"), ST_NOTFOUND);
    EXPECT_EQ(db.run(C_UNLINKMEMBER, "pdarec"), ST_NOTFOUND);
    ASSERT_EQ(db.fmsk("pdares", "AREA"), 0);
    ASSERT_EQ(db.run(C_CONNECTMEMBER, "pdarec"), 0);
    EXPECT_EQ(db.gfo("PDFNAME,pdarec"), "AREA");
    // Loaded again: SMM finds it under its area, unlink takes it out.
    ASSERT_EQ(db.run(C_MEMBERFROMMEMBER, "pdarec,pdrecs"), 0);
    ASSERT_EQ(db.run(C_UNLINKMEMBER, "pdarec"), 0);
    EXPECT_EQ(db.run(C_MEMBERFROMMEMBER, "pdarec,pdrecs"), ST_NOTFOUND);
    ASSERT_EQ(db.fmsk("pdares", "AREA"), 0);
    EXPECT_EQ(db.run(C_SETOWNER, "pdarec"), ST_NOTFOUND);
}

TEST(Currency, PendingMemberOfAManyToManySetIsLinkedUnderEachOwner) {
    // A set or index linked again to the record types the file names: SMM of
    // a set that is in no occurrence gives 255 and leaves it the pending member,
    // so that unlink and connect work on it and not on the member before it.
    TestDb db;
    ASSERT_EQ(db.store("pdschema", db.rec("pdschema").text("PDSCNAME", "SC").bytes()), 0);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "pdrecs,pdsnames"), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "pdsets,pdsnames"), ST_NOTFOUND);
    for (const char* name : {"R1", "R2"})
        ASSERT_EQ(db.store("pdrectab", db.rec("pdrectab").text("PDRNAME", name).bytes()), 0);
    auto connectUnder = [&](std::string_view recordType) {
        EXPECT_EQ(db.fmsk("pdrecs", recordType), 0);
        return db.run(C_CONNECTMEMBER, "pdrfrom");
    };
    auto linkedTo = [&](std::string_view recordType) {
        EXPECT_EQ(db.fmsk("pdrecs", recordType), 0);
        db.run(C_SETOWNER, "pdrfrom");
        return db.walk("pdrfrom", "PDSNAME");
    };
    ASSERT_EQ(db.store("pdsetidx", db.rec("pdsetidx").text("PDSNAME", "S0").bytes()), 0);
    ASSERT_EQ(db.run(C_MEMBERFROMMEMBER, "pdrfrom,pdsets"), ST_NOTFOUND);
    ASSERT_EQ(connectUnder("R1"), 0);

    ASSERT_EQ(db.store("pdsetidx", db.rec("pdsetidx").text("PDSNAME", "S1").bytes()), 0);
    EXPECT_EQ(db.run(C_MEMBERFROMMEMBER, "pdrfrom,pdsets"), ST_NOTFOUND);
    EXPECT_EQ(db.run(C_UNLINKMEMBER, "pdrfrom"), ST_NOTFOUND);   // S0 stays linked
    EXPECT_EQ(connectUnder("R1"), 0);
    EXPECT_EQ(connectUnder("R2"), 0);
    EXPECT_EQ(connectUnder("R1"), ST_ALREADYMEMBER);              // a path given twice
    EXPECT_EQ(linkedTo("R1"), (std::vector<std::string>{"S0", "S1"}));
    EXPECT_EQ(linkedTo("R2"), (std::vector<std::string>{"S1"}));

    // Loaded again: unlink takes S1 from both record types, and only S1.
    ASSERT_EQ(db.fmsk("pdsets", "S1"), 0);
    ASSERT_EQ(db.run(C_MEMBERFROMMEMBER, "pdrfrom,pdsets"), 0);
    ASSERT_EQ(db.run(C_UNLINKMEMBER, "pdrfrom"), 0);
    EXPECT_EQ(linkedTo("R1"), (std::vector<std::string>{"S0"}));
    EXPECT_EQ(linkedTo("R2"), (std::vector<std::string>{}));
}

TEST(Currency, ManyToManyMembershipAndStatus11) {
    TestDb db;
    auto storeRln = [&](char type, std::string_view name) {
        return db.store("RLN", db.rec("RLN").text("RLNAME", name).chr("RLNSET", type).bytes());
    };
    ASSERT_EQ(storeRln('R', "A"), 0);
    uint16_t a = 1, b = 2, c = 3;
    ASSERT_EQ(db.run(C_SAVECURRENT, {}, nullptr, 0, &a), 0);
    ASSERT_EQ(storeRln('R', "B"), 0);
    ASSERT_EQ(db.run(C_SAVECURRENT, {}, nullptr, 0, &b), 0);
    ASSERT_EQ(storeRln('S', "C"), 0);
    ASSERT_EQ(db.run(C_SAVECURRENT, {}, nullptr, 0, &c), 0);
    // C is derived from A and from B: a member of two RLNTO occurrences.
    for (uint16_t* owner : {&a, &b}) {
        ASSERT_EQ(db.run(C_RESTOREOWNER, "RLNTO", nullptr, 0, owner), ST_NOTFOUND);
        ASSERT_EQ(db.run(C_RESTORECURRENT, {}, nullptr, 0, &c), 0);
        EXPECT_EQ(db.run(C_CONNECTCURRENT, "RLNTO"), 0);
        EXPECT_EQ(db.run(C_CONNECTCURRENT, "RLNTO"), ST_ALREADYMEMBER);
        EXPECT_EQ(db.count("RLNTO"), 1);
    }
    // Reached through B's occurrence, the member keeps B as its owner...
    ASSERT_EQ(db.run(C_FINDFIRST, "RLNTO"), 0);
    EXPECT_EQ(db.gfo("RLNAME,RLNTO"), "B");
    // ...and through another set, the first occurrence it joined.
    ASSERT_EQ(db.run(C_CLEARMEMBER, "RLNTO"), 0);
    ASSERT_EQ(db.run(C_RESTORECURRENT, {}, nullptr, 0, &c), 0);
    ASSERT_EQ(db.run(C_SETMEMBER, "RLNREFS"), 0);
    ASSERT_EQ(db.run(C_RESTOREOWNER, "RLNFROM", nullptr, 0, &c), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_MEMBERFROMMEMBER, "RLNBACK,RLNREFS"), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_CONNECTCURRENT, "RLNBACK"), 0);
    // Removing acts on the current occurrence only.
    ASSERT_EQ(db.run(C_RESTOREOWNER, "RLNTO", nullptr, 0, &a), 0);
    ASSERT_EQ(db.run(C_REMOVEMEMBER, "RLNTO"), ST_NOTFOUND);
    EXPECT_EQ(db.count("RLNTO"), 0);
    ASSERT_EQ(db.run(C_RESTOREOWNER, "RLNTO", nullptr, 0, &b), 0);
    EXPECT_EQ(db.count("RLNTO"), 1);
    // Unlink takes it out of every occurrence, to be linked again.
    ASSERT_EQ(db.run(C_RESTOREOWNER, "RLNTO", nullptr, 0, &a), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_RESTORECURRENT, {}, nullptr, 0, &c), 0);
    ASSERT_EQ(db.run(C_CONNECTCURRENT, "RLNTO"), 0);
    ASSERT_EQ(db.run(C_UNLINKMEMBER, "RLNTO"), 0);
    EXPECT_EQ(db.count("RLNTO"), 0);
    ASSERT_EQ(db.run(C_RESTOREOWNER, "RLNTO", nullptr, 0, &b), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_RESTORECURRENT, {}, nullptr, 0, &c), 0);
    EXPECT_EQ(db.run(C_ISMEMBER, "RLNTO"), ST_NOTMEMBER);
}

TEST(Currency, SlotLevelsFreeTheSlotsAbove) {
    TestDb db;
    ASSERT_EQ(db.storeItem("    1"), 0);
    for (uint16_t n : {1, 2, 3, 4}) ASSERT_EQ(db.slotCmd(C_SAVECURRENT, n), 0);
    ASSERT_EQ(db.slotCmd(C_SETSLOTLEVEL, 2), 0);
    EXPECT_EQ(db.slotCmd(C_TESTSLOT, 1), 0);
    EXPECT_EQ(db.slotCmd(C_TESTSLOT, 2), 0);
    EXPECT_EQ(db.slotCmd(C_TESTSLOT, 3), ST_SLOTFREE);
    EXPECT_EQ(db.slotCmd(C_TESTSLOT, 4), ST_SLOTFREE);
    EXPECT_EQ(db.slotCmd(C_RESTORECURRENT, 3), ST_SLOTFREE);
    // The walk's claim and release: the first free slot, the level raised to it
    // and set back below it on the way up, however wide the walk.
    auto claim = [&]() {
        uint16_t n = 1;
        while (db.slotCmd(C_TESTSLOT, n) == 0) ++n;
        EXPECT_EQ(db.slotCmd(C_SETSLOTLEVEL, n), 0);
        EXPECT_EQ(db.slotCmd(C_SAVECURRENT, n), 0);
        return n;
    };
    for (int wide = 0; wide < 300; ++wide) {
        uint16_t n = claim();
        EXPECT_EQ(n, 3);
        uint16_t deeper = claim();
        EXPECT_EQ(deeper, 4);
        ASSERT_EQ(db.slotCmd(C_SETSLOTLEVEL, uint16_t(deeper - 1)), 0);
        ASSERT_EQ(db.slotCmd(C_SETSLOTLEVEL, uint16_t(n - 1)), 0);
    }
    EXPECT_EQ(db.slotCmd(C_SETSLOTLEVEL, 0), 0);
    EXPECT_EQ(db.slotCmd(C_TESTSLOT, 1), ST_SLOTFREE);
}

TEST(Currency, KeyChangeMovesTheRecordToItsSortedPlace) {
    TestDb db;
    for (auto n : {"B", "D", "F"}) ASSERT_EQ(db.storeSyn(n), 0);
    ASSERT_EQ(db.fmsk("DSNAMES", "D"), 0);
    Bytes v = db.rec("DSYNONYM").text("DSNAME", "$$").bytes();
    ASSERT_EQ(db.run(C_PUTMEMBER, "DSNAMES", v), 0);
    EXPECT_EQ(db.walk("DSNAMES", "DSNAME"), (std::vector<std::string>{"$$", "B", "F"}));
    EXPECT_EQ(db.fmsk("DSNAMES", "D"), ST_NOTFOUND);
    ASSERT_EQ(db.fmsk("DSNAMES", "$$"), 0);
    Bytes z = counted("Z");
    ASSERT_EQ(db.run(C_PUTFIELD, "DSNAME", z), 0);
    EXPECT_EQ(db.walk("DSNAMES", "DSNAME"), (std::vector<std::string>{"B", "F", "Z"}));
    // The moved record stays the current member at its new place.
    ASSERT_EQ(db.fmsk("DSNAMES", "F"), 0);
    Bytes a = counted("A");
    ASSERT_EQ(db.run(C_PUTMEMBERFIELD, "DSNAME,DSNAMES", a), 0);
    EXPECT_EQ(db.run(C_FINDNEXT, "DSNAMES"), 0);
    EXPECT_EQ(db.gfm("DSNAME,DSNAMES"), "B");
}

TEST(Currency, DuplicateInTheUniqueRelationTypeSetGives19) {
    TestDb db;
    auto rln = [&](char type, std::string_view name) {
        return db.rec("RLN").text("RLNAME", name).chr("RLNSET", type).text("RLREF", "    1").bytes();
    };
    ASSERT_EQ(db.store("RLN", rln('C', "CUST")), 0);
    ASSERT_EQ(db.store("RLN", rln('S', "CUST")), 0);   // another type: another key
    EXPECT_EQ(db.store("RLN", rln('C', "CUST")), ST_DUPLICATE);
    EXPECT_EQ(db.count("RLNTYPE"), 2);
    // The leaf SUP relation turned CUR: 19 and no change.
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "RLNTO,RLNTYPE"), ST_NOTFOUND);
    Bytes c{'C'};
    EXPECT_EQ(db.run(C_PUTOWNERFIELD, "RLNSET,RLNTO", c), ST_DUPLICATE);
    Bytes v(2);
    ASSERT_EQ(db.run(C_GETOWNERFIELD, "RLNSET,RLNTO", v), 0);
    EXPECT_EQ(v[0], 'S');
    // The key is type, filler, name.
    Bytes key{'S', ' ', 4, 'C', 'U', 'S', 'T'};
    ASSERT_EQ(db.run(C_FINDBYKEY, "RLNTYPE", key), 0);
    EXPECT_EQ(db.currentText("RLNAME"), "CUST");
    Bytes other{'O', ' ', 4, 'C', 'U', 'S', 'T'};
    EXPECT_EQ(db.run(C_FINDBYKEY, "RLNTYPE", other), ST_NOTFOUND);
}

TEST(Currency, OwnerFromMemberOfTheSameSetStepsDown) {
    // SOM "RLNTO,RLNTO": the current member becomes the owner.
    TestDb db;
    for (auto n : {"P", "Q", "R"})
        ASSERT_EQ(db.store("RLN", db.rec("RLN").text("RLNAME", n).chr("RLNSET", 'R').bytes()), 0);
    Bytes p{'R', ' ', 1, 'P'}, q{'R', ' ', 1, 'Q'}, r{'R', ' ', 1, 'R'};
    ASSERT_EQ(db.run(C_FINDBYKEY, "RLNTYPE", p), 0);
    ASSERT_EQ(db.run(C_SETOWNER, "RLNTO"), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_FINDBYKEY, "RLNTYPE", q), 0);
    ASSERT_EQ(db.run(C_CONNECTCURRENT, "RLNTO"), 0);   // P -> Q
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "RLNTO,RLNTO"), ST_NOTFOUND);   // Q owns, empty
    EXPECT_EQ(db.gfo("RLNAME,RLNTO"), "Q");
    ASSERT_EQ(db.run(C_FINDBYKEY, "RLNTYPE", r), 0);
    ASSERT_EQ(db.run(C_CONNECTCURRENT, "RLNTO"), 0);   // Q -> R
    ASSERT_EQ(db.run(C_FINDBYKEY, "RLNTYPE", p), 0);
    ASSERT_EQ(db.run(C_SETOWNER, "RLNTO"), 0);         // P owns, Q current
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "RLNTO,RLNTO"), 0);   // Q owns, R current
    EXPECT_EQ(db.gfo("RLNAME,RLNTO"), "Q");
    EXPECT_EQ(db.gfm("RLNAME,RLNTO"), "R");
}

TEST(Currency, NoCurrentMemberOrOwnerInTheSetReadFromIs255) {
    // SMM, SMO, SOM and DML_OWNERFROMOWNER find nothing to make current when
    // set 2 has no current member (owner): 255, and set 1 is left as it was.
    TestDb db;
    ASSERT_EQ(db.storeItem("    1"), 0);
    ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "DSLINKS,DIREFS"), ST_NOTFOUND);   // the item owns DSLINKS
    ASSERT_EQ(db.storeSyn("S"), 0);
    ASSERT_EQ(db.run(C_CONNECTCURRENT, "DSLINKS"), 0);                    // S is its member
    ASSERT_EQ(db.run(C_CLEARMEMBER, "DSNAMES"), 0);
    ASSERT_EQ(db.run(C_CLEARMEMBER, "DIREFS"), 0);
    struct Case {
        uint16_t code;
        const char* sets;
    };
    for (Case c : {Case{C_MEMBERFROMMEMBER, "DSLINKS,DSNAMES"}, Case{C_MEMBERFROMOWNER, "DSLINKS,RLNFROM"},
                   Case{C_OWNERFROMMEMBER, "DSLINKS,DIREFS"}, Case{C_OWNERFROMOWNER, "DSLINKS,EDISYN"}}) {
        EXPECT_EQ(db.run(c.code, c.sets), ST_NOTFOUND) << c.sets;
        EXPECT_EQ(db.gfo("DIREF,DSLINKS"), "    1") << c.sets;
        EXPECT_EQ(db.gfm("DSNAME,DSLINKS"), "S") << c.sets;
    }
}

TEST(Currency, SameAsSlotComparesTheOwnerOfTheSetLastReached) {
    TestDb db;
    for (auto [item, syn] : {std::pair{"    1", "A"}, {"    2", "B"}}) {
        ASSERT_EQ(db.storeItem(item), 0);
        ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "DSLINKS,DIREFS"), ST_NOTFOUND);
        ASSERT_EQ(db.storeSyn(syn), 0);
        ASSERT_EQ(db.run(C_CONNECTCURRENT, "DSLINKS"), 0);
    }
    ASSERT_EQ(db.storeSyn("A2"), 0);   // under item 2 as well
    ASSERT_EQ(db.run(C_CONNECTCURRENT, "DSLINKS"), 0);
    uint16_t one = 1;
    ASSERT_EQ(db.fmsk("DSNAMES", "A"), 0);
    ASSERT_EQ(db.run(C_MEMBERFROMMEMBER, "DSLINKS,DSNAMES"), 0);
    ASSERT_EQ(db.run(C_SAVEOWNER, "DSLINKS", nullptr, 0, &one), 0);
    int32_t n = 0;
    ASSERT_EQ(db.run(C_COUNTMEMBERS, "DSLINKS", nullptr, 0, nullptr, &n), 0);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(db.run(C_MEMBERFROMOWNER, "DIREFS,DSLINKS"), 0);
    EXPECT_EQ(db.gfm("DIREF,DIREFS"), "    1");
    ASSERT_EQ(db.fmsk("DSNAMES", "B"), 0);
    ASSERT_EQ(db.run(C_MEMBERFROMMEMBER, "DSLINKS,DSNAMES"), 0);
    EXPECT_EQ(db.run(C_SAMEASSLOT, {}, nullptr, 0, &one), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_SAVEOWNER, "DSLINKS", nullptr, 0, &one), 0);
    ASSERT_EQ(db.fmsk("DSNAMES", "A2"), 0);
    ASSERT_EQ(db.run(C_MEMBERFROMMEMBER, "DSLINKS,DSNAMES"), 0);
    EXPECT_EQ(db.run(C_SAMEASSLOT, {}, nullptr, 0, &one), 0);
}

TEST(Currency, ACommandLeavesTheCurrencyOfOtherSets) {
    TestDb db;
    ASSERT_EQ(db.store("RLN", db.rec("RLN").text("RLNAME", "X").chr("RLNSET", 'R').bytes()), 0);
    ASSERT_EQ(db.run(C_SETOWNER, "RLNFROM"), ST_NOTFOUND);
    ASSERT_EQ(db.run(C_SETOWNER, "RLNTO"), ST_NOTFOUND);
    ASSERT_EQ(db.store("RLN", db.rec("RLN").text("RLNAME", "Y").chr("RLNSET", 'S').bytes()), 0);
    ASSERT_EQ(db.storeSyn("S"), 0);
    ASSERT_EQ(db.fmsk("DSNAMES", "S"), 0);
    ASSERT_EQ(db.store("RLN", db.rec("RLN").text("RLNAME", "Z").chr("RLNSET", 'S').bytes()), 0);
    ASSERT_EQ(db.run(C_CONNECTCURRENT, "RLNTO"), 0);
    EXPECT_EQ(db.gfo("RLNAME,RLNFROM"), "X");
    EXPECT_EQ(db.gfo("RLNAME,RLNTO"), "X");
    EXPECT_EQ(db.gfm("RLNAME,RLNTO"), "Z");
}

TEST(Currency, OlderDatabaseWithoutThePhysicalDesignSets) {
    TestDb db(dbtest::readFile(std::string(WB_SOURCE_DIR) + "/tests/dbms/older.ddl"));
    EXPECT_EQ(db.run(C_FINDFIRST, "PDGNAMES"), ST_NOSUCHSET);
    EXPECT_EQ(db.run(C_FINDFIRST, "DIREFS"), ST_NOTFOUND);
}
