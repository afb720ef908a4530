// The SQLite storage of a design database: record tables, the membership table,
// the stored DDL, the lock, the run's transaction, and the checks of what is
// read back from the file.
#include "dbms/Storage.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "dmlcontract/contract.h"
#include "pc/cp437.h"

namespace dbms {

namespace {

constexpr const char* MAGIC = "design database 1";
constexpr size_t CACHE_LIMIT = 20000;
constexpr size_t DAMAGE_LIMIT = 100;   // damage lines kept for the check
// Memberships a record stored in this run keeps in memory; one that joins
// more is looked up in the file, through its indexes, like any other.
constexpr size_t FRESH_JOINS = 32;

// The index that finds a record's membership in one occurrence. Databases
// made by earlier builds lack it: a run makes it with its first write.
constexpr const char* LINK_INDEX = "_member_link";
constexpr const char* LINK_INDEX_SQL = "CREATE INDEX _member_link ON _member(member, setno, owner)";

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

bool fileExists(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

bool hasSqliteHeader(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[16] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

// The folder a path names its file in.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A file the run cannot write: no write permission for this user, or (as the
// DOS layer sees it, even for a user the host would let write) no write bit
// at all; or a folder in which the rollback journal cannot be made.
bool readOnly(const std::string& path, const struct stat& st) {
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0 ||
           ::access(folderOf(path).c_str(), W_OK) != 0;
}

// A rollback journal beside the file whose header is whole: the run's rollback
// did not finish (SQLite does not report that), and the next program that
// opens the file for writing puts it back as it was.
bool hotJournal(const std::string& path) {
    FILE* f = std::fopen((path + "-journal").c_str(), "rb");
    if (!f) return false;
    static const unsigned char MAGIC[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    unsigned char head[8] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == sizeof head && std::memcmp(head, MAGIC, sizeof head) == 0;
}

uint64_t labelOf(const std::string& pos) {
    uint64_t v = 0;
    for (size_t i = 0; i < LABEL_BYTES && i < pos.size(); ++i) v = (v << 8) | uint8_t(pos[i]);
    return v;
}

}  // namespace

// A prepared statement. Each use binds every parameter anew, steps, and resets
// the statement before the values bound go out of scope, so that blobs and
// ASCII texts are bound in place, without a copy.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, int& rc, uint64_t* uses)
        : uses_(uses) {
        rc = sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s_,
                                nullptr);
    }
    ~Statement() { sqlite3_finalize(s_); }
    // Ready for a use (a statement that has not been stepped since its last
    // reset is ready as it is).
    Statement& start() {
        if (stepped_) sqlite3_reset(s_);
        stepped_ = false;
        return *this;
    }
    Statement& bind(int i, int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Statement& bindBlob(int i, const std::string& b) {
        sqlite3_bind_blob(s_, i, b.data(), int(b.size()), SQLITE_STATIC);
        return *this;
    }
    Statement& bindBlob(int i, const void* p, int n) {
        sqlite3_bind_blob(s_, i, p, n, SQLITE_STATIC);
        return *this;
    }
    Statement& bindTextInPlace(int i, const void* p, int n) {
        sqlite3_bind_text(s_, i, static_cast<const char*>(p), n, SQLITE_STATIC);
        return *this;
    }
    Statement& bindText(int i, const std::string& t) {
        sqlite3_bind_text(s_, i, t.data(), int(t.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() {
        if (!stepped_) ++*uses_;
        stepped_ = true;
        return sqlite3_step(s_);
    }
    int type(int c) { return sqlite3_column_type(s_, c); }
    int64_t integer(int c) { return sqlite3_column_int64(s_, c); }
    std::string blob(int c) {
        const void* p = sqlite3_column_blob(s_, c);
        int n = sqlite3_column_bytes(s_, c);
        return p ? std::string(static_cast<const char*>(p), size_t(n)) : std::string();
    }
    std::string text(int c) { return std::string(textView(c)); }
    std::string_view textView(int c) {
        const unsigned char* p = sqlite3_column_text(s_, c);
        int n = sqlite3_column_bytes(s_, c);
        return p ? std::string_view(reinterpret_cast<const char*>(p), size_t(n)) : std::string_view();
    }
    void blobInto(int c, std::string& out) {
        const void* p = sqlite3_column_blob(s_, c);
        int n = sqlite3_column_bytes(s_, c);
        out.assign(p ? static_cast<const char*>(p) : "", p ? size_t(n) : 0);
    }

private:
    sqlite3_stmt* s_ = nullptr;
    uint64_t* uses_;
    bool stepped_ = false;
};

Storage::~Storage() { close(false); }

// ---- Opening

std::unique_ptr<Storage> Storage::open(const std::string& path, std::string_view ddlForNew,
                                       std::string& error, Use use) {
    // Every program runs its commands on one thread: SQLite need not lock.
    static const bool singleThread = [] {
        sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)singleThread;
    std::unique_ptr<Storage> s(new Storage());
    s->path_ = path;
    struct stat st {};
    bool exists = fileExists(path, st);
    if (!exists && use == Use::Inspect) {
        error = path + ": no such file";
        return nullptr;
    }
    if (!exists && ddlForNew.empty()) {
        error = "the design database " + path + " does not exist";
        return nullptr;
    }
    // A new database is made in a file of its own beside the path and put
    // under the path only when a run commits something into it (close), so
    // that a run that stores nothing, fails or is killed leaves no file there.
    s->workPath_ = exists ? path : path + ".new-" + std::to_string(::getpid());
    s->madeNew_ = !exists;
    if (s->madeNew_) {   // what a killed run of this number left
        std::remove(s->workPath_.c_str());
        std::remove((s->workPath_ + "-journal").c_str());
    }
    if (exists && !hasSqliteHeader(path)) {
        error = "the file " + path + " is not a design database (or it is damaged)";
        return nullptr;
    }
    if (exists && use == Use::Run && readOnly(path, st)) {
        error = "the design database " + path + " is read-only";
        return nullptr;
    }
    // The tool only reads, but opens a file it may write for writing, so that
    // SQLite can finish a rollback that a failed run left behind.
    int flags = use == Use::Inspect && readOnly(path, st)
                    ? SQLITE_OPEN_READONLY
                    : SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
    // A file that this open makes goes again when the open fails, so that no
    // empty or half-made database is left for the next run to be refused;
    // one that another program holds (it made the file first) stays.
    auto fail = [&](const std::string& why, bool made = true) -> std::unique_ptr<Storage> {
        error = why;
        if (!exists && made) {
            s->stmts_.clear();
            if (s->db_) sqlite3_close(s->db_);
            s->db_ = nullptr;
            s->open_ = false;
            std::remove(s->workPath_.c_str());
        }
        return nullptr;
    };
    if (sqlite3_open_v2(s->workPath_.c_str(), &s->db_, flags, nullptr) != SQLITE_OK)
        return fail("the design database " + path + " cannot be opened: " +
                    (s->db_ ? sqlite3_errmsg(s->db_) : "out of memory"));
    sqlite3_extended_result_codes(s->db_, 0);
    s->exec("PRAGMA locking_mode=EXCLUSIVE");
    s->exec("PRAGMA synchronous=NORMAL");
    s->exec("PRAGMA cache_size=-32768");
    s->exec("PRAGMA temp_store=MEMORY");
    s->clearFailure();
    // A run holds the file locked for writing from the start; the tool takes
    // a read lock with its first read.
    int rc = sqlite3_exec(s->db_, use == Use::Run ? "BEGIN EXCLUSIVE" : "BEGIN", nullptr, nullptr,
                          nullptr);
    if (rc == SQLITE_OK && use == Use::Inspect)
        rc = sqlite3_exec(s->db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return fail("the design database " + path + " is in use by another program", false);
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
        return fail("the design database " + path + " is damaged");
    if (rc != SQLITE_OK)
        return fail("the design database " + path + " cannot be used: " + sqlite3_errmsg(s->db_));
    s->open_ = true;
    std::string why;
    bool ok = exists ? s->loadExisting(use, why) : s->initNew(ddlForNew, why);
    if (!ok) {
        s->exec("ROLLBACK");
        s->open_ = false;
        return fail(why);
    }
    s->changesAtBegin_ = sqlite3_total_changes64(s->db_);
    return s;
}

bool Storage::initNew(std::string_view ddl, std::string& error) {
    auto schema = Schema::compile(ddl, error);
    if (!schema) {
        error = "the schema cannot be compiled: " + error;
        return false;
    }
    schema_ = std::move(*schema);
    bool ok = exec("CREATE TABLE _meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)") &&
              exec("CREATE TABLE _set(setno INTEGER PRIMARY KEY, name TEXT NOT NULL)") &&
              exec("CREATE TABLE _member(setno INTEGER NOT NULL, owner INTEGER NOT NULL, "
                   "pos BLOB NOT NULL, member INTEGER NOT NULL, seq INTEGER NOT NULL, "
                   "PRIMARY KEY(setno, owner, pos)) WITHOUT ROWID") &&
              exec("CREATE INDEX _member_record ON _member(member, setno, seq)") &&
              exec(LINK_INDEX_SQL);
    for (const RecordType& r : schema_.records()) {
        std::string sql = "CREATE TABLE " + quoted(r.name) + "(id INTEGER PRIMARY KEY";
        for (const Field& f : r.fields) {
            if (f.kind == FieldKind::Filler) continue;
            const char* type = f.kind == FieldKind::Word ? " INTEGER"
                               : f.kind == FieldKind::Bytes ? " BLOB" : " TEXT";
            sql += ", " + quoted(f.name) + type;
        }
        sql += ")";
        ok = ok && exec(sql.c_str());
    }
    if (ok) {
        Statement* m = stmt("INSERT INTO _meta(key, value) VALUES(?, ?)");
        Statement* st = stmt("INSERT INTO _set(setno, name) VALUES(?, ?)");
        ok = m && st;
        ok = ok && m->start().bindText(1, "magic").bindText(2, MAGIC).step() == SQLITE_DONE;
        ok = ok && m->start().bindText(1, "ddl").bindText(2, std::string(ddl)).step() == SQLITE_DONE;
        for (size_t i = 0; ok && i < schema_.sets().size(); ++i)
            ok = st->start().bind(1, int64_t(i)).bindText(2, schema_.sets()[i].name).step() ==
                 SQLITE_DONE;
        if (m) m->start();
        if (st) st->start();
    }
    ok = ok && exec("COMMIT");
    if (!ok) {
        error = "the design database " + path_ + " cannot be created: " + sqlite3_errmsg(db_);
        return false;
    }
    open_ = false;
    if (!exec("BEGIN EXCLUSIVE")) {
        error = "the design database " + path_ + " cannot be used: " + sqlite3_errmsg(db_);
        return false;
    }
    open_ = true;
    linkIndex_ = linkIndexAtStart_ = true;
    return prepareAll(error);
}

bool Storage::loadExisting(Use use, std::string& error) {
    const std::string notOurs = "the file " + path_ + " is not a design database (or it is damaged)";
    const std::string hurt = "the design database " + path_ + " is damaged";
    Statement* m = stmt("SELECT value FROM _meta WHERE key = ?");
    if (!m || m->start().bindText(1, "magic").step() != SQLITE_ROW || m->text(0) != MAGIC) {
        error = notOurs;
        return false;
    }
    if (m->start().bindText(1, "ddl").step() != SQLITE_ROW) {
        error = notOurs;
        return false;
    }
    std::string ddl = m->text(0);
    std::string why;
    auto schema = Schema::compile(ddl, why);
    if (!schema) {
        error = notOurs + ": its schema does not compile: " + why;
        return false;
    }
    schema_ = std::move(*schema);
    // A cheap check that the file is whole: its pages are all there.
    Statement* pc = stmt("PRAGMA page_count");
    Statement* ps = stmt("PRAGMA page_size");
    struct stat st {};
    fileExists(path_, st);
    if (!pc || !ps || pc->start().step() != SQLITE_ROW || ps->start().step() != SQLITE_ROW ||
        pc->integer(0) * ps->integer(0) > int64_t(st.st_size)) {
        error = hurt;
        return false;
    }
    pc->start();
    ps->start();
    // A run reads every page once before it begins: a file damaged where the
    // run never looks is refused, not written to. The tool's check looks at
    // the pages itself and reports what it finds.
    // The record numbers are checked row by row as the tool reads them.
    if (use == Use::Run) {
        std::vector<std::string> faults = fileCheck();
        if (!faults.empty()) {
            error = hurt + " (" + faults.front() + ")";
            return false;
        }
    }
    if (!schemaObjectsWhole(why) || (use == Use::Run && !rowsInRange(why)) || !prepareAll(why)) {
        error = hurt + ": " + why;
        return false;
    }
    // The next sequence number, as the last run left it (a database written
    // before it was kept there: one above the highest in use).
    if (m->start().bindText(1, "seq").step() == SQLITE_ROW) {
        std::string v = m->text(0);
        bool digits = !v.empty() && v.size() <= 18;
        seq_ = 0;
        for (char c : v) {
            digits = digits && c >= '0' && c <= '9';
            if (digits) seq_ = seq_ * 10 + (c - '0');
        }
        if (!digits || seq_ < 1) {
            error = hurt + ": its next sequence number is " + v;
            return false;
        }
    } else {
        Statement* mx = stmt("SELECT max(seq) FROM _member");
        if (!mx || mx->start().step() != SQLITE_ROW || mx->integer(0) < 0) {
            error = hurt;
            return false;
        }
        seq_ = mx->integer(0) + 1;
        mx->start();
    }
    m->start();
    // Numbers already in use would be drawn again.
    Statement* top = stmt("SELECT max(seq) FROM _member");
    if (!top || top->start().step() != SQLITE_ROW || top->integer(0) >= seq_) {
        error = hurt + ": sequence numbers beyond the next one are in use";
        return false;
    }
    top->start();
    seqAtStart_ = seq_;
    clearFailure();
    return true;
}

// The manager's own tables and the index the finds of a record's memberships
// rely on, a table for every record type, and the set numbers as the schema
// gives them.
bool Storage::schemaObjectsWhole(std::string& why) {
    std::set<std::string> tables, indexes;
    Statement* objects = stmt("SELECT type, name FROM sqlite_master");
    if (!objects) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    Statement& q = objects->start();
    while (q.step() == SQLITE_ROW) (q.text(0) == "index" ? indexes : tables).insert(q.text(1));
    q.start();
    for (const char* t : {"_meta", "_set", "_member"})
        if (!tables.count(t)) {
            why = std::string("its table ") + t + " is missing";
            return false;
        }
    for (const RecordType& r : schema_.records())
        if (!tables.count(r.name)) {
            why = "its table " + r.name + " is missing";
            return false;
        }
    Statement* cols = stmt("SELECT group_concat(name, ',') FROM pragma_index_info('_member_record')");
    if (!indexes.count("_member_record") || !cols || cols->start().step() != SQLITE_ROW ||
        cols->text(0) != "member,setno,seq") {
        why = "its index _member_record is missing";
        if (cols) cols->start();
        return false;
    }
    cols->start();
    // The link index, when the file has it, is the one this build makes.
    linkIndex_ = linkIndexAtStart_ = indexes.count(LINK_INDEX) > 0;
    Statement* link = stmt("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
    if (linkIndex_ && (!link || link->start().bindText(1, LINK_INDEX).step() != SQLITE_ROW ||
                       link->text(0) != LINK_INDEX_SQL)) {
        why = std::string("its index ") + LINK_INDEX + " is not the one it should be";
        if (link) link->start();
        return false;
    }
    if (link) link->start();
    Statement* sets = stmt("SELECT setno, name FROM _set ORDER BY setno");
    if (!sets) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    Statement& s = sets->start();
    size_t n = 0;
    while (s.step() == SQLITE_ROW) {
        if (n >= schema_.sets().size() || s.integer(0) != int64_t(n) ||
            s.text(1) != schema_.sets()[n].name) {
            why = "its set table does not match its schema";
            s.start();
            return false;
        }
        ++n;
    }
    s.start();
    if (n != schema_.sets().size()) {
        why = "its set table does not match its schema";
        return false;
    }
    return true;
}

// Row numbers fit the database keys: a row at the top of the range would make
// the next store draw a number that runs into the key's record type. And the
// membership table names only sets and records there can be.
bool Storage::rowsInRange(std::string& why) {
    for (const RecordType& r : schema_.records()) {
        Statement* q = stmt("SELECT min(id), max(id) FROM " + quoted(r.name));
        if (!q || q->start().step() != SQLITE_ROW) {
            why = sqlite3_errmsg(db_);
            return false;
        }
        bool empty = q->type(1) == SQLITE_NULL;
        int64_t lo = q->integer(0), hi = q->integer(1);
        q->start();
        if (!empty && (lo < 1 || hi >= ROW_LIMIT - 1)) {
            why = "a record of " + r.name + " has the number " + std::to_string(lo < 1 ? lo : hi);
            return false;
        }
    }
    // Set numbers and members of the membership table, from the ends of its
    // key and of its index (the finer checks come when a row is read).
    int64_t sets = int64_t(schema_.sets().size());
    int64_t lowest = int64_t(makeKey(0, 1)), beyond = int64_t(makeKey(int(schema_.records().size()), 0));
    Statement* q = stmt("SELECT (SELECT min(setno) FROM _member), (SELECT max(setno) FROM _member), "
                        "(SELECT min(member) FROM _member), (SELECT max(member) FROM _member)");
    if (!q || q->start().step() != SQLITE_ROW) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    bool empty = q->type(0) == SQLITE_NULL;
    int64_t setLo = q->integer(0), setHi = q->integer(1), memLo = q->integer(2), memHi = q->integer(3);
    q->start();
    if (empty) return true;
    if (setLo < 0 || setHi >= sets) {
        why = "a membership names the set number " + std::to_string(setLo < 0 ? setLo : setHi);
        return false;
    }
    if (memLo < lowest || memHi >= beyond) {
        why = "a membership names the member " + std::to_string(memLo < lowest ? memLo : memHi) +
              ", which is no record";
        return false;
    }
    return true;
}

bool Storage::prepareAll(std::string& error) {
    auto need = [&](Statement*& into, const std::string& sql) {
        into = stmt(sql);
        if (!into && error.empty()) error = sqlite3_errmsg(db_);
        return into != nullptr;
    };
    bool ok = true;
    const std::string occ = "FROM _member WHERE setno = ?1 AND owner = ?2 ";
    ok &= need(first_, "SELECT member, pos " + occ + "ORDER BY pos LIMIT 1");
    ok &= need(last_, "SELECT member, pos " + occ + "ORDER BY pos DESC LIMIT 1");
    ok &= need(next_, "SELECT member, pos " + occ + "AND pos > ?3 ORDER BY pos LIMIT 1");
    ok &= need(prior_, "SELECT member, pos " + occ + "AND pos < ?3 ORDER BY pos DESC LIMIT 1");
    ok &= need(atOrAfter_, "SELECT member, pos " + occ + "AND pos >= ?3 ORDER BY pos LIMIT 1");
    ok &= need(following_,
               "SELECT member, pos, seq " + occ + "AND pos > ?3 ORDER BY pos LIMIT ?4");
    ok &= need(occurrence_, "SELECT member, pos " + occ + "ORDER BY pos");
    ok &= need(count_, "SELECT count(*) " + occ);
    ok &= need(removeOcc_, "DELETE " + occ);
    ok &= need(insertMember_,
               "INSERT INTO _member(setno, owner, pos, member, seq) VALUES(?1, ?2, ?3, ?4, ?5)");
    ok &= need(removeMember_, "DELETE " + occ + "AND pos = ?3");
    ok &= need(removeRange_, "DELETE " + occ + "AND pos > ?3 AND pos <= ?4");
    ok &= need(membershipsAll_,
               "SELECT setno, owner, pos, seq FROM _member WHERE member = ?1 ORDER BY setno, seq");
    ok &= need(membershipsSet_, "SELECT setno, owner, pos, seq FROM _member "
                                "WHERE member = ?1 AND setno = ?2 ORDER BY seq LIMIT ?3");
    // Only what the link index holds, so that SQLite reads it alone.
    ok &= need(membership_, "SELECT pos FROM _member "
                            "WHERE member = ?1 AND setno = ?2 AND owner = ?3 LIMIT 1");
    ok &= need(owners_, "SELECT DISTINCT owner FROM _member WHERE setno = ?1 ORDER BY owner");
    typeStmts_.assign(schema_.records().size(), TypeStatements{});
    for (size_t t = 0; ok && t < schema_.records().size(); ++t) {
        const RecordType& r = schema_.records()[t];
        std::string cols, marks, sets;
        int n = 0;
        for (const Field& f : r.fields) {
            if (f.kind == FieldKind::Filler) continue;
            ++n;
            cols += (cols.empty() ? "" : ", ") + quoted(f.name);
            marks += (marks.empty() ? "?" : ", ?");
            sets += (sets.empty() ? "" : ", ") + quoted(f.name) + " = ?" + std::to_string(n);
        }
        std::string table = quoted(r.name);
        TypeStatements& ts = typeStmts_[t];
        ok &= need(ts.select, "SELECT " + cols + " FROM " + table + " WHERE id = ?1");
        ok &= need(ts.insert, "INSERT INTO " + table + "(" + cols + ") VALUES(" + marks + ")");
        ok &= need(ts.update, "UPDATE " + table + " SET " + sets + " WHERE id = ?" +
                                  std::to_string(n + 1));
        ok &= need(ts.remove, "DELETE FROM " + table + " WHERE id = ?1");
        ok &= need(ts.all, "SELECT id, " + cols + " FROM " + table + " ORDER BY id");
    }
    return ok;
}

std::vector<std::string> Storage::fileCheck(bool thorough) {
    std::vector<std::string> faults;
    Statement* ck = stmt(thorough ? "PRAGMA integrity_check" : "PRAGMA quick_check");
    if (!ck) return {"file: " + std::string(sqlite3_errmsg(db_))};
    Statement& q = ck->start();
    int rc;
    // A row may hold several lines, under a heading that names the database.
    while ((rc = q.step()) == SQLITE_ROW) {
        std::string text = q.text(0);
        if (text == "ok") continue;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.rfind("*** in database", 0) != 0)
                faults.push_back("file: " + line);
            at = end + 1;
        }
    }
    if (rc != SQLITE_DONE) faults.push_back("file: " + std::string(sqlite3_errmsg(db_)));
    q.start();
    return faults;
}

// ---- Failures and the end of the run

void Storage::fail(int rc) {
    if (failure_ == 0) {
        failure_ = rc == SQLITE_FULL ? uint16_t(ST_DBFULL) : uint16_t(ST_STORAGE);
        failureText_ = rc == SQLITE_FULL ? "disk full" : sqlite3_errmsg(db_);
    }
}

void Storage::damaged(const std::string& what) {
    if (!damaged_) damage_ = what;
    damaged_ = true;
    if (failure_ == 0) {
        failure_ = ST_STORAGE;
        failureText_ = what;
    }
    if (damageLines_.size() < DAMAGE_LIMIT &&
        std::find(damageLines_.begin(), damageLines_.end(), what) == damageLines_.end())
        damageLines_.push_back(what);
}

bool Storage::exec(const char* sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK) fail(rc);
    return rc == SQLITE_OK;
}

Statement* Storage::stmt(const std::string& sql) {
    auto it = stmts_.find(sql);
    if (it != stmts_.end()) return it->second.get();
    int rc = 0;
    auto s = std::make_unique<Statement>(db_, sql, rc, &statements_);
    if (rc != SQLITE_OK) return nullptr;
    Statement* p = s.get();
    stmts_[sql] = std::move(s);
    return p;
}

// The first write of a run on a file that an earlier build made adds the link
// index to it, in the run's transaction: a run that writes nothing leaves the
// file as it was (and a read-only file is never written), and a run that
// fails takes the index back with the rest. Until then a membership is found
// through the record's memberships in the set, which the other index holds.
bool Storage::readyToWrite() {
    if (linkIndex_) return true;
    if (!exec(LINK_INDEX_SQL)) return false;
    linkIndex_ = true;
    return true;
}

// Writes the next sequence number into the transaction, so that the next run
// starts from it without reading the membership table.
bool Storage::keepSequence() {
    Statement* k = stmt("INSERT OR REPLACE INTO _meta(key, value) VALUES('seq', ?1)");
    if (!k) return false;
    int rc = k->start().bindText(1, std::to_string(seq_)).step();
    k->start();
    if (rc != SQLITE_DONE) fail(rc);
    return rc == SQLITE_DONE;
}

void Storage::forgetRun() {
    cache_.clear();
    for (Fresh& f : fresh_) f = Fresh{};
}

bool Storage::rollback() {
    forgetRun();
    linkIndex_ = linkIndexAtStart_;   // made in the run: undone with it
    bool ok = exec("ROLLBACK");
    open_ = false;
    if (exec("BEGIN EXCLUSIVE")) open_ = true;
    changesAtBegin_ = sqlite3_total_changes64(db_);
    // The sequence goes on from where it was: numbers stay unique and rising.
    return ok && open_;
}

bool Storage::stored() const {
    return db_ && open_ && (sqlite3_total_changes64(db_) != changesAtBegin_ || seq_ != seqAtStart_);
}

// Puts the new database under its path: it must still be free (another
// program may have made a database there meanwhile, which is not replaced).
bool Storage::placeNew() {
    if (::link(workPath_.c_str(), path_.c_str()) == 0) {
        std::remove(workPath_.c_str());
        return true;
    }
    int error = errno;
    if (error != EEXIST && ::access(path_.c_str(), F_OK) != 0 &&
        std::rename(workPath_.c_str(), path_.c_str()) == 0)
        return true;   // a file system without links
    endError_ = "the design database " + path_ + " could not be made: " +
                (error == EEXIST ? std::string("another program made a file of that name during the run")
                                 : std::string(std::strerror(error)));
    std::remove(workPath_.c_str());
    return false;
}

bool Storage::close(bool commitChanges) {
    if (!db_) return endError_.empty();
    bool ok = true;
    // A new database that nothing was stored in is not kept.
    bool keepNew = false;
    if (open_ && madeNew_ && !keepEmpty_ && !stored()) commitChanges = false;
    if (open_) {
        clearFailure();
        if (commitChanges && !damaged_) {
            keepNew = madeNew_;
            // A run that stored nothing leaves the file as it was.
            if (!((seq_ == seqAtStart_ || keepSequence()) && exec("COMMIT"))) {
                ok = false;
                keepNew = false;
                endError_ = "the design database " + path_ + " could not be written: " + failureText_;
                if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        } else if (!exec("ROLLBACK")) {
            ok = false;
            endError_ = "the design database " + path_ + " could not be rolled back: " + failureText_;
        } else if (commitChanges) {
            ok = false;
            endError_ = "the design database " + path_ + " is damaged (" + damage_ +
                        "): nothing of this run was written";
        }
        // The lock is still held: no other program has made a journal.
        if (hotJournal(workPath_) && (ok || endError_.empty())) {
            ok = false;
            endError_ = "the design database " + path_ +
                        " could not be rolled back (a write to it failed); the next run that "
                        "opens it puts it back as it was before this one";
        }
    }
    open_ = false;
    forgetRun();
    stmts_.clear();
    typeStmts_.clear();
    if (sqlite3_close(db_) != SQLITE_OK && ok) {
        ok = false;
        endError_ = "the design database " + path_ + " could not be closed: " + sqlite3_errmsg(db_);
        keepNew = false;
    }
    db_ = nullptr;
    if (madeNew_) {
        madeNew_ = false;
        if (keepNew && ok) return placeNew();
        std::remove(workPath_.c_str());
    }
    return ok;
}

// ---- Checks of what is read back

bool Storage::validKey(DbKey k, const char* what) {
    int t = keyType(k);
    int64_t row = keyRow(k);
    if (t >= 0 && size_t(t) < schema_.records().size() && row >= 1) return true;
    damaged(std::string(what) + " " + std::to_string(int64_t(k)) + " names no record");
    return false;
}

bool Storage::validOwner(int set, DbKey owner) {
    const SetType& s = schema_.sets()[size_t(set)];
    if (s.systemOwned) {
        if (owner == SYSTEM) return true;
        damaged("set " + s.name + " has an owner " + std::to_string(int64_t(owner)) +
                " besides the system");
        return false;
    }
    if (!validKey(owner, ("an owner in set " + s.name + ",").c_str())) return false;
    if (s.hasOwnerType(keyType(owner))) return true;
    damaged("set " + s.name + " has an owner of record type " +
            schema_.records()[size_t(keyType(owner))].name);
    return false;
}

bool Storage::validMember(int set, DbKey member, const std::string& pos) {
    const SetType& s = schema_.sets()[size_t(set)];
    if (!validKey(member, ("a member in set " + s.name + ",").c_str())) return false;
    if (s.memberSlot(keyType(member)) < 0) {
        damaged("set " + s.name + " has a member of record type " +
                schema_.records()[size_t(keyType(member))].name);
        return false;
    }
    bool placeOk = s.sorted ? pos.size() >= SEQ_BYTES + 1
                            : pos.size() == LABEL_BYTES && labelOf(pos) < POS_LIMIT;
    if (!placeOk) damaged("set " + s.name + " has a member at a place of " +
                          std::to_string(pos.size()) + " bytes that cannot be right");
    return placeOk;
}

bool Storage::memberRow(Statement& s, int set, Member& m, int rc) {
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) fail(rc);
        return false;
    }
    m.record = DbKey(s.integer(0));
    s.blobInto(1, m.pos);
    return validMember(set, m.record, m.pos);
}

// ---- Records

namespace {

// Characters that are the same in the PC's code page and in UTF-8.
bool ascii(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] >= 0x80) return false;
    return true;
}

// Binds a text of the record (CP437) as UTF-8: in place when it is ASCII.
void bindCp437(Statement& s, int i, const uint8_t* p, size_t n) {
    if (ascii(p, n)) s.bindTextInPlace(i, p, int(n));
    else s.bindText(i, pc::cp437::toUtf8({reinterpret_cast<const char*>(p), n}));
}

// A text column (UTF-8) in the PC's code page.
std::string columnCp437(Statement& s, int c) {
    std::string_view t = s.textView(c);
    return ascii(t.data(), t.size()) ? std::string(t) : pc::cp437::fromUtf8(t);
}

// Binds a record's named fields to the statement's parameters 1..n.
void bindFields(Statement& s, const RecordType& r, const uint8_t* data) {
    int n = 0;
    for (const Field& f : r.fields) {
        const uint8_t* p = data + f.offset;
        switch (f.kind) {
        case FieldKind::Filler:
            continue;
        case FieldKind::Text:
            bindCp437(s, ++n, p + 1, p[0] <= f.max ? p[0] : f.max);
            break;
        case FieldKind::Word:
            s.bind(++n, int16_t(uint16_t(p[0] | (p[1] << 8))));
            break;
        case FieldKind::Char:
            bindCp437(s, ++n, p, 1);
            break;
        case FieldKind::Date:
            bindCp437(s, ++n, p, 10);
            break;
        case FieldKind::Bytes:
            s.bindBlob(++n, p, f.size);
            break;
        }
    }
}

// Builds a record image from the columns first..; the bytes without meaning
// (text positions past the length, fillers) are zero, but for the filler
// behind a character, a blank. A column that cannot be the field's value
// (another type, a number or text that does not fit) gives false and `why`.
bool columnsToRecord(Statement& s, int first, const RecordType& r, uint8_t* out, std::string& why) {
    std::memset(out, 0, r.length);
    int c = first;
    for (const Field& f : r.fields) {
        uint8_t* p = out + f.offset;
        if (f.kind == FieldKind::Filler) continue;
        int type = s.type(c);
        bool fits = true;
        switch (f.kind) {
        case FieldKind::Text: {
            std::string t = columnCp437(s, c);
            fits = type == SQLITE_TEXT && t.size() <= f.max;
            p[0] = uint8_t(fits ? t.size() : 0);
            if (fits) std::memcpy(p + 1, t.data(), t.size());
            break;
        }
        case FieldKind::Word: {
            int64_t v = s.integer(c);
            fits = type == SQLITE_INTEGER && v >= -32768 && v <= 32767;
            auto u = uint16_t(int16_t(v));
            p[0] = uint8_t(u & 0xFF);
            p[1] = uint8_t(u >> 8);
            break;
        }
        case FieldKind::Char: {
            std::string t = columnCp437(s, c);
            fits = type == SQLITE_TEXT && t.size() == 1;
            p[0] = fits ? uint8_t(t[0]) : uint8_t(' ');
            p[1] = ' ';
            break;
        }
        case FieldKind::Date: {
            std::string t = columnCp437(s, c);
            fits = type == SQLITE_TEXT && t.size() == 10;
            if (fits) std::memcpy(p, t.data(), 10);
            break;
        }
        default: {
            std::string b = s.blob(c);
            fits = type == SQLITE_BLOB && b.size() == f.size;
            if (fits) std::memcpy(p, b.data(), f.size);
            break;
        }
        }
        ++c;
        if (!fits) {
            why = "the field " + f.name + " of a " + r.name + " record holds a value that cannot be right";
            return false;
        }
    }
    return true;
}

// The image of a record as a read gives it back, made without reading: the
// meaningful bytes as given, the others as columnsToRecord makes them. (Text
// conversion to the file and back is exact: every code has a character.)
void storedImage(const RecordType& r, const uint8_t* data, uint8_t* out) {
    std::memset(out, 0, r.length);
    for (const Field& f : r.fields) {
        const uint8_t* p = data + f.offset;
        uint8_t* q = out + f.offset;
        switch (f.kind) {
        case FieldKind::Filler:
            break;
        case FieldKind::Text: {
            size_t len = p[0] <= f.max ? p[0] : f.max;
            q[0] = uint8_t(len);
            std::memcpy(q + 1, p + 1, len);
            break;
        }
        case FieldKind::Char:
            q[0] = p[0];
            q[1] = ' ';
            break;
        default:
            std::memcpy(q, p, f.size);
            break;
        }
    }
}

}  // namespace

void Storage::cachePut(DbKey k, const uint8_t* data, size_t n) {
    if (cache_.size() >= CACHE_LIMIT) cache_.clear();
    cache_[k].assign(reinterpret_cast<const char*>(data), n);
}

bool Storage::sound(DbKey k, std::string& image) {
    int type = keyType(k);
    if (type < 0 || size_t(type) >= schema_.records().size() || keyRow(k) < 1) return false;
    image.resize(schema_.records()[size_t(type)].length);
    return readRecord(k, reinterpret_cast<uint8_t*>(image.data()));
}

DbKey Storage::insertRecord(int type, const uint8_t* data) {
    if (!readyToWrite()) return NO_RECORD;
    const RecordType& r = schema_.records()[size_t(type)];
    Statement& s = typeStmts_[size_t(type)].insert->start();
    bindFields(s, r, data);
    int rc = s.step();
    s.start();
    if (rc != SQLITE_DONE) {
        fail(rc);
        return NO_RECORD;
    }
    int64_t row = sqlite3_last_insert_rowid(db_);
    if (row < 1 || row >= ROW_LIMIT) {
        damaged("a new " + r.name + " record got the number " + std::to_string(row));
        return NO_RECORD;
    }
    DbKey k = makeKey(type, row);
    std::string image(r.length, '\0');
    storedImage(r, data, reinterpret_cast<uint8_t*>(image.data()));
    cachePut(k, reinterpret_cast<const uint8_t*>(image.data()), r.length);
    fresh_[freshNext_] = Fresh{k, {}, 0};
    freshNext_ = (freshNext_ + 1) % fresh_.size();
    return k;
}

bool Storage::readRecord(DbKey k, uint8_t* out) {
    int type = keyType(k);
    if (type < 0 || size_t(type) >= schema_.records().size()) return false;
    const RecordType& r = schema_.records()[size_t(type)];
    auto it = cache_.find(k);
    if (it != cache_.end()) {
        std::memcpy(out, it->second.data(), r.length);
        return true;
    }
    Statement& s = typeStmts_[size_t(type)].select->start().bind(1, keyRow(k));
    int rc = s.step();
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) fail(rc);
        s.start();
        return false;
    }
    std::string why;
    bool ok = columnsToRecord(s, 0, r, out, why);
    s.start();
    if (!ok) {
        damaged(why);
        return false;
    }
    cachePut(k, out, r.length);
    return true;
}

bool Storage::writeRecord(DbKey k, const uint8_t* data) {
    if (!readyToWrite()) return false;
    int type = keyType(k);
    const RecordType& r = schema_.records()[size_t(type)];
    Statement& s = typeStmts_[size_t(type)].update->start();
    bindFields(s, r, data);
    int n = 0;
    for (const Field& f : r.fields)
        if (f.kind != FieldKind::Filler) ++n;
    s.bind(n + 1, keyRow(k));
    int rc = s.step();
    s.start();
    cache_.erase(k);
    if (rc != SQLITE_DONE) {
        fail(rc);
        return false;
    }
    return true;
}

bool Storage::deleteRecord(DbKey k) {
    if (!readyToWrite()) return false;
    int type = keyType(k);
    cache_.erase(k);
    if (Fresh* f = freshOf(k)) *f = Fresh{};
    int rc = typeStmts_[size_t(type)].remove->start().bind(1, keyRow(k)).step();
    typeStmts_[size_t(type)].remove->start();
    if (rc != SQLITE_DONE) fail(rc);
    return rc == SQLITE_DONE;
}

void Storage::forEachRecord(int type, const std::function<void(DbKey, const uint8_t*)>& fn) {
    const RecordType& r = schema_.records()[size_t(type)];
    Statement& s = typeStmts_[size_t(type)].all->start();
    std::string image(r.length, '\0');
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        int64_t row = s.integer(0);
        std::string why;
        if (row < 1 || row >= ROW_LIMIT) {
            damaged("a " + r.name + " record has the number " + std::to_string(row));
            continue;
        }
        if (!columnsToRecord(s, 1, r, reinterpret_cast<uint8_t*>(image.data()), why)) {
            damaged(why + " (" + r.name + " " + std::to_string(row) + ")");
            continue;
        }
        fn(makeKey(type, row), reinterpret_cast<const uint8_t*>(image.data()));
    }
    if (rc != SQLITE_DONE) fail(rc);
    s.start();
}

// ---- Records stored in this run

Storage::Fresh* Storage::freshOf(DbKey k) {
    if (k == NO_RECORD) return nullptr;
    for (Fresh& f : fresh_)
        if (f.record == k) return &f;
    return nullptr;
}

// An occurrence owned by a record stored in this run that nothing has joined.
bool Storage::ownsNothing(DbKey owner) {
    const Fresh* f = freshOf(owner);
    return f && f->owned == 0;
}

// Forgets the memberships of stored records in (set, owner) that a removal
// took: those at `exact`, those after `after` up to `through`, or all.
void Storage::forgetFresh(int set, DbKey owner, int64_t removed, const std::string* exact,
                          const std::string* after, const std::string* through) {
    if (removed <= 0) return;
    if (Fresh* o = freshOf(owner)) o->owned -= removed;
    for (Fresh& f : fresh_) {
        auto gone = [&](const Membership& m) {
            if (m.set != set || m.owner != owner) return false;
            if (exact) return m.pos == *exact;
            if (after) return m.pos > *after && m.pos <= *through;
            return true;
        };
        f.joined.erase(std::remove_if(f.joined.begin(), f.joined.end(), gone), f.joined.end());
    }
}

// ---- Memberships

bool Storage::first(int set, DbKey owner, Member& m) {
    if (ownsNothing(owner)) return false;
    Statement& s = first_->start().bind(1, set).bind(2, int64_t(owner));
    bool found = memberRow(s, set, m, s.step());
    s.start();
    return found;
}

bool Storage::last(int set, DbKey owner, Member& m) {
    if (ownsNothing(owner)) return false;
    Statement& s = last_->start().bind(1, set).bind(2, int64_t(owner));
    bool found = memberRow(s, set, m, s.step());
    s.start();
    return found;
}

bool Storage::next(int set, DbKey owner, const std::string& pos, Member& m) {
    if (ownsNothing(owner)) return false;
    Statement& s = next_->start().bind(1, set).bind(2, int64_t(owner)).bindBlob(3, pos);
    bool found = memberRow(s, set, m, s.step());
    s.start();
    return found;
}

bool Storage::prior(int set, DbKey owner, const std::string& pos, Member& m) {
    if (ownsNothing(owner)) return false;
    Statement& s = prior_->start().bind(1, set).bind(2, int64_t(owner)).bindBlob(3, pos);
    bool found = memberRow(s, set, m, s.step());
    s.start();
    return found;
}

bool Storage::atOrAfter(int set, DbKey owner, const std::string& pos, Member& m) {
    if (ownsNothing(owner)) return false;
    Statement& s = atOrAfter_->start().bind(1, set).bind(2, int64_t(owner)).bindBlob(3, pos);
    bool found = memberRow(s, set, m, s.step());
    s.start();
    return found;
}

std::vector<Member> Storage::following(int set, DbKey owner, const std::string& pos,
                                       int64_t limit) {
    std::vector<Member> out;
    if (ownsNothing(owner)) return out;
    Statement& s =
        following_->start().bind(1, set).bind(2, int64_t(owner)).bindBlob(3, pos).bind(4, limit);
    int rc;
    Member m;
    while ((rc = s.step()) == SQLITE_ROW) {
        if (!memberRow(s, set, m, rc)) continue;
        m.seq = s.integer(2);
        out.push_back(m);
    }
    if (rc != SQLITE_DONE) fail(rc);
    s.start();
    return out;
}

void Storage::insertMember(int set, DbKey owner, const std::string& pos, DbKey member,
                           int64_t seq) {
    if (!readyToWrite()) return;
    if (seq < 0) seq = seq_++;
    int rc = insertMember_->start()
                 .bind(1, set)
                 .bind(2, int64_t(owner))
                 .bindBlob(3, pos)
                 .bind(4, int64_t(member))
                 .bind(5, seq)
                 .step();
    insertMember_->start();
    if (rc != SQLITE_DONE) {
        fail(rc);
        return;
    }
    if (Fresh* f = freshOf(member)) {
        f->joined.push_back(Membership{set, owner, pos, seq});
        if (f->joined.size() > FRESH_JOINS) *f = Fresh{};
    }
    if (Fresh* o = freshOf(owner)) ++o->owned;
}

void Storage::removeMember(int set, DbKey owner, const std::string& pos) {
    if (!readyToWrite()) return;
    int rc = removeMember_->start().bind(1, set).bind(2, int64_t(owner)).bindBlob(3, pos).step();
    removeMember_->start();
    if (rc != SQLITE_DONE) {
        fail(rc);
        return;
    }
    forgetFresh(set, owner, sqlite3_changes(db_), &pos, nullptr, nullptr);
}

void Storage::removeRange(int set, DbKey owner, const std::string& after,
                          const std::string& through) {
    if (!readyToWrite()) return;
    int rc = removeRange_->start()
                 .bind(1, set)
                 .bind(2, int64_t(owner))
                 .bindBlob(3, after)
                 .bindBlob(4, through)
                 .step();
    removeRange_->start();
    if (rc != SQLITE_DONE) {
        fail(rc);
        return;
    }
    forgetFresh(set, owner, sqlite3_changes(db_), nullptr, &after, &through);
}

void Storage::removeOccurrence(int set, DbKey owner) {
    if (!readyToWrite()) return;
    int rc = removeOcc_->start().bind(1, set).bind(2, int64_t(owner)).step();
    removeOcc_->start();
    if (rc != SQLITE_DONE) {
        fail(rc);
        return;
    }
    forgetFresh(set, owner, sqlite3_changes(db_), nullptr, nullptr, nullptr);
}

int64_t Storage::count(int set, DbKey owner) {
    if (ownsNothing(owner)) return 0;
    Statement& s = count_->start().bind(1, set).bind(2, int64_t(owner));
    int rc = s.step();
    int64_t n = rc == SQLITE_ROW ? s.integer(0) : 0;
    s.start();
    if (rc != SQLITE_ROW) fail(rc);
    return n;
}

std::vector<Member> Storage::occurrence(int set, DbKey owner) {
    std::vector<Member> out;
    if (ownsNothing(owner)) return out;
    Statement& s = occurrence_->start().bind(1, set).bind(2, int64_t(owner));
    int rc;
    Member m;
    while ((rc = s.step()) == SQLITE_ROW)
        if (memberRow(s, set, m, rc)) out.push_back(m);
    if (rc != SQLITE_DONE) fail(rc);
    s.start();
    return out;
}

std::vector<Membership> Storage::membershipsOf(DbKey member, int set, int64_t limit) {
    std::vector<Membership> out;
    if (const Fresh* f = freshOf(member)) {
        for (const Membership& m : f->joined)
            if (set < 0 || m.set == set) out.push_back(m);
        std::sort(out.begin(), out.end(), [](const Membership& a, const Membership& b) {
            return a.set != b.set ? a.set < b.set : a.seq < b.seq;
        });
        if (limit >= 0 && int64_t(out.size()) > limit) out.resize(size_t(limit));
        return out;
    }
    Statement& s = set < 0 ? membershipsAll_->start().bind(1, int64_t(member))
                           : membershipsSet_->start().bind(1, int64_t(member)).bind(2, set).bind(3, limit);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        int64_t setno = s.integer(0);
        if (setno < 0 || setno >= int64_t(schema_.sets().size()) || (set >= 0 && setno != set)) {
            damaged("a membership names the set number " + std::to_string(setno));
            continue;
        }
        Membership m{int(setno), DbKey(s.integer(1)), s.blob(2), s.integer(3)};
        if (!validOwner(m.set, m.owner) || !validMember(m.set, member, m.pos)) continue;
        out.push_back(std::move(m));
    }
    if (rc != SQLITE_DONE) fail(rc);
    s.start();
    return out;
}

bool Storage::membership(int set, DbKey member, DbKey owner, Membership& m) {
    if (const Fresh* f = freshOf(member)) {
        for (const Membership& j : f->joined)
            if (j.set == set && j.owner == owner) {
                m = j;
                return true;
            }
        return false;
    }
    if (!schema_.sets()[size_t(set)].manyToMany) {
        std::vector<Membership> one = membershipsOf(member, set, 1);
        if (one.empty() || one.front().owner != owner) return false;
        m = one.front();
        return true;
    }
    Statement& s =
        membership_->start().bind(1, int64_t(member)).bind(2, set).bind(3, int64_t(owner));
    int rc = s.step();
    bool found = rc == SQLITE_ROW;
    if (found) m = Membership{set, owner, s.blob(0), 0};
    else if (rc != SQLITE_DONE) fail(rc);
    s.start();
    return found && validMember(set, member, m.pos);
}

std::vector<DbKey> Storage::ownersOf(int set) {
    std::vector<DbKey> out;
    Statement& s = owners_->start().bind(1, set);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        auto owner = DbKey(s.integer(0));
        if (validOwner(set, owner)) out.push_back(owner);
    }
    if (rc != SQLITE_DONE) fail(rc);
    s.start();
    return out;
}

void Storage::forEachMembership(const std::function<void(const Membership&, DbKey)>& fn) {
    Statement* all = stmt("SELECT setno, owner, pos, member, seq FROM _member");
    if (!all) {
        damaged(sqlite3_errmsg(db_));
        return;
    }
    Statement& s = all->start();
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        int64_t setno = s.integer(0);
        if (setno < 0 || setno >= int64_t(schema_.sets().size())) {
            damaged("a membership names the set number " + std::to_string(setno));
            continue;
        }
        Membership m{int(setno), DbKey(s.integer(1)), s.blob(2), s.integer(4)};
        auto member = DbKey(s.integer(3));
        if (!validOwner(m.set, m.owner) || !validMember(m.set, member, m.pos)) continue;
        fn(m, member);
    }
    if (rc != SQLITE_DONE) fail(rc);
    s.start();
}

}  // namespace dbms
