// The design database under R83 when things go wrong: a disk that is full at
// the final commit, a fatal load error after a group was loaded, a read-only
// database, damaged database files. Whatever the failure, it is said, the exit
// status is not 0, and the database is as it was before the run.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "r83_support.h"

using r83test::WorkDir;

namespace fs = std::filesystem;

namespace {

const char* const BASE = "sample/dif/base/VESKDIF.001";
const char* const SAMPLE = "sample/dif/VESKDIF.001";

// A small file system of its own at `dir`, seen by this process and the
// programs it starts only (a mount namespace of its own); false where the
// test may not mount one.
bool smallDisk(const fs::path& dir, uintmax_t bytes) {
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    std::string size = "size=" + std::to_string(bytes);
    return mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

// Data items to load: VESKDIF.001 with `n` generated items.
void generated(const WorkDir& w, int n) {
    r83test::Result g = r83test::runCommand(std::string(WB_SOURCE_DIR) + "/bench/load/gen.sh " +
                                            std::to_string(n) + " > " + (w / "VESKDIF.001").string());
    ASSERT_EQ(g.status, 0) << g.out;
}

std::string dumpOf(const fs::path& db) {
    r83test::Result r = r83test::runCommand(std::string(WB_BIN_DIR) + "/designdb dump " + db.string());
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
}

}  // namespace

// A load that fits in the cache reaches the disk only at the final commit. On
// a small file system that the database fills (where the test may mount one;
// else with a limit on the size of the files r83 may write), that commit
// fails: r83 says so and ends with status 1, and the database is as before.
// The files of the work directory whose names begin with VESK.DES.
std::vector<std::string> databaseFiles(const WorkDir& w) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(w.path()))
        if (e.path().filename().string().rfind("VESK.DES", 0) == 0) names.push_back(e.path().filename().string());
    return names;
}

// A run that ends before it stores anything leaves no database file: Esc at
// the first screen, a start-up error, a load whose items are all refused.
// One that stores something leaves the database under its name only.
TEST(Manager, NoDatabaseFileIsMadeWhereNothingIsStored) {
    std::string refused = "V3.2\r\n$GROUP DTINV SALES:ORDERS\r\n$DITEM\r\n";
    for (int j = 0; j < 22; ++j) refused += "$DETAIL DSYNONYM S" + std::to_string(j) + "\r\n";
    refused += "%DIREF 7\r\n$$\r\n$GROUPEND\r\n$END\r\n";
    struct Case { const char* name; const char* keys; std::string volume; bool noParams; int status; bool stored; };
    const Case cases[] = {
        {"Esc at the first screen", "{ESC}", "", false, 0, false},
        {"no parameter file", "{ENTER}", "", true, 1, false},
        {"every item refused", "{F9}{F9}", refused, false, 0, false},
        {"a load", "{F9}{F9}", "", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir w;
        if (c.volume.empty()) w.copySource(SAMPLE, "VESKDIF.001");
        else w.write("VESKDIF.001", c.volume);
        if (c.noParams) fs::remove(w / "SYS/PARAMS.DAT");
        r83test::Result r = w.r83(c.keys);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_EQ(databaseFiles(w), c.stored ? std::vector<std::string>{"VESK.DES"} : std::vector<std::string>{});
    }
}

// A run killed while it holds a new database leaves nothing under the
// database's name (only the side file the run was making it in).
TEST(Manager, AKilledRunLeavesNoDatabaseUnderItsName) {
    WorkDir w;
    w.copySource(SAMPLE, "VESKDIF.001");
    r83test::Result r = r83test::runCommand(
        "cd " + w.path().string() + " && mkfifo KEYS && { " WB_BIN_DIR "/r83 --screen=S.TXT -- SYS NOPTR <KEYS & "
        "p=$!; exec 4>KEYS; "
        "for i in $(seq 400); do grep -q 'screen 1' S.TXT 2>/dev/null && break; sleep 0.05; done; "
        "kill -KILL $p; wait $p; exec 4>&-; rm KEYS; ls; }");
    EXPECT_EQ(r.out.find("VESK.DES\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("VESK.DES.new-"), std::string::npos) << r.out;
}

TEST(Manager, AFullDiskAtTheCommit) {
    WorkDir w;
    w.load(BASE);
    uintmax_t size = fs::file_size(w / "VESK.DES");
    uintmax_t room = 262144 + size / 4;   // for the rollback journal, not the new pages
    fs::create_directory(w / "DISK");
    bool mounted = smallDisk(w / "DISK", size + room);
    fs::path db = mounted ? w / "DISK/VESK.DES" : w / "VESK.DES";
    if (mounted) fs::copy_file(w / "VESK.DES", db);
    std::string before = dumpOf(db);
    generated(w, 2000);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (!mounted) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{rlim_t(size + room), saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    r83test::Result r = w.r83("{F9}{F9}", {"--db=" + db.string()});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("the design database " + db.string() + " could not be written: "),
              std::string::npos)
        << r.out;
    if (mounted) {
        EXPECT_NE(r.out.find("could not be written: disk full"), std::string::npos) << r.out;
    }
    EXPECT_EQ(dumpOf(db), before);
    if (mounted) umount2((w / "DISK").c_str(), MNT_DETACH);
}

// "$GROUP expected" after a whole group of new data items: the run-time error
// stop rolls the run back, the report printed so far is kept, the exit status
// is 1.
TEST(Manager, AFatalLoadErrorAfterALoadedGroupRollsTheRunBack) {
    WorkDir w;
    w.load(BASE);
    std::string before = w.dump();
    w.write("VESKDIF.001", "V3.2\r\n$GROUP DTINV NEW\r\n$DITEM\r\n$DETAIL DSYNONYM NEWONE\r\n$$\r\n"
                           "$DITEM\r\n$DETAIL DSYNONYM NEWTWO\r\n$$\r\n$GROUPEND\r\nGARBAGE\r\n$END\r\n");
    r83test::Result r = w.r83("{F9}{F9}");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("$GROUP expected"), std::string::npos) << r.out;
    EXPECT_EQ(w.dump(), before);
}

// A database without write bits is refused before the dialog: the fatal-error
// screen that follows takes the one Enter the script has (the dialog would
// have waited for more), and the file is as it was.
TEST(Manager, AReadOnlyDatabaseIsRefusedBeforeTheDialog) {
    WorkDir w;
    w.load(BASE);
    std::string before = w.read("VESK.DES");
    fs::permissions(w / "VESK.DES", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    r83test::Result r = w.r83("{ENTER}");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("database manager: the design database VESK.DES is read-only"), std::string::npos)
        << r.out;
    EXPECT_TRUE(w.read("VESK.DES") == before);
    fs::permissions(w / "VESK.DES", fs::perms::owner_write, fs::perm_options::add);
}

// Files a fuzzer over database files made the manager crash on (or write to),
// and one whose synonyms have no names (which a load reaches through their
// memberships only), kept under tests/dbms/data/damaged: each is refused at
// the start or stops the load with status 90, with "is damaged" said and no
// crash; nothing is written.
TEST(Manager, DamagedDatabasesAreRefusedWithoutACrash) {
    for (const char* file :
         {"SET999", "SETNEG", "SHORTPOS", "TYPE0", "TYPEHIGH", "ROWMAX", "PAGE", "SYNNULL"}) {
        WorkDir w;
        w.copySource(std::string("tests/dbms/data/damaged/") + file + ".DES", "VESK.DES");
        w.copySource(SAMPLE, "VESKDIF.001");
        std::string before = w.read("VESK.DES");
        r83test::Result r = w.r83("{F9}{F9}{ENTER}");
        EXPECT_EQ(r.status, 1) << file << ": " << r.out;
        EXPECT_NE(r.out.find("database manager: the design database VESK.DES is damaged"),
                  std::string::npos)
            << file << ": " << r.out;
        EXPECT_EQ(r.out.find("internal error"), std::string::npos) << file << ": " << r.out;
        EXPECT_TRUE(w.read("VESK.DES") == before) << file;
    }
}
