// The designdb tool as a user runs it: create, dump, check, ddl, --help.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbms/Engine.h"
#include "dbms/Schema.h"

namespace {

struct Result {
    int status;
    std::string out;
};

Result tool(const std::string& args) {
    std::string cmd = std::string(WB_BIN_DIR) + "/designdb " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

std::string tempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "tooltest.XXXXXX").string();
    EXPECT_NE(mkdtemp(t.data()), nullptr);
    return t;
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
    std::string dir = tempDir();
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
    ASSERT_EQ(std::system(("sqlite3 " + db + " 'DELETE FROM DSYNONYM'").c_str()), 0);
    check = tool("check " + db);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("set DSNAMES owner SYSTEM, member DSYNONYM 1: not a live record"),
              std::string::npos)
        << check.out;
}

TEST(Tool, OlderDatabaseFixtureHasNoPhysicalDesignSets) {
    std::string dir = tempDir();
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
    std::string dir = tempDir();
    EXPECT_EQ(tool("dump " + dir + "/MISSING.DES").status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/MISSING.DES"));
    std::string junk = dir + "/JUNK.DES";
    std::ofstream(junk) << "hello";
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
    ASSERT_EQ(std::system(("sqlite3 " + other + " 'CREATE TABLE t(x)'").c_str()), 0);
    r = tool("dump " + other);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("is not a design database"), std::string::npos);
}
