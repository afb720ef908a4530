// The end of a run: a commit or a rollback that fails is never a success, and
// the file keeps its state from before the run; a run that stored nothing
// leaves the file as it was. Writes are made to fail by a limit on the size of
// the files the process writes, as a full disk would, or by a file layer put
// under SQLite that fails them on demand.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "dbms/Inspect.h"
#include "dbms_support.h"
#include "tests/support/TempDir.h"

using namespace dbms;
using dbtest::TestDb;
using dbtest::sql;

namespace {

// Runs `body` in a child process and returns its exit status.
int inChild(const std::function<int()>& body) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// From here on, no file of this process grows beyond `bytes`: a write past it
// fails (EFBIG) instead of ending the process.
void limitFileSize(off_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{rlim_t(bytes), rlim_t(bytes)};
    setrlimit(RLIMIT_FSIZE, &r);
}

// A file layer over the host's that fails every write while `failing` is set;
// made SQLite's default in the process that calls failingWrites().
namespace faults {

bool failing = false;
sqlite3_vfs* host = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods io;

struct File {
    sqlite3_file base;
    sqlite3_file* real;   // the host's file, right behind this one
};
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return real(f)->pMethods->xRead(real(f), p, n, at);
}
int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    return failing ? SQLITE_IOERR_WRITE : real(f)->pMethods->xWrite(real(f), p, n, at);
}
int truncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
int sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int size(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
int lock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int unlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int reserved(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int control(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int sector(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int traits(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    int rc = host->xOpen(host, name, file->real, flags, out);
    file->base.pMethods = rc == SQLITE_OK ? &io : nullptr;
    return rc;
}

void failingWrites() {
    host = sqlite3_vfs_find(nullptr);
    vfs = *host;
    vfs.zName = "failing";
    vfs.szOsFile = int(sizeof(File)) + host->szOsFile;
    vfs.xOpen = open;
    io = sqlite3_io_methods{};
    io.iVersion = 1;
    io.xClose = close;
    io.xRead = read;
    io.xWrite = write;
    io.xTruncate = truncate;
    io.xSync = sync;
    io.xFileSize = size;
    io.xLock = lock;
    io.xUnlock = unlock;
    io.xCheckReservedLock = reserved;
    io.xFileControl = control;
    io.xSectorSize = sector;
    io.xDeviceCharacteristics = traits;
    sqlite3_vfs_register(&vfs, 1);
}

}  // namespace faults

std::string dumpOf(const std::string& path) {
    std::string error;
    auto s = Storage::open(path, "", error, Storage::Use::Inspect);
    EXPECT_TRUE(s) << error;
    if (!s) return "";
    std::string d = dumpDatabase(*s);
    std::vector<std::string> faults = checkDatabase(*s);
    EXPECT_TRUE(faults.empty()) << faults.front();
    s->close(false);
    return d;
}

void someSynonyms(const std::string& path) {
    TestDb db(designDdl(), path);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(db.storeSyn("OLD" + std::to_string(i)), 0);
}

}  // namespace

TEST(RunEnd, ACommitThatCannotBeWrittenIsNoSuccess) {
    testsupport::TempDir dir;
    std::string path = dir.file("TEST.DES");
    someSynonyms(path);
    std::string before = dumpOf(path);
    auto size = off_t(std::filesystem::file_size(path));
    int rc = inChild([&] {
        std::string error;
        Engine e(Storage::open(path, "", error));
        CommandArgs a;
        // Enough to grow the file well past the limit; all of it still in
        // SQLite's cache, so that only the commit writes the file.
        for (int i = 0; i < 3000; ++i) {
            std::string name = "NEW" + std::to_string(i);
            uint8_t syn[32] = {uint8_t(name.size())};
            std::memcpy(syn + 1, name.data(), name.size());
            a.name = "DSYNONYM";
            a.nameCount = 8;
            a.buffer = syn;
            a.bufferSize = sizeof syn;
            if (e.execute(C_STORERECORD, a) != 0) return 2;
        }
        limitFileSize(size + 65536);
        if (e.finish(true)) return 0;
        return e.storage().endError().find("could not be written") != std::string::npos ? 3 : 4;
    });
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(dumpOf(path), before);
}

TEST(RunEnd, ARollbackThatFailsIsSaidAndTheNextRunFindsTheFileAsItWas) {
    testsupport::TempDir dir;
    std::string path = dir.file("TEST.DES");
    someSynonyms(path);
    std::string before = dumpOf(path);
    int rc = inChild([&] {
        faults::failingWrites();
        TestDb db(designDdl(), path);
        if (db.store("RLN", db.rec("RLN").text("RLNAME", "R").chr("RLNSET", 'R').bytes()) != 0) return 2;
        db.run(C_SETOWNER, "RFEORDER");
        // Field entry pages, more than SQLite's cache holds: it writes them
        // into the file before the end, and the rollback must undo that.
        dbtest::Bytes page = db.rec("RFE").word("RFITEMS", 1).bytes();
        for (int i = 0; i < 30000; ++i)
            if (db.store("RFE", page) != 0) return 2;
        faults::failing = true;
        if (db.engine().finish(false)) return 0;
        return db.engine().storage().endError().find("could not be rolled back") != std::string::npos ? 3 : 4;
    });
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(dumpOf(path), before);
}

TEST(RunEnd, ARunThatStoredNothingLeavesTheFileAsItWas) {
    testsupport::TempDir dir;
    std::string path = dir.file("TEST.DES");
    someSynonyms(path);
    std::string before = dir.read("TEST.DES");
    {
        TestDb db(designDdl(), path);
        EXPECT_EQ(db.fmsk("DSNAMES", "OLD3"), 0);
        EXPECT_EQ(db.walk("DSNAMES", "DSNAME").size(), 20u);
        EXPECT_TRUE(db.engine().finish(true));
    }
    EXPECT_TRUE(dir.read("TEST.DES") == before);
}

// A file made by an earlier build has no index that finds a record's
// membership in one occurrence. A run that writes nothing leaves it as it was
// (even where it looked memberships up), a read-only one still opens for the
// tool; the first write of a run adds the index, which goes again with a run
// that is rolled back, and stays with one that commits.
TEST(RunEnd, AFileOfAnEarlierBuildGetsTheLinkIndexWithItsFirstWrite) {
    testsupport::TempDir dir;
    std::string path = dir.file("TEST.DES");
    someSynonyms(path);
    sql(path, "DROP INDEX _member_link");
    auto hasIndex = [&] {
        std::string error;
        auto s = Storage::open(path, "", error, Storage::Use::Inspect);
        EXPECT_TRUE(s) << error;
        EXPECT_TRUE(s && checkDatabase(*s).empty());
        bool has = false;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec(db, "SELECT 1 FROM sqlite_master WHERE name = '_member_link'",
                         [](void* p, int, char**, char**) { return *static_cast<bool*>(p) = true, 0; },
                         &has, nullptr);
        sqlite3_close(db);
        return has;
    };
    // A relation linked under each synonym (more than a record stored in the
    // run keeps in memory); a second link under one of them is 11.
    auto link = [](TestDb& db) {
        uint16_t relation = 1;
        for (int i = 0; i < 20; ++i) ASSERT_EQ(db.storeSyn("NEW" + std::to_string(i)), 0);
        ASSERT_EQ(db.store("RLN", db.rec("RLN").text("RLNAME", "R").chr("RLNSET", 'R').bytes()), 0);
        ASSERT_EQ(db.run(C_SAVECURRENT, {}, nullptr, 0, &relation), 0);
        for (const char* prefix : {"OLD", "NEW"})
            for (int i = 0; i < 20; ++i) {
                ASSERT_EQ(db.fmsk("DSNAMES", prefix + std::to_string(i)), 0);
                ASSERT_EQ(db.run(C_SETOWNER, "RAWSYN"), ST_NOTFOUND);
                ASSERT_EQ(db.run(C_RESTORECURRENT, {}, nullptr, 0, &relation), 0);
                ASSERT_EQ(db.run(C_CONNECTCURRENT, "RAWSYN"), 0);
            }
        ASSERT_EQ(db.fmsk("DSNAMES", "OLD5"), 0);
        ASSERT_EQ(db.run(C_SETOWNER, "RAWSYN"), 0);
        ASSERT_EQ(db.run(C_RESTORECURRENT, {}, nullptr, 0, &relation), 0);
        EXPECT_EQ(db.run(C_CONNECTCURRENT, "RAWSYN"), ST_ALREADYMEMBER);
        ASSERT_EQ(db.run(C_SETMEMBER, "RAWSYN"), 0);
        EXPECT_EQ(db.gfo("DSNAME,RAWSYN"), "OLD5");
    };
    std::string before = dir.read("TEST.DES");
    {
        TestDb db(designDdl(), path);
        EXPECT_EQ(db.walk("DSNAMES", "DSNAME").size(), 20u);
        EXPECT_TRUE(db.engine().finish(true));
    }
    EXPECT_TRUE(dir.read("TEST.DES") == before);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(hasIndex());
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    {
        TestDb db(designDdl(), path);
        link(db);
        EXPECT_TRUE(db.engine().finish(false));
    }
    EXPECT_TRUE(dir.read("TEST.DES") == before);
    {
        TestDb db(designDdl(), path);
        link(db);
        EXPECT_TRUE(db.engine().finish(true));
    }
    EXPECT_TRUE(hasIndex());
    // Links looked up in a file without the index, by a run that writes nothing.
    sql(path, "DROP INDEX _member_link");
    before = dir.read("TEST.DES");
    {
        TestDb db(designDdl(), path);
        ASSERT_EQ(db.fmsk("DSNAMES", "NEW7"), 0);
        ASSERT_EQ(db.run(C_SETOWNER, "RAWSYN"), 0);
        ASSERT_EQ(db.run(C_SELECTMEMBER, "RAWSYN"), 0);
        EXPECT_EQ(db.run(C_CONNECTCURRENT, "RAWSYN"), ST_ALREADYMEMBER);
        EXPECT_EQ(db.run(C_ISMEMBER, "RAWSYN"), 0);
        EXPECT_TRUE(db.engine().finish(true));
    }
    EXPECT_TRUE(dir.read("TEST.DES") == before);
}
