// Damaged, read-only and odd files: a value read back that cannot be right is
// status 90 and nothing of the run is written; what a start can see is refused
// with a message before anything runs.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

#include "dbms_support.h"
#include "tests/support/TempDir.h"

using namespace dbms;
using dbtest::Bytes;
using dbtest::TestDb;
using dbtest::sql;

namespace {

// Keys as the file holds them: DITEM is record type 0, DSYNONYM type 1.
std::string itemKey(int row) { return std::to_string((int64_t(1) << 40) + row); }
std::string synKey(int row) { return std::to_string((int64_t(2) << 40) + row); }

// Two data items ("    1", "    2"), each with two synonyms (A1 A2, B1 B2) in
// its DSLINKS occurrence; committed.
void fill(const std::string& path) {
    TestDb db(designDdl(), path);
    for (const char* item : {"1", "2"}) {
        ASSERT_EQ(db.storeItem(std::string("    ") + item), 0);
        ASSERT_EQ(db.run(C_OWNERFROMMEMBER, "DSLINKS,DIREFS"), ST_NOTFOUND);
        for (const char* n : {"1", "2"}) {
            ASSERT_EQ(db.storeSyn(std::string(item[0] == '1' ? "A" : "B") + n), 0);
            ASSERT_EQ(db.run(C_CONNECTCURRENT, "DSLINKS"), 0);
        }
    }
}

struct Spoilt {
    const char* what;
    std::string change;                       // SQL on the committed file
    std::function<uint16_t(TestDb&)> reach;   // commands that read the value
};

}  // namespace

// Each value, once a command reads it: 90, the file marked damaged, and the
// end of the run writes nothing, also when the program asks to commit.
TEST(Damage, AValueThatCannotBeRightIsStatus90AndNothingIsWritten) {
    const std::string dslinks = std::to_string(19), dsnames = std::to_string(1);
    auto ownerOfItem1 = [](TestDb& db) {
        EXPECT_EQ(db.fmsk("DIREFS", "    1"), 0);
        return db.run(C_SETOWNER, "DSLINKS");
    };
    auto walkLinksOfItem1 = [=](TestDb& db) {
        uint16_t st = ownerOfItem1(db);
        while (st == 0) st = db.run(C_FINDNEXT, "DSLINKS");
        return st;
    };
    auto walkNames = [](TestDb& db) {
        db.run(C_CLEARMEMBER, "DSNAMES");
        uint16_t st;
        while ((st = db.run(C_FINDNEXT, "DSNAMES")) == 0) {}
        return st;
    };
    // The find of a record that is not sound stops there; a get would read
    // the field next.
    auto field = [](std::string set, std::string key, std::string fieldAndSet) {
        return [=](TestDb& db) {
            if (uint16_t st = db.fmsk(set, key)) return st;
            Bytes v(256);
            return db.run(C_GETMEMBERFIELD, fieldAndSet, v);
        };
    };
    std::vector<Spoilt> cases = {
        {"a member of a record type the set does not have",
         "UPDATE _member SET member = " + itemKey(2) + " WHERE setno = " + dslinks +
             " AND member = " + synKey(1),
         ownerOfItem1},
        {"an owner of a record type the set does not have",
         "UPDATE _member SET owner = " + synKey(2) + " WHERE setno = " + dslinks + " AND member = " +
             synKey(1),
         [](TestDb& db) {
             EXPECT_EQ(db.fmsk("DSNAMES", "A1"), 0);
             return db.run(C_MEMBERFROMMEMBER, "DSLINKS,DSNAMES");
         }},
        {"an insertion place of 3 bytes",
         "UPDATE _member SET pos = x'000001' WHERE setno = " + dslinks + " AND member = " + synKey(1),
         walkLinksOfItem1},
        {"an insertion label beyond the label space",
         "UPDATE _member SET pos = x'8000000000000000' WHERE setno = " + dslinks + " AND member = " +
             synKey(1),
         walkLinksOfItem1},
        {"a sorted place shorter than its sequence number",
         "UPDATE _member SET pos = x'4141' WHERE setno = " + dsnames + " AND member = " + synKey(1),
         walkNames},
        {"a word field holding a text", "UPDATE DITEM SET DILENGTH = 'abc' WHERE id = 1",
         field("DIREFS", "    1", "DILENGTH,DIREFS")},
        {"a number beyond a word", "UPDATE DITEM SET DILENGTH = 70000 WHERE id = 1",
         field("DIREFS", "    1", "DILENGTH,DIREFS")},
        {"a text longer than its field",
         "UPDATE DSYNONYM SET DSNAME = '" + std::string(40, 'X') + "' WHERE id = 1",
         field("DSNAMES", "A1", "DSNAME,DSNAMES")},
        {"a character field of two characters", "UPDATE DITEM SET DIJUST = 'XY' WHERE id = 1",
         field("DIREFS", "    1", "DIJUST,DIREFS")},
        {"a membership of a record that is gone", "DELETE FROM DSYNONYM WHERE id = 1",
         field("DSNAMES", "A1", "DSNAME,DSNAMES")},
        // Records reached through their memberships, whose damaged field no
        // command reads: never made current, a member or an owner.
        {"a synonym without a name, found as the current record",
         "UPDATE DSYNONYM SET DSNAME = NULL WHERE id = 1",
         [](TestDb& db) { return db.fmsk("DSNAMES", "A1"); }},
        {"a synonym without a name, the first member of its item's synonyms",
         "UPDATE DSYNONYM SET DSNAME = NULL WHERE id = 1", ownerOfItem1},
        {"a synonym without a name, the member after one removed",
         "UPDATE DSYNONYM SET DSNAME = NULL WHERE id = 2",
         [=](TestDb& db) {
             EXPECT_EQ(ownerOfItem1(db), 0);
             return db.run(C_REMOVEMEMBER, "DSLINKS");
         }},
        {"a synonym without a name, the member after one erased",
         "UPDATE DSYNONYM SET DSNAME = NULL WHERE id = 2",
         [=](TestDb& db) {
             EXPECT_EQ(ownerOfItem1(db), 0);
             return db.run(C_ERASEMEMBER, "DSLINKS");
         }},
        {"a data item without its justification, the owner of its synonym",
         "UPDATE DITEM SET DIJUST = NULL WHERE id = 1",
         [](TestDb& db) {
             EXPECT_EQ(db.fmsk("DSNAMES", "A1"), 0);
             return db.run(C_MEMBERFROMMEMBER, "DSLINKS,DSNAMES");
         }},
    };
    for (const Spoilt& c : cases) {
        testsupport::TempDir dir;
        std::string path = dir.file("TEST.DES");
        fill(path);
        sql(path, c.change);
        std::string before = dir.read("TEST.DES");
        {
            TestDb db(designDdl(), path);
            EXPECT_EQ(c.reach(db), ST_STORAGE) << c.what;
            EXPECT_TRUE(db.engine().storage().isDamaged()) << c.what;
            // Whatever follows, even an abort and a new store, is not written.
            EXPECT_EQ(db.run(C_ABORT), 0);
            EXPECT_EQ(db.storeSyn("LATER"), 0);
            EXPECT_FALSE(db.engine().finish(true)) << c.what;
            EXPECT_NE(db.engine().storage().endError().find("is damaged"), std::string::npos);
        }
        EXPECT_TRUE(dir.read("TEST.DES") == before) << c.what;
    }
}

// What the start of a run can see costs little to look at: the ends of the
// record numbers, of the membership table's set numbers and members, the
// manager's own tables and index, the set table and the sequence number.
TEST(Damage, AFileThatCannotBeRightIsRefusedAtTheStart) {
    struct Case {
        const char* change;
        const char* message;
    };
    const std::string s1 = synKey(1);
    std::vector<Case> cases = {
        {"UPDATE _member SET setno = 999 WHERE setno = 1", "names the set number 999"},
        {"UPDATE _member SET setno = -1 WHERE setno = 1", "names the set number -1"},
        {"UPDATE _member SET member = 65535 WHERE setno = 19", "the member 65535, which is no record"},
        {"UPDATE _member SET member = 4611686018427387904 WHERE setno = 19",
         "the member 4611686018427387904"},
        {"INSERT INTO DSYNONYM(id, DSNAME) VALUES(9223372036854775807, 'HIGH')",
         "a record of DSYNONYM has the number 9223372036854775807"},
        {"INSERT INTO DSYNONYM(id, DSNAME) VALUES(0, 'LOW')", "a record of DSYNONYM has the number 0"},
        {"DROP INDEX _member_record", "its index _member_record is missing"},
        {"DROP INDEX _member_link; CREATE INDEX _member_link ON _member(member, owner)",
         "its index _member_link is not the one it should be"},
        {"DROP TABLE DESCLINE", "its table DESCLINE is missing"},
        {"UPDATE _set SET name = 'OTHER' WHERE setno = 3", "its set table does not match its schema"},
        {"UPDATE _meta SET value = '2' WHERE key = 'seq'", "sequence numbers beyond the next one"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        std::string path = dir.file("TEST.DES");
        fill(path);
        sql(path, c.change);
        std::string before = dir.read("TEST.DES");
        std::string error;
        EXPECT_EQ(Storage::open(path, designDdl(), error), nullptr) << c.change;
        EXPECT_NE(error.find("the design database " + path + " is damaged"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(dir.read("TEST.DES") == before) << c.change;
    }
}

// A file without write bits (as the DOS layer sees it, even for a user the
// host would let write it) is refused for a run; the tool still reads it.
TEST(Damage, AReadOnlyFileIsRefusedForARun) {
    testsupport::TempDir dir;
    std::string path = dir.file("TEST.DES");
    fill(path);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::string error;
    EXPECT_EQ(Storage::open(path, designDdl(), error), nullptr);
    EXPECT_EQ(error, "the design database " + path + " is read-only");
    auto s = Storage::open(path, "", error, Storage::Use::Inspect);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->count(1, SYSTEM), 4);
    EXPECT_TRUE(s->close(false));
    ::chmod(path.c_str(), 0644);
}
