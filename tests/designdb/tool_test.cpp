// The designdb tool as a user runs it: create, dump, check, ddl, --help.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dbms/Engine.h"
#include "dbms/Schema.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

using Result = testsupport::CommandResult;

Result tool(const std::string& args) {
    return testsupport::runCommand(std::string(WB_BIN_DIR) + "/designdb " + args);
}

// Runs an SQL statement on the file with the sqlite3 shell.
Result sqlite(const std::string& db, const std::string& sql) {
    return testsupport::runCommand("sqlite3 " + testsupport::shellQuote(db) + " " +
                                   testsupport::shellQuote(sql));
}

uint16_t command(dbms::Engine& e, uint16_t code, std::string_view name, void* buf = nullptr,
                 uint16_t size = 0) {
    dbms::CommandArgs a;
    a.nameCount = uint16_t(name.size());
    a.name = name.data();
    a.buffer = buf;
    a.bufferSize = size;
    return e.execute(code, a);
}

}  // namespace

TEST(Tool, HelpAndUsage) {
    Result r = tool("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("designdb create [--ddl FILE] PATH"), std::string::npos);
    EXPECT_EQ(tool("").status, 2);
    EXPECT_EQ(tool("frobnicate x").status, 2);
    EXPECT_EQ(tool("dump").status, 2);
}

TEST(Tool, CreateDumpCheckDdl) {
    testsupport::TempDir tmp;
    std::string dir = tmp.path();
    std::string db = dir + "/VESK.DES";
    ASSERT_EQ(tool("create " + db).status, 0);
    EXPECT_EQ(tool("create " + db).status, 1);   // never over an existing file
    Result check = tool("check " + db);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "ok\n");
    EXPECT_EQ(tool("ddl " + db).out, std::string(dbms::designDdl()));
    {
        std::string error;
        dbms::Engine e(dbms::Storage::open(db, "", error));
        uint8_t item[114] = {};
        std::memcpy(item, "01/01/1980\x05    1", 16);
        ASSERT_EQ(command(e, dbms::C_STORERECORD, "DITEM", item, sizeof item), 0);
        ASSERT_EQ(command(e, dbms::C_OWNERFROMMEMBER, "DSLINKS,DIREFS"), 255);
        uint8_t syn[32] = {4, 'C', 'U', 'S', 'T'};
        ASSERT_EQ(command(e, dbms::C_STORERECORD, "DSYNONYM", syn, sizeof syn), 0);
        ASSERT_EQ(command(e, dbms::C_CONNECTCURRENT, "DSLINKS"), 0);
        e.finish(true);
    }
    Result dump = tool("dump " + db);
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.out.find("record DITEM 1\n  DIAMEND \"01/01/1980\"\n  DIREF \"    1\"\n"),
              std::string::npos)
        << dump.out;
    EXPECT_NE(dump.out.find("set DSLINKS owner DITEM 1\n  DSYNONYM 1\n"), std::string::npos);
    EXPECT_NE(dump.out.find("set DSNAMES owner SYSTEM\n  DSYNONYM 1\n"), std::string::npos);
    EXPECT_EQ(tool("dump " + db).out, dump.out);   // stable
    EXPECT_EQ(tool("check " + db).status, 0);
    // A membership whose record is gone is a fault.
    ASSERT_EQ(sqlite(db, "DELETE FROM DSYNONYM").status, 0);
    check = tool("check " + db);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("set DSNAMES owner SYSTEM, member DSYNONYM 1: not a live record"),
              std::string::npos)
        << check.out;
}

TEST(Tool, OlderDatabaseFixtureHasNoPhysicalDesignSets) {
    testsupport::TempDir tmp;
    std::string dir = tmp.path();
    std::string db = dir + "/OLD.DES";
    ASSERT_EQ(tool("create --ddl " + std::string(WB_SOURCE_DIR) + "/tests/dbms/older.ddl " + db).status, 0);
    std::string error;
    dbms::Engine e(dbms::Storage::open(db, dbms::designDdl(), error));
    EXPECT_EQ(command(e, dbms::C_FINDFIRST, "PDGNAMES"), dbms::ST_NOSUCHSET);
    EXPECT_EQ(command(e, dbms::C_FINDFIRST, "pdgnames"), dbms::ST_NOSUCHSET);
    EXPECT_EQ(command(e, dbms::C_FINDFIRST, "DIREFS"), dbms::ST_NOTFOUND);
    e.finish(false);
}

TEST(Tool, FilesThatAreNoDesignDatabase) {
    testsupport::TempDir tmp;
    std::string dir = tmp.path();
    EXPECT_EQ(tool("dump " + dir + "/MISSING.DES").status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/MISSING.DES"));
    std::string junk = dir + "/JUNK.DES";
    testsupport::writeFile(junk, "hello");
    Result r = tool("check " + junk);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("is not a design database"), std::string::npos);
    // A database cut short is damaged, and stays as it is.
    std::string db = dir + "/CUT.DES";
    ASSERT_EQ(tool("create " + db).status, 0);
    auto size = std::filesystem::file_size(db);
    std::filesystem::resize_file(db, size / 2);
    r = tool("dump " + db);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("damaged"), std::string::npos) << r.out;
    EXPECT_EQ(std::filesystem::file_size(db), size / 2);
    // A SQLite file of another program.
    std::string other = dir + "/OTHER.DES";
    ASSERT_EQ(sqlite(other, "CREATE TABLE t(x)").status, 0);
    r = tool("dump " + other);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("is not a design database"), std::string::npos);
}

namespace {

std::string sqliteValue(const std::string& db, const std::string& sql) {
    Result r = sqlite(db, sql);
    while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
    return r.out;
}

uint16_t storeSynonym(dbms::Engine& e, std::string_view name) {
    uint8_t syn[32] = {uint8_t(name.size())};
    std::memcpy(syn + 1, name.data(), name.size());
    return command(e, dbms::C_STORERECORD, "DSYNONYM", syn, sizeof syn);
}

}  // namespace

TEST(Tool, APageDamagedInsideARecordTable) {
    // A run reads every page before it begins: a page damaged where the run
    // would never look is refused at the start, and the file stays as it is;
    // the check names the damage.
    testsupport::TempDir tmp;
    std::string dir = tmp.path();
    std::string db = dir + "/HURT.DES";
    ASSERT_EQ(tool("create " + db).status, 0);
    {
        std::string error;
        dbms::Engine e(dbms::Storage::open(db, "", error));
        for (int i = 0; i < 300; ++i) ASSERT_EQ(storeSynonym(e, "S" + std::to_string(1000 + i)), 0);
        ASSERT_TRUE(e.finish(true));
    }
    long page = std::stol(sqliteValue(db, "PRAGMA page_size"));
    long root = std::stol(sqliteValue(db, "SELECT rootpage FROM sqlite_master WHERE name='DSYNONYM'"));
    {
        std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((root - 1) * page);
        std::string junk(size_t(page), '\x55');
        f.write(junk.data(), page);
    }
    auto bytes = [&] { return testsupport::readFile(db); };
    std::string before = bytes();
    std::string error;
    EXPECT_EQ(dbms::Storage::open(db, "", error), nullptr);
    EXPECT_NE(error.find("the design database " + db + " is damaged"), std::string::npos) << error;
    EXPECT_TRUE(bytes() == before);
    Result check = tool("check " + db);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("file: "), std::string::npos) << check.out;
}

TEST(Tool, EqualKeysKeepTheirOrderAcrossRuns) {
    // Equal sort keys keep the order in which their records joined, run after
    // run: each run goes on with the sequence where the last committed run left
    // it (a database without the kept number: one above the highest in use).
    testsupport::TempDir tmp;
    std::string dir = tmp.path();
    std::string db = dir + "/SEQ.DES";
    ASSERT_EQ(tool("create " + db).status, 0);
    auto run = [&](bool commit) {
        std::string error;
        dbms::Engine e(dbms::Storage::open(db, "", error));
        EXPECT_EQ(storeSynonym(e, "SAME"), 0);
        EXPECT_EQ(storeSynonym(e, "OTHER"), 0);
        e.finish(commit);
    };
    run(true);
    run(false);
    run(true);
    ASSERT_EQ(sqlite(db, "DELETE FROM _meta WHERE key='seq'").status, 0);
    run(true);
    Result check = tool("check " + db);
    EXPECT_EQ(check.status, 0) << check.out;
    Result dump = tool("dump " + db);
    EXPECT_NE(dump.out.find("set DSNAMES owner SYSTEM\n  DSYNONYM 2\n  DSYNONYM 4\n  DSYNONYM 6\n"
                            "  DSYNONYM 1\n  DSYNONYM 3\n  DSYNONYM 5\n"),
              std::string::npos)
        << dump.out;
}

// The damaged files kept as fixtures (tests/dbms/data/damaged): the check
// names what cannot be right in each, and leaves the file as it was.
TEST(Tool, TheCheckNamesEachDamage) {
    struct Case {
        const char* file;
        const char* fault;
    };
    for (Case c : {Case{"SET999", "damaged: a membership names the set number 999"},
                   Case{"SETNEG", "damaged: a membership names the set number -1"},
                   Case{"SHORTPOS", "damaged: set DIREFS has a member at a place of 1 bytes"},
                   Case{"TYPE0", "damaged: a member in set DSLINKS, 65535 names no record"},
                   Case{"TYPEHIGH", "damaged: a member in set DSLINKS, 4611686018427387904 names no record"},
                   Case{"ROWMAX", "damaged: a DSYNONYM record has the number 9223372036854775807"},
                   Case{"PAGE", "file: "}}) {
        testsupport::TempDir dir;
        std::string db = dir.file(std::string(c.file) + ".DES");
        std::filesystem::copy_file(std::string(WB_SOURCE_DIR) + "/tests/dbms/data/damaged/" + c.file + ".DES", db);
        auto bytes = [&] { return testsupport::readFile(db); };
        std::string before = bytes();
        Result r = tool("check " + db);
        EXPECT_EQ(r.status, 1) << c.file << ": " << r.out;
        EXPECT_NE(r.out.find(c.fault), std::string::npos) << c.file << ": " << r.out;
        EXPECT_TRUE(bytes() == before) << c.file;
    }
}

// The manager's own tables and the index its finds rely on: a missing one is
// reported, as is a set table that does not match the schema.
TEST(Tool, TheCheckNamesAMissingTableOrIndex) {
    struct Case {
        const char* change;
        const char* fault;
    };
    for (Case c : {Case{"DROP INDEX _member_record", "its index _member_record is missing"},
                   Case{"DROP TABLE _set", "its table _set is missing"},
                   Case{"DROP TABLE DESCLINE", "its table DESCLINE is missing"},
                   Case{"DELETE FROM _set WHERE setno = 7", "its set table does not match its schema"}}) {
        testsupport::TempDir dir;
        std::string db = dir.file("VESK.DES");
        ASSERT_EQ(tool("create " + db).status, 0);
        ASSERT_EQ(sqlite(db, c.change).status, 0);
        Result r = tool("check " + db);
        EXPECT_EQ(r.status, 1) << c.change;
        EXPECT_NE(r.out.find(c.fault), std::string::npos) << c.change << ": " << r.out;
    }
}

// What the tool prints and stdout does not take (a full disk, a closed stdout)
// is never a success: the tool says so and ends with status 1.
TEST(Tool, OutputThatDoesNotReachStdoutFails) {
    if (!std::filesystem::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
    testsupport::TempDir tmp;
    std::string db = tmp.file("VESK.DES");
    ASSERT_EQ(tool("create " + db).status, 0);
    for (std::string run : {"dump " + db + " >/dev/full", "check " + db + " >/dev/full",
                            "ddl " + db + " >/dev/full", std::string("--help >/dev/full"),
                            "check " + db + " >&-"}) {
        Result r = tool(run);
        EXPECT_EQ(r.status, 1) << run;
        EXPECT_NE(r.out.find("designdb: stdout could not be written"), std::string::npos)
            << run << ": " << r.out;
    }
}

// A database that cannot be made (no room for a byte of it: here the host's
// limit on the size of the files the tool writes) leaves no file behind, so
// that the next create, or the first run of r83, does not find an empty file
// and refuse it as no design database.
TEST(Tool, ADatabaseThatCannotBeMadeLeavesNoFile) {
    testsupport::TempDir tmp;
    std::string db = tmp.file("VESK.DES");
    // What the tool says goes to the runner's pipe, which the limit does not touch.
    Result r = testsupport::runCommand("trap '' XFSZ; ulimit -f 0; " + std::string(WB_BIN_DIR) +
                                       "/designdb create " + db);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("designdb: the design database " + db), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(db));
    EXPECT_EQ(tool("create " + db).status, 0);
    EXPECT_EQ(tool("check " + db).status, 0);
}
