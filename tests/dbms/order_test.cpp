// The order of insertion-ordered sets under long runs of stores anywhere in an
// occurrence, the relabelling that makes room, the order in which a record
// joined the occurrences of an M:N set, and what a store costs in statements.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>

#include "dbms/Inspect.h"
#include "dbms_support.h"
#include "tests/support/TempDir.h"

using namespace dbms;
using dbtest::Bytes;
using dbtest::TestDb;
using dbtest::sql;

namespace {

// The comments of one relation (RFCOMS, insertion order, automatic), named by
// number; `order` is what the occurrence must hold, in order.
struct Comments {
    TestDb& db;
    std::vector<std::string> order;
    // A new relation, owner of the current occurrence.
    explicit Comments(TestDb& d) : db(d) {
        EXPECT_EQ(db.store("RLN", db.rec("RLN").text("RLNAME", "OWNER").chr("RLNSET", 'R').bytes()), 0);
        EXPECT_EQ(db.run(C_SETOWNER, "RFCOMS"), ST_NOTFOUND);
    }
    // The occurrence of the current owner, holding `members`.
    Comments(TestDb& d, std::vector<std::string> members) : db(d), order(std::move(members)) {}
    // Stores a comment right after the current member (at the end when none).
    void store(const std::string& text) {
        ASSERT_EQ(db.store("RFCOM", db.rec("RFCOM").text("RFCTEXT", text).bytes()), 0);
    }
    void insertAfter(const std::string& after, const std::string& text) {
        store(text);
        auto at = after.empty() ? order.end() : std::find(order.begin(), order.end(), after) + 1;
        order.insert(at, text);
    }
    void check(const char* what) {
        EXPECT_EQ(db.walk("RFCOMS", "RFCTEXT"), order) << what;
        std::vector<std::string> faults = checkDatabase(db.engine().storage());
        EXPECT_TRUE(faults.empty()) << what << ": " << faults.front();
    }
};

}  // namespace

TEST(Order, RunsOfStoresAnywhereKeepTheOrder) {
    testsupport::TempDir dir;
    TestDb db(designDdl(), dir.file("TEST.DES"));
    Comments c(db);
    c.insertAfter("", "first");
    c.insertAfter("first", "last");
    // Each right after the one stored before it, between the two.
    ASSERT_EQ(db.run(C_FINDFIRST, "RFCOMS"), 0);
    std::string prev = "first";
    for (int i = 0; i < 6000; ++i) {
        std::string t = "p" + std::to_string(i);
        c.insertAfter(prev, t);
        prev = t;
    }
    c.check("after the previous one");
    // Each right after the first member: in front of the one stored before.
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(db.run(C_FINDFIRST, "RFCOMS"), 0);
        c.insertAfter("first", "f" + std::to_string(i));
    }
    c.check("after the first one");
    // After members chosen at random (kept in the save slots), some erased.
    std::mt19937 random(7);
    std::vector<std::string> inSlot(256);
    for (uint16_t s = 1; s < 256; ++s) {
        ASSERT_EQ(db.run(C_FINDFIRST, "RFCOMS"), 0);
        for (uint32_t k = random() % 400; k > 0; --k) ASSERT_EQ(db.run(C_FINDNEXT, "RFCOMS"), 0);
        ASSERT_EQ(db.slotCmd(C_SAVEMEMBER, s, "RFCOMS"), 0);
        inSlot[s] = db.gfm("RFCTEXT,RFCOMS");
    }
    for (int i = 0; i < 3000; ++i) {
        auto s = uint16_t(1 + random() % 255);
        if (inSlot[s].empty()) continue;
        ASSERT_EQ(db.slotCmd(C_RESTOREMEMBER, s, "RFCOMS"), 0);
        if (i % 10 == 9 && inSlot[s] != "first") {
            ASSERT_EQ(db.run(C_ERASEMEMBER, "RFCOMS"), 0);
            c.order.erase(std::find(c.order.begin(), c.order.end(), inSlot[s]));
            for (std::string& held : inSlot)
                if (held == inSlot[s] && &held != &inSlot[s]) held.clear();
            inSlot[s].clear();
            continue;
        }
        std::string t = "r" + std::to_string(i);
        c.insertAfter(inSlot[s], t);
        auto into = uint16_t(1 + random() % 255);
        ASSERT_EQ(db.slotCmd(C_SAVEMEMBER, into, "RFCOMS"), 0);
        inSlot[into] = t;
    }
    c.check("after members at random");
    db.reopen();
    ASSERT_EQ(db.fmsk("RLNREFS", ""), 0);
    ASSERT_EQ(db.run(C_SETOWNER, "RFCOMS"), 0);
    c.check("in the next run");
}

// A gap used up (labels next to each other) is widened by relabelling the
// members that follow; labels used up at the end of the label space spread
// the occurrence again.
TEST(Order, UsedUpLabelsAreMadeRoomFor) {
    testsupport::TempDir dir;
    std::string path = dir.file("TEST.DES");
    int set = -1;
    {
        TestDb db(designDdl(), path);
        set = db.schema().findSet("RFCOMS");
        Comments c(db);
        for (const char* t : {"a", "b", "c", "d"}) {
            ASSERT_EQ(db.run(C_CLEARMEMBER, "RFCOMS"), 0);
            c.insertAfter("", t);
        }
    }
    // Labels 10, 11, 12 and the last one the label space has.
    sql(path, "UPDATE _member SET pos = CASE pos WHEN x'0000000100000000' THEN x'000000000000000A' "
              "WHEN x'0000000200000000' THEN x'000000000000000B' "
              "WHEN x'0000000300000000' THEN x'000000000000000C' ELSE x'7FFFFFFFFFFFFFFF' END "
              "WHERE setno = " + std::to_string(set));
    TestDb db(designDdl(), path);
    ASSERT_EQ(db.fmsk("RLNREFS", ""), 0);
    ASSERT_EQ(db.run(C_SETOWNER, "RFCOMS"), 0);
    Comments c(db, {"a", "b", "c", "d"});
    c.check("as crafted");
    ASSERT_EQ(db.run(C_FINDFIRST, "RFCOMS"), 0);
    c.insertAfter("a", "a1");
    c.insertAfter("a1", "a2");
    c.check("after a");
    ASSERT_EQ(db.run(C_FINDLAST, "RFCOMS"), 0);
    c.insertAfter("d", "e");
    c.insertAfter("e", "f");
    c.check("at the end");
}

// A record that joined the occurrences of an M:N set under S1, then S2, is S1's
// first, also after its place in S1's occurrence was relabelled.
TEST(Order, RelabellingKeepsTheOrderInWhichARecordJoinedItsOwners) {
    testsupport::TempDir dir;
    std::string path = dir.file("TEST.DES");
    uint16_t s1 = 1, s2 = 2, s3 = 3, r = 4, other = 5;   // save slots
    {
        TestDb db(designDdl(), path);
        for (uint16_t* slot : {&s1, &s2, &s3}) {
            ASSERT_EQ(db.storeSyn("S" + std::to_string(*slot)), 0);
            ASSERT_EQ(db.run(C_SAVECURRENT, {}, nullptr, 0, slot), 0);
        }
        auto rln = [&](std::string_view name, uint16_t* slot) {
            ASSERT_EQ(db.store("RLN", db.rec("RLN").text("RLNAME", name).chr("RLNSET", 'R').bytes()), 0);
            ASSERT_EQ(db.run(C_SAVECURRENT, {}, nullptr, 0, slot), 0);
        };
        rln("OTHER", &other);
        rln("R", &r);
        // S1's occurrence: OTHER, R. Then R joins S2's.
        for (uint16_t* member : {&other, &r}) {
            ASSERT_EQ(db.run(C_RESTOREOWNER, "RAWSYN", nullptr, 0, &s1), member == &other ? ST_NOTFOUND : 0);
            ASSERT_EQ(db.run(C_FINDLAST, "RAWSYN"), member == &other ? ST_NOTFOUND : 0);
            ASSERT_EQ(db.run(C_RESTORECURRENT, {}, nullptr, 0, member), 0);
            ASSERT_EQ(db.run(C_CONNECTCURRENT, "RAWSYN"), 0);
        }
        ASSERT_EQ(db.run(C_RESTOREOWNER, "RAWSYN", nullptr, 0, &s2), ST_NOTFOUND);
        ASSERT_EQ(db.run(C_RESTORECURRENT, {}, nullptr, 0, &r), 0);
        ASSERT_EQ(db.run(C_CONNECTCURRENT, "RAWSYN"), 0);
    }
    // No room between OTHER and R in S1's occurrence: R's label right after
    // OTHER's (S1 is the first synonym stored, its key type 1, row 1).
    std::string rawsyn, s1Key = std::to_string((int64_t(2) << 40) + 1);
    {
        TestDb db(designDdl(), path);
        rawsyn = std::to_string(db.schema().findSet("RAWSYN"));
    }
    sql(path, "UPDATE _member SET pos = x'0000000100000001' WHERE setno = " + rawsyn +
                  " AND owner = " + s1Key + " AND pos = x'0000000200000000'");
    TestDb db(designDdl(), path);
    ASSERT_EQ(db.fmsk("DSNAMES", "S1"), 0);
    ASSERT_EQ(db.run(C_SETOWNER, "RAWSYN"), 0);   // OTHER is its first member
    // Relations connected right after OTHER: R's place is relabelled.
    uint16_t next = 6;
    for (int i = 0; i < 3; ++i) {
        Bytes n = db.rec("RLN").text("RLNAME", "N" + std::to_string(i)).chr("RLNSET", 'R').bytes();
        ASSERT_EQ(db.store("RLN", n), 0);
        ASSERT_EQ(db.run(C_SAVECURRENT, {}, nullptr, 0, &next), 0);
        ASSERT_EQ(db.run(C_FINDFIRST, "RAWSYN"), 0);
        ASSERT_EQ(db.run(C_RESTORECURRENT, {}, nullptr, 0, &next), 0);
        ASSERT_EQ(db.run(C_CONNECTCURRENT, "RAWSYN"), 0);
    }
    EXPECT_EQ(db.walk("RAWSYN", "RLNAME"), (std::vector<std::string>{"OTHER", "N2", "N1", "N0", "R"}));
    // Reached from an owner it does not belong to, R's first owner is S1.
    ASSERT_EQ(db.fmsk("DSNAMES", "S3"), 0);
    ASSERT_EQ(db.run(C_SETOWNER, "RAWSYN"), ST_NOTFOUND);
    Bytes relationR = {'R', ' ', 1, 'R'};   // RLNSET and RLNAME, the key of RLNTYPE
    ASSERT_EQ(db.run(C_FINDBYKEY, "RLNTYPE", relationR), 0);
    ASSERT_EQ(db.run(C_SETMEMBER, "RAWSYN"), 0);
    EXPECT_EQ(db.gfo("DSNAME,RAWSYN"), "S1");
}

// A store of a data item (one sorted automatic set) writes the record and its
// membership; what a stored record joined is known without asking the file.
TEST(Order, AStoreRunsTheStatementsItNeedsAndNoMore) {
    testsupport::TempDir dir;
    TestDb db(designDdl(), dir.file("TEST.DES"));
    const Storage& s = db.engine().storage();
    auto cost = [&](const std::function<uint16_t()>& command) {
        uint64_t before = s.statements();
        EXPECT_EQ(command(), 0);
        return s.statements() - before;
    };
    ASSERT_EQ(db.storeItem("    1"), 0);
    EXPECT_EQ(cost([&] { return db.storeItem("    2"); }), 2u);
    EXPECT_EQ(cost([&] { return db.run(C_OWNERFROMMEMBER, "DSLINKS,DIREFS") == ST_NOTFOUND ? 0 : 1; }),
              0u);
    EXPECT_EQ(cost([&] { return db.storeSyn("NAME"); }), 2u);
    EXPECT_EQ(cost([&] { return db.run(C_CONNECTCURRENT, "DSLINKS"); }), 1u);
    EXPECT_EQ(db.run(C_CONNECTCURRENT, "DSLINKS"), ST_ALREADYMEMBER);
}
