// The storage of a design database: one SQLite file that holds a table per
// record type (its named fields as columns, texts in UTF-8), one table of set
// memberships ordered within each occurrence, and the DDL the database was
// created with. The file is held locked for the whole run, which is one
// transaction: commit at a normal end, roll back on abort or any other end.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbms/Schema.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dbms {

// A record's database key: its record type and its row in the type's table.
// 0 names no record; as an owner it is the system.
using DbKey = uint64_t;
constexpr DbKey NO_RECORD = 0;
constexpr DbKey SYSTEM = 0;
inline int keyType(DbKey k) { return int(k >> 40) - 1; }
inline int64_t keyRow(DbKey k) { return int64_t(k & ((uint64_t(1) << 40) - 1)); }
inline DbKey makeKey(int type, int64_t row) { return (DbKey(type + 1) << 40) | DbKey(row); }

// A member's place in its occurrence: a byte string that orders the members
// (the sort key and a sequence number, or a gapped insertion number).
struct Member {
    DbKey record = NO_RECORD;
    std::string pos;
};
struct Membership {
    int set = -1;
    DbKey owner = SYSTEM;
    std::string pos;
};

class Statement;

class Storage {
public:
    // Opens the database file, creating it with `ddlForNew` when it does not
    // exist, locks it and begins the run's transaction. On failure returns
    // nullptr and a message for the user; a file that is not a design database
    // or is damaged is not written to.
    static std::unique_ptr<Storage> open(const std::string& path, std::string_view ddlForNew,
                                         std::string& error);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    const Schema& schema() const { return schema_; }
    const std::string& path() const { return path_; }

    // A storage failure since the last clearFailure(): ST_STORAGE, ST_DBFULL or 0.
    uint16_t failure() const { return failure_; }
    const std::string& failureText() const { return failureText_; }
    void clearFailure() { failure_ = 0; }

    bool commit();                 // ends the transaction and begins the next
    bool rollback();               // the same, undoing the run's changes
    void close(bool commitChanges);

    // The file checked page by page (every table and index); one line per
    // problem found, none when the file is whole. Opening checks only the
    // manager's own small tables, so that start-up does not read the whole file.
    std::vector<std::string> fileCheck();

    // Records: `data` is the record type's layout, its length bytes.
    DbKey insertRecord(int type, const uint8_t* data);
    bool readRecord(DbKey k, uint8_t* out);
    bool writeRecord(DbKey k, const uint8_t* data);
    bool deleteRecord(DbKey k);
    bool recordExists(DbKey k);

    // Set memberships, within the occurrence (set, owner), in pos order.
    bool first(int set, DbKey owner, Member& m);
    bool last(int set, DbKey owner, Member& m);
    bool next(int set, DbKey owner, const std::string& pos, Member& m);
    bool prior(int set, DbKey owner, const std::string& pos, Member& m);
    bool atOrAfter(int set, DbKey owner, const std::string& pos, Member& m);
    void insertMember(int set, DbKey owner, const std::string& pos, DbKey member);
    void removeMember(int set, DbKey owner, const std::string& pos);
    void removeOccurrence(int set, DbKey owner);
    int64_t count(int set, DbKey owner);
    std::vector<Member> occurrence(int set, DbKey owner);
    // The sequence number the next insertMember gives its row (it orders the
    // occurrences a record joined, and equal sort keys).
    int64_t peekSeq() const { return seq_; }
    // The occurrences a record is a member of, in the order it joined them
    // (set -1: every set).
    std::vector<Membership> membershipsOf(DbKey member, int set);

    // For the tool: every record of a type in key order, and every owner that
    // has members in a set.
    void forEachRecord(int type, const std::function<void(DbKey, const uint8_t*)>& fn);
    std::vector<DbKey> ownersOf(int set);

private:
    Storage() = default;
    bool initNew(std::string_view ddl, std::string& error);
    bool loadExisting(std::string& error);
    bool prepareAll(std::string& error);
    bool exec(const char* sql);
    bool keepSequence();
    void fail(int rc);
    Statement* stmt(const std::string& sql);
    void cachePut(DbKey k, const uint8_t* data, size_t n);

    sqlite3* db_ = nullptr;
    std::string path_;
    Schema schema_;
    uint16_t failure_ = 0;
    std::string failureText_;
    int64_t seq_ = 1;
    bool open_ = false;

    struct TypeStatements {
        Statement* select = nullptr;
        Statement* insert = nullptr;
        Statement* update = nullptr;
        Statement* remove = nullptr;
        Statement* all = nullptr;
    };
    std::vector<TypeStatements> typeStmts_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> stmts_;
    Statement *first_ = nullptr, *last_ = nullptr, *next_ = nullptr, *prior_ = nullptr,
              *atOrAfter_ = nullptr, *insertMember_ = nullptr, *removeMember_ = nullptr,
              *removeOcc_ = nullptr, *count_ = nullptr, *occurrence_ = nullptr,
              *membershipsAll_ = nullptr, *membershipsSet_ = nullptr, *owners_ = nullptr;

    // A bounded cache of record images, so that the gets that follow a find
    // cost no query.
    std::unordered_map<DbKey, std::string> cache_;
};

}  // namespace dbms
