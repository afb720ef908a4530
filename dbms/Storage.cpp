// The SQLite storage of a design database: record tables, the membership table,
// the stored DDL, the lock and the run's transaction.
#include "dbms/Storage.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "dmlcontract/contract.h"
#include "pc/cp437.h"

namespace dbms {

namespace {

constexpr const char* MAGIC = "design database 1";
constexpr size_t CACHE_LIMIT = 20000;

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

bool fileExists(const std::string& path, off_t& size) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    size = st.st_size;
    return true;
}

bool hasSqliteHeader(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[16] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

}  // namespace

// A prepared statement, reset before each use.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, int& rc) {
        rc = sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s_,
                                nullptr);
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement& start() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        return *this;
    }
    Statement& bind(int i, int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Statement& bindBlob(int i, const std::string& b) {
        sqlite3_bind_blob(s_, i, b.data(), int(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int i, const void* p, int n) {
        sqlite3_bind_blob(s_, i, p, n, SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindText(int i, const std::string& t) {
        sqlite3_bind_text(s_, i, t.data(), int(t.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return sqlite3_step(s_); }
    int64_t integer(int c) { return sqlite3_column_int64(s_, c); }
    std::string blob(int c) {
        const void* p = sqlite3_column_blob(s_, c);
        int n = sqlite3_column_bytes(s_, c);
        return p ? std::string(static_cast<const char*>(p), size_t(n)) : std::string();
    }
    std::string text(int c) {
        const unsigned char* p = sqlite3_column_text(s_, c);
        int n = sqlite3_column_bytes(s_, c);
        return p ? std::string(reinterpret_cast<const char*>(p), size_t(n)) : std::string();
    }
    sqlite3_stmt* raw() { return s_; }

private:
    sqlite3_stmt* s_ = nullptr;
};

Storage::~Storage() { close(false); }

void Storage::close(bool commitChanges) {
    if (!db_) return;
    if (open_) {
        if (commitChanges && keepSequence()) exec("COMMIT");
        else exec("ROLLBACK");
    }
    open_ = false;
    stmts_.clear();
    typeStmts_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
}

void Storage::fail(int rc) {
    if (failure_ == 0) {
        failure_ = rc == SQLITE_FULL ? uint16_t(ST_DBFULL) : uint16_t(ST_STORAGE);
        failureText_ = sqlite3_errmsg(db_);
    }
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
    auto s = std::make_unique<Statement>(db_, sql, rc);
    if (rc != SQLITE_OK) return nullptr;
    Statement* p = s.get();
    stmts_[sql] = std::move(s);
    return p;
}

std::unique_ptr<Storage> Storage::open(const std::string& path, std::string_view ddlForNew,
                                       std::string& error) {
    std::unique_ptr<Storage> s(new Storage());
    s->path_ = path;
    off_t size = 0;
    bool exists = fileExists(path, size);
    if (exists && !hasSqliteHeader(path)) {
        error = "the file " + path + " is not a design database (or it is damaged)";
        return nullptr;
    }
    int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.c_str(), &s->db_, flags, nullptr) != SQLITE_OK) {
        error = "the design database " + path + " cannot be opened: " +
                (s->db_ ? sqlite3_errmsg(s->db_) : "out of memory");
        return nullptr;
    }
    sqlite3_extended_result_codes(s->db_, 0);
    s->exec("PRAGMA locking_mode=EXCLUSIVE");
    s->exec("PRAGMA synchronous=NORMAL");
    s->exec("PRAGMA cache_size=-32768");
    s->exec("PRAGMA temp_store=MEMORY");
    s->clearFailure();
    int rc = sqlite3_exec(s->db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        error = "the design database " + path + " is in use by another program";
        return nullptr;
    }
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
        error = "the design database " + path + " is damaged";
        return nullptr;
    }
    if (rc != SQLITE_OK) {
        error = "the design database " + path + " cannot be used: " + sqlite3_errmsg(s->db_);
        return nullptr;
    }
    s->open_ = true;
    bool ok = exists ? s->loadExisting(error) : s->initNew(ddlForNew, error);
    if (!ok) {
        s->exec("ROLLBACK");
        s->open_ = false;
        if (!exists) {
            sqlite3_close(s->db_);
            s->db_ = nullptr;
            std::remove(path.c_str());
        }
        return nullptr;
    }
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
              exec("CREATE INDEX _member_record ON _member(member, setno, seq)");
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
    return prepareAll(error);
}

bool Storage::loadExisting(std::string& error) {
    const std::string notOurs = "the file " + path_ + " is not a design database (or it is damaged)";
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
    off_t size = 0;
    fileExists(path_, size);
    if (!pc || !ps || pc->start().step() != SQLITE_ROW || ps->start().step() != SQLITE_ROW ||
        pc->integer(0) * ps->integer(0) > int64_t(size)) {
        error = "the design database " + path_ + " is damaged";
        return false;
    }
    // The tables of the manager's own bookkeeping are checked page by page;
    // the record and membership tables only by their statements compiling
    // (a full check would read the whole file at every start). Damage deeper
    // in the file shows when a command reaches it: the command fails, the run
    // is rolled back, and `designdb check` finds it.
    for (const char* table : {"_meta", "_set"}) {
        Statement* ck = stmt(std::string("PRAGMA quick_check(") + table + ")");
        if (!ck || ck->start().step() != SQLITE_ROW || ck->text(0) != "ok") {
            error = "the design database " + path_ + " is damaged";
            return false;
        }
        ck->start();
    }
    if (!prepareAll(error)) {
        error = "the design database " + path_ + " is damaged: " + error;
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
            error = "the design database " + path_ + " is damaged";
            return false;
        }
    } else {
        Statement* mx = stmt("SELECT max(seq) FROM _member");
        if (!mx || mx->start().step() != SQLITE_ROW) {
            error = "the design database " + path_ + " is damaged";
            return false;
        }
        seq_ = mx->integer(0) + 1;
    }
    m->start();
    clearFailure();
    return true;
}

// Writes the next sequence number into the transaction, so that the next run
// starts from it without reading the membership table.
bool Storage::keepSequence() {
    Statement* k = stmt("INSERT OR REPLACE INTO _meta(key, value) VALUES('seq', ?1)");
    if (!k) return false;
    int rc = k->start().bindText(1, std::to_string(seq_)).step();
    if (rc != SQLITE_DONE) fail(rc);
    return rc == SQLITE_DONE;
}

std::vector<std::string> Storage::fileCheck() {
    std::vector<std::string> faults;
    Statement* ck = stmt("PRAGMA quick_check");
    if (!ck) return {"file: " + std::string(sqlite3_errmsg(db_))};
    Statement& q = ck->start();
    int rc;
    while ((rc = q.step()) == SQLITE_ROW)
        if (q.text(0) != "ok") faults.push_back("file: " + q.text(0));
    if (rc != SQLITE_DONE) faults.push_back("file: " + std::string(sqlite3_errmsg(db_)));
    q.start();
    return faults;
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
    ok &= need(occurrence_, "SELECT member, pos " + occ + "ORDER BY pos");
    ok &= need(count_, "SELECT count(*) " + occ);
    ok &= need(removeOcc_, "DELETE " + occ);
    ok &= need(insertMember_,
               "INSERT INTO _member(setno, owner, pos, member, seq) VALUES(?1, ?2, ?3, ?4, ?5)");
    ok &= need(removeMember_, "DELETE " + occ + "AND pos = ?3");
    ok &= need(membershipsAll_,
               "SELECT setno, owner, pos FROM _member WHERE member = ?1 ORDER BY setno, seq");
    ok &= need(membershipsSet_,
               "SELECT setno, owner, pos FROM _member WHERE member = ?1 AND setno = ?2 ORDER BY seq");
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

bool Storage::commit() {
    cache_.clear();
    bool ok = keepSequence() && exec("COMMIT");
    open_ = false;
    if (ok && exec("BEGIN EXCLUSIVE")) open_ = true;
    return ok && open_;
}

bool Storage::rollback() {
    cache_.clear();
    bool ok = exec("ROLLBACK");
    open_ = false;
    if (exec("BEGIN EXCLUSIVE")) open_ = true;
    // The sequence goes on from where it was: numbers stay unique and rising.
    return ok && open_;
}

// ---- Records

namespace {

// Binds a record's named fields to the statement's parameters 1..n.
void bindFields(Statement& s, const RecordType& r, const uint8_t* data) {
    int n = 0;
    for (const Field& f : r.fields) {
        const uint8_t* p = data + f.offset;
        switch (f.kind) {
        case FieldKind::Filler:
            continue;
        case FieldKind::Text: {
            size_t len = p[0] <= f.max ? p[0] : f.max;
            s.bindText(++n, pc::cp437::toUtf8({reinterpret_cast<const char*>(p + 1), len}));
            break;
        }
        case FieldKind::Word:
            s.bind(++n, int16_t(uint16_t(p[0] | (p[1] << 8))));
            break;
        case FieldKind::Char:
            s.bindText(++n, pc::cp437::toUtf8({reinterpret_cast<const char*>(p), 1}));
            break;
        case FieldKind::Date:
            s.bindText(++n, pc::cp437::toUtf8({reinterpret_cast<const char*>(p), 10}));
            break;
        case FieldKind::Bytes:
            s.bindBlob(++n, p, f.size);
            break;
        }
    }
}

// Builds a record image from the columns first..; fillers read as blanks
// (behind a character) or zeros.
void columnsToRecord(Statement& s, int first, const RecordType& r, uint8_t* out) {
    std::memset(out, 0, r.length);
    int c = first;
    for (const Field& f : r.fields) {
        uint8_t* p = out + f.offset;
        switch (f.kind) {
        case FieldKind::Filler:
            continue;
        case FieldKind::Text: {
            std::string t = pc::cp437::fromUtf8(s.text(c++));
            size_t len = t.size() < f.max ? t.size() : f.max;
            p[0] = uint8_t(len);
            std::memcpy(p + 1, t.data(), len);
            break;
        }
        case FieldKind::Word: {
            auto v = uint16_t(int16_t(s.integer(c++)));
            p[0] = uint8_t(v & 0xFF);
            p[1] = uint8_t(v >> 8);
            break;
        }
        case FieldKind::Char: {
            std::string t = pc::cp437::fromUtf8(s.text(c++));
            p[0] = t.empty() ? uint8_t(' ') : uint8_t(t[0]);
            p[1] = ' ';
            break;
        }
        case FieldKind::Date: {
            std::string t = pc::cp437::fromUtf8(s.text(c++));
            t.resize(10, ' ');
            std::memcpy(p, t.data(), 10);
            break;
        }
        case FieldKind::Bytes: {
            std::string b = s.blob(c++);
            std::memcpy(p, b.data(), b.size() < f.size ? b.size() : f.size);
            break;
        }
        }
    }
}

}  // namespace

void Storage::cachePut(DbKey k, const uint8_t* data, size_t n) {
    if (cache_.size() >= CACHE_LIMIT) cache_.clear();
    cache_[k].assign(reinterpret_cast<const char*>(data), n);
}

DbKey Storage::insertRecord(int type, const uint8_t* data) {
    const RecordType& r = schema_.records()[size_t(type)];
    Statement& s = typeStmts_[size_t(type)].insert->start();
    bindFields(s, r, data);
    int rc = s.step();
    if (rc != SQLITE_DONE) {
        fail(rc);
        return NO_RECORD;
    }
    DbKey k = makeKey(type, sqlite3_last_insert_rowid(db_));
    // Cache the image as a read would give it back (fillers normalised).
    std::string image(r.length, '\0');
    readRecord(k, reinterpret_cast<uint8_t*>(image.data()));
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
        return false;
    }
    columnsToRecord(s, 0, r, out);
    cachePut(k, out, r.length);
    return true;
}

bool Storage::recordExists(DbKey k) {
    std::string image(4096, '\0');
    int type = keyType(k);
    if (type < 0 || size_t(type) >= schema_.records().size()) return false;
    image.resize(schema_.records()[size_t(type)].length);
    return readRecord(k, reinterpret_cast<uint8_t*>(image.data()));
}

bool Storage::writeRecord(DbKey k, const uint8_t* data) {
    int type = keyType(k);
    const RecordType& r = schema_.records()[size_t(type)];
    Statement& s = typeStmts_[size_t(type)].update->start();
    bindFields(s, r, data);
    int n = 0;
    for (const Field& f : r.fields)
        if (f.kind != FieldKind::Filler) ++n;
    s.bind(n + 1, keyRow(k));
    int rc = s.step();
    cache_.erase(k);
    if (rc != SQLITE_DONE) {
        fail(rc);
        return false;
    }
    return true;
}

bool Storage::deleteRecord(DbKey k) {
    int type = keyType(k);
    cache_.erase(k);
    int rc = typeStmts_[size_t(type)].remove->start().bind(1, keyRow(k)).step();
    if (rc != SQLITE_DONE) fail(rc);
    return rc == SQLITE_DONE;
}

void Storage::forEachRecord(int type, const std::function<void(DbKey, const uint8_t*)>& fn) {
    const RecordType& r = schema_.records()[size_t(type)];
    Statement& s = typeStmts_[size_t(type)].all->start();
    std::string image(r.length, '\0');
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        columnsToRecord(s, 1, r, reinterpret_cast<uint8_t*>(image.data()));
        fn(makeKey(type, s.integer(0)), reinterpret_cast<const uint8_t*>(image.data()));
    }
    if (rc != SQLITE_DONE) fail(rc);
    s.start();
}

// ---- Memberships

namespace {

bool memberRow(Statement& s, Member& m, int rc) {
    if (rc != SQLITE_ROW) return false;
    m.record = DbKey(s.integer(0));
    m.pos = s.blob(1);
    return true;
}

}  // namespace

bool Storage::first(int set, DbKey owner, Member& m) {
    Statement& s = first_->start().bind(1, set).bind(2, int64_t(owner));
    int rc = s.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
    return memberRow(s, m, rc);
}

bool Storage::last(int set, DbKey owner, Member& m) {
    Statement& s = last_->start().bind(1, set).bind(2, int64_t(owner));
    int rc = s.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
    return memberRow(s, m, rc);
}

bool Storage::next(int set, DbKey owner, const std::string& pos, Member& m) {
    Statement& s = next_->start().bind(1, set).bind(2, int64_t(owner)).bindBlob(3, pos);
    int rc = s.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
    return memberRow(s, m, rc);
}

bool Storage::prior(int set, DbKey owner, const std::string& pos, Member& m) {
    Statement& s = prior_->start().bind(1, set).bind(2, int64_t(owner)).bindBlob(3, pos);
    int rc = s.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
    return memberRow(s, m, rc);
}

bool Storage::atOrAfter(int set, DbKey owner, const std::string& pos, Member& m) {
    Statement& s = atOrAfter_->start().bind(1, set).bind(2, int64_t(owner)).bindBlob(3, pos);
    int rc = s.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
    return memberRow(s, m, rc);
}

void Storage::insertMember(int set, DbKey owner, const std::string& pos, DbKey member) {
    int rc = insertMember_->start()
                 .bind(1, set)
                 .bind(2, int64_t(owner))
                 .bindBlob(3, pos)
                 .bind(4, int64_t(member))
                 .bind(5, seq_++)
                 .step();
    if (rc != SQLITE_DONE) fail(rc);
}

void Storage::removeMember(int set, DbKey owner, const std::string& pos) {
    int rc = removeMember_->start().bind(1, set).bind(2, int64_t(owner)).bindBlob(3, pos).step();
    if (rc != SQLITE_DONE) fail(rc);
}

void Storage::removeOccurrence(int set, DbKey owner) {
    int rc = removeOcc_->start().bind(1, set).bind(2, int64_t(owner)).step();
    if (rc != SQLITE_DONE) fail(rc);
}

int64_t Storage::count(int set, DbKey owner) {
    Statement& s = count_->start().bind(1, set).bind(2, int64_t(owner));
    int rc = s.step();
    if (rc != SQLITE_ROW) {
        fail(rc);
        return 0;
    }
    return s.integer(0);
}

std::vector<Member> Storage::occurrence(int set, DbKey owner) {
    std::vector<Member> out;
    Statement& s = occurrence_->start().bind(1, set).bind(2, int64_t(owner));
    int rc;
    Member m;
    while ((rc = s.step()) == SQLITE_ROW) {
        memberRow(s, m, rc);
        out.push_back(m);
    }
    if (rc != SQLITE_DONE) fail(rc);
    s.start();
    return out;
}

std::vector<Membership> Storage::membershipsOf(DbKey member, int set) {
    std::vector<Membership> out;
    Statement& s = set < 0 ? membershipsAll_->start().bind(1, int64_t(member))
                           : membershipsSet_->start().bind(1, int64_t(member)).bind(2, set);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        out.push_back(Membership{int(s.integer(0)), DbKey(s.integer(1)), s.blob(2)});
    if (rc != SQLITE_DONE) fail(rc);
    s.start();
    return out;
}

std::vector<DbKey> Storage::ownersOf(int set) {
    std::vector<DbKey> out;
    Statement& s = owners_->start().bind(1, set);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back(DbKey(s.integer(0)));
    if (rc != SQLITE_DONE) fail(rc);
    s.start();
    return out;
}

}  // namespace dbms
