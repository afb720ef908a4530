// The floor for the database manager's load-shaped mix: the same work done by
// a plain SQLite program, with the tables the manager keeps (a table per record
// type, one membership table ordered within each occurrence) and one prepared
// statement for each read or write that a command's result needs, nothing
// more: no currency, no checks of names, buffers or values read back, no cache
// of its own. The manager's time over this program's time is the cost of
// being a network-model manager on SQLite.
#include <sqlite3.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Set numbers as the manager's schema gives them.
constexpr int DIREFS = 0, DSNAMES = 1, DSLINKS = 19, EDISYN = 21, RAWSYN = 22, RLNSYN = 23;

// The one open connection, which run() opens and closes for each size. The helpers below all work
// on it, so a Stmt can only be built between those two points.
sqlite3* db = nullptr;

// OK, ROW and DONE all pass, so one check serves opens, prepares and steps alike. Any other code
// prints SQLite's message and ends the process, so callers carry on without testing for failure.
void need(int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "dbms_floor: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(const char* sql) { need(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }

// One prepared statement, compiled once and run many times. A use chains start(), the binds and
// row(). start() comes first because SQLite refuses a bind on a statement that has been stepped
// and not reset.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    explicit Stmt(const char* sql) {
        need(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr), sql);
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt& start() {
        sqlite3_reset(s);
        return *this;
    }
    Stmt& i(int at, int64_t v) {
        sqlite3_bind_int64(s, at, v);
        return *this;
    }
    Stmt& b(int at, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary key can be passed
        // here.
        sqlite3_bind_blob(s, at, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& t(int at, const std::string& v) {
        sqlite3_bind_text(s, at, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row to read; an INSERT or DELETE does its work in this step and gives
    // false. The row stays readable through col() and blob() until the statement is started again.
    bool row() {
        int rc = sqlite3_step(s);
        need(rc, "step");
        return rc == SQLITE_ROW;
    }
    int64_t col(int c) { return sqlite3_column_int64(s, c); }
    std::string blob(int c) {
        const void* p = sqlite3_column_blob(s, c);
        // The bytes are copied out, so the value outlives the next start(). SQLite gives a null
        // pointer for a NULL or an empty blob, and both become an empty string.
        return p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(s, c)))
                 : std::string();
    }
};

// Most significant byte first, because SQLite compares blobs byte by byte: 255 ends in 00 FF and
// 256 in 01 00, so byte order is number order.
std::string be64(uint64_t v) {
    std::string s(8, '\0');
    for (int k = 7; k >= 0; --k, v >>= 8) s[size_t(k)] = char(v & 0xFF);
    return s;
}

uint64_t fromBe64(const std::string& s) {
    uint64_t v = 0;
    for (char c : s) v = (v << 8) | uint8_t(c);
    return v;
}

// The distance between the labels of members appended one after another: the first gets GAP, the
// next twice GAP.
constexpr uint64_t GAP = uint64_t(1) << 32;

// A text sort key as the manager builds it: the text and two zero bytes.
std::string textKey(const std::string& t) { return t + std::string(2, '\0'); }

// Multiplying by an odd number modulo 2^32 maps different 32-bit numbers to different results, so
// names do not repeat, yet they arrive out of sort order: 0 gives N00000000 and 1 gives N9e3779b1.
std::string nameOf(long i) {
    char b[16];
    std::snprintf(b, sizeof b, "N%08lx", (unsigned long)((uint32_t(i) * 2654435761u)));
    return b;
}

// The processor time of this process.
double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs the mix; returns the seconds it took, and in `cpu` its processor time.
double run(long records, long& commands, double& cpu) {
    std::string path = "/tmp/dbms_floor_" + std::to_string(getpid()) + ".db";
    // A file left under this name would make the CREATE TABLE statements below fail.
    std::remove(path.c_str());
    // As the manager runs it: one thread, no locking inside SQLite.
    static const bool singleThread = [] {
        // SQLite takes these settings only before it is initialized, which the first open does;
        // the static initializer keeps later calls of run() from trying again.
        sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)singleThread;
    need(sqlite3_open(path.c_str(), &db), "open");
    exec("PRAGMA locking_mode=EXCLUSIVE");
    exec("PRAGMA synchronous=NORMAL");
    // A negative size counts KiB, so this is 32 MiB of page cache.
    exec("PRAGMA cache_size=-32768");
    exec("PRAGMA temp_store=MEMORY");
    // Without a rowid the rows themselves lie in primary key order, so an occurrence is one
    // contiguous range sorted by pos, and its first, last and next members are single seeks.
    exec("CREATE TABLE _member(setno INTEGER NOT NULL, owner INTEGER NOT NULL, pos BLOB NOT NULL, "
         "member INTEGER NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY(setno, owner, pos)) "
         "WITHOUT ROWID");
    // The way from a member back to its owners; with seq last, the owner joined first is found
    // without a sort.
    exec("CREATE INDEX _member_record ON _member(member, setno, seq)");
    exec("CREATE TABLE DITEM(id INTEGER PRIMARY KEY, DIAMEND TEXT, DIREF TEXT, DILENGTH INTEGER, "
         "DIFORMAT TEXT, DIPIC TEXT, DIMINVAL TEXT, DIMAXVAL TEXT, DIJUST TEXT, DIROUND TEXT, "
         "DIPACK TEXT, DISIGN TEXT)");
    exec("CREATE TABLE DSYNONYM(id INTEGER PRIMARY KEY, DSNAME TEXT)");
    // The whole mix is one transaction, so no single command pays for a commit.
    exec("BEGIN EXCLUSIVE");
    double seconds = 0;
    {   // the statements live in this block: they are finalized before the close
        const std::string occ = "FROM _member WHERE setno = ?1 AND owner = ?2 ";
        Stmt first(("SELECT member, pos " + occ + "ORDER BY pos LIMIT 1").c_str());
        Stmt last(("SELECT member, pos " + occ + "ORDER BY pos DESC LIMIT 1").c_str());
        Stmt next(("SELECT member, pos " + occ + "AND pos > ?3 ORDER BY pos LIMIT 1").c_str());
        Stmt atOrAfter(("SELECT member, pos " + occ + "AND pos >= ?3 ORDER BY pos LIMIT 1").c_str());
        Stmt addMember("INSERT INTO _member(setno, owner, pos, member, seq) VALUES(?1, ?2, ?3, ?4, ?5)");
        // Of several owners in a set, the lowest seq picks the one joined first.
        Stmt ownerOf("SELECT owner, pos FROM _member WHERE member = ?1 AND setno = ?2 ORDER BY seq "
                     "LIMIT 1");
        Stmt dropMemberships("DELETE FROM _member WHERE member = ?1");
        Stmt dropOwned("DELETE FROM _member WHERE setno IN (?1, ?2, ?3) AND owner = ?4");
        Stmt addItem("INSERT INTO DITEM(DIAMEND, DIREF, DILENGTH, DIFORMAT, DIPIC, DIMINVAL, DIMAXVAL, "
                     "DIJUST, DIROUND, DIPACK, DISIGN) VALUES(?1, ?2, 0, '', '', '', '', ' ', ' ', "
                     "' ', ' ')");
        Stmt itemRef("SELECT DIREF FROM DITEM WHERE id = ?1");
        Stmt addSynonym("INSERT INTO DSYNONYM(DSNAME) VALUES(?1)");
        Stmt synonymName("SELECT DSNAME FROM DSYNONYM WHERE id = ?1");
        Stmt dropSynonym("DELETE FROM DSYNONYM WHERE id = ?1");
        // One counter for all the sets. It also ends each sorted position, so members with equal
        // keys stay distinct and in the order they joined.
        int64_t seq = 1;
        // Seeks the first position not below the key and accepts it if it begins with the key; the
        // sequence number behind it is ignored. The zero bytes in the key keep AB from matching
        // ABC. On success atOrAfter still stands on the row, for the caller to read.
        auto keyed = [&](const std::string& name) {
            std::string key = textKey(name);
            return atOrAfter.start().i(1, DSNAMES).i(2, 0).b(3, key).row() &&
                   atOrAfter.blob(1).compare(0, key.size(), key) == 0;
        };
        auto start = Clock::now();
        double cpuStart = cpuNow();
        // Each pass stores two records, an item and a synonym, so 10000 records take 5000 passes.
        long objects = records / 2;
        for (long i = 0; i < objects; ++i) {
            std::string name = nameOf(i);
            keyed(name);                                                         // FMSK
            ++commands;
            // The first pass finds no item here, so it counts one command fewer.
            if (last.start().i(1, DIREFS).i(2, 0).row()) {                       // last item
                itemRef.start().i(1, last.col(0)).row();                         // GFM
                ++commands;
            }
            ++commands;
            char ref[8];
            // Padding on the left makes text order number order, and the remainder keeps the text
            // to five characters: the first item gets four blanks and a 1, while item 100000 wraps
            // to 0.
            std::snprintf(ref, sizeof ref, "%5ld", (i + 1) % 100000);
            addItem.start().t(1, "01/01/1980").t(2, ref).row();                  // store item
            // Has to be read before the synonym is inserted, which changes it. Inserts into
            // _member do not, as that table has no rowid.
            int64_t item = sqlite3_last_insert_rowid(db);
            addMember.start().i(1, DIREFS).i(2, 0).b(3, textKey(ref) + be64(uint64_t(seq)))
                .i(4, item).i(5, seq).row();
            ++seq;
            first.start().i(1, DSLINKS).i(2, item).row();                        // SOM
            addSynonym.start().t(1, name).row();                                 // store synonym
            int64_t syn = sqlite3_last_insert_rowid(db);
            addMember.start().i(1, DSNAMES).i(2, 0).b(3, textKey(name) + be64(uint64_t(seq)))
                .i(4, syn).i(5, seq).row();
            ++seq;
            uint64_t at = GAP;                                                   // connect
            // The item is new and has no members yet, so the label stays at GAP; the lookup is
            // still part of the work measured.
            if (last.start().i(1, DSLINKS).i(2, item).row()) at += fromBe64(last.blob(1));
            addMember.start().i(1, DSLINKS).i(2, item).b(3, be64(at)).i(4, syn).i(5, seq).row();
            ++seq;
            commands += 4;
            // Picks a number from 0 to i, so the name has been stored by now, though it may have
            // been erased since: i = 2 gives 15838 % 3 = 1.
            std::string other = nameOf(long((uint64_t(i) * 7919) % uint64_t(i + 1)));
            ++commands;
            // The find is counted whether it hits or not; a miss skips the rest of the pass, the
            // erase included.
            if (!keyed(other)) continue;                                         // FMSK
            int64_t found = atOrAfter.col(0);
            std::string pos = atOrAfter.blob(1);
            ownerOf.start().i(1, found).i(2, DSLINKS).row();                     // SMM
            itemRef.start().i(1, ownerOf.col(0)).row();                          // GFO
            synonymName.start().i(1, found).row();                               // GFM
            commands += 3;
            int64_t current = found;
            // Three steps along the names. Running off the end empties pos, and the following step
            // starts again at the first member: from the last name the steps give none, the first,
            // the second.
            for (int k = 0; k < 3; ++k, ++commands) {                            // FNM
                Stmt& step = pos.empty() ? first : next;
                bool more = pos.empty() ? first.start().i(1, DSNAMES).i(2, 0).row()
                                        : next.start().i(1, DSNAMES).i(2, 0).b(3, pos).row();
                current = more ? step.col(0) : 0;
                pos = more ? step.blob(1) : std::string();
            }
            // Rowids here start at 1, so a current of 0 means the third step found no member.
            if (i % 8 == 0 && current) {                                         // erase member
                // Reads the member that follows before the erase; the result is not used.
                next.start().i(1, DSNAMES).i(2, 0).b(3, pos).row();
                dropOwned.start().i(1, EDISYN).i(2, RAWSYN).i(3, RLNSYN).i(4, current).row();
                dropMemberships.start().i(1, current).row();
                dropSynonym.start().i(1, current).row();
                ++commands;
            }
        }
        // Both clocks stop before the COMMIT, so the final write to disk is not in the figures.
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = cpuNow() - cpuStart;
    }
    exec("COMMIT");
    need(sqlite3_close(db), "close");
    db = nullptr;
    std::remove(path.c_str());
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes = {10000, 199998, 1000000};
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0) {
            std::printf("usage: dbms_floor [RECORDS ...]   (default 10000 199998 1000000)\n");
            return 0;
        }
        sizes.clear();
        for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    }
    std::printf("Load-shaped mix in plain SQLite\n");
    std::printf("%10s %10s %9s %9s %10s\n", "records", "commands", "seconds", "cpu s", "ns/command");
    for (long n : sizes) {
        // Starts at 0 for each size because run() only adds to it.
        long commands = 0;
        double cpu = 0;
        double s = run(n, commands, cpu);
        std::printf("%10ld %10ld %9.2f %9.2f %10.0f\n", n, commands, s, cpu,
                    s * 1e9 / double(commands));
        // Shows each row as soon as its size is done, even when the output goes to a file or a
        // pipe.
        std::fflush(stdout);
    }
    return 0;
}
