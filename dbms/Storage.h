// The storage of a design database: one SQLite file that holds a table per
// record type (its named fields as columns, texts in UTF-8), one table of set
// memberships ordered within each occurrence, and the DDL the database was
// created with. The file is held locked for the whole run, which is one
// transaction: commit at a normal end, roll back on abort or any other end.
// Every value read back from the file is checked before it is handed on; a
// bad one marks the file damaged, and nothing more is written to it.
#pragma once
#include <array>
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
constexpr int ROW_BITS = 40;
constexpr int64_t ROW_LIMIT = int64_t(1) << ROW_BITS;   // rows are 1 .. ROW_LIMIT - 1
inline int keyType(DbKey k) { return int(k >> ROW_BITS) - 1; }
inline int64_t keyRow(DbKey k) { return int64_t(k & (uint64_t(ROW_LIMIT) - 1)); }
inline DbKey makeKey(int type, int64_t row) { return (DbKey(type + 1) << ROW_BITS) | DbKey(row); }

// A member's place in its occurrence: a byte string that orders the members.
// In a sorted set the sort key and the sequence number of its joining (equal
// keys keep the order in which they joined); in an insertion-ordered set an
// 8-byte label below POS_LIMIT, big-endian, with gaps for members to come.
constexpr size_t SEQ_BYTES = 8;
constexpr size_t LABEL_BYTES = 8;
constexpr uint64_t POS_LIMIT = uint64_t(1) << 63;
struct Member {
    DbKey record = NO_RECORD;
    std::string pos;
    int64_t seq = 0;    // the order of joining (filled where a caller needs it)
};
struct Membership {
    int set = -1;
    DbKey owner = SYSTEM;
    std::string pos;
    int64_t seq = 0;
};

class Statement;

class Storage {
public:
    // What a program opens the file for. Run: the manager's run, which writes;
    // the file must be writable and whole (its pages are checked at start).
    // Inspect: the tool's dump and check, which only read, also a read-only
    // file, and look at damaged pages themselves.
    enum class Use { Run, Inspect };

    // Opens the database file, creating it with `ddlForNew` when it does not
    // exist (Run only; an empty `ddlForNew` refuses a missing file), locks it
    // and begins the run's transaction. A new file is made beside the path and
    // comes under it at the first commit that stores something. On failure
    // returns nullptr and a message for the user; a file that is not a design
    // database, is damaged or read-only is not written to.
    static std::unique_ptr<Storage> open(const std::string& path, std::string_view ddlForNew,
                                         std::string& error, Use use = Use::Run);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    const Schema& schema() const { return schema_; }
    const std::string& path() const { return path_; }
    // How many statements have run on the file so far (what a command costs).
    uint64_t statements() const { return statements_; }

    // A storage failure since the last clearFailure(): ST_STORAGE, ST_DBFULL or 0.
    uint16_t failure() const { return failure_; }
    const std::string& failureText() const { return failureText_; }
    void clearFailure() { failure_ = 0; }

    // A value read from the file that cannot be right: the failure is
    // ST_STORAGE with `what` as its text, and nothing of this run is written.
    void damaged(const std::string& what);
    bool isDamaged() const { return damaged_; }
    const std::string& damage() const { return damage_; }
    // Every damage found so far (the first hundred), for the tool's check.
    const std::vector<std::string>& damageLines() const { return damageLines_; }

    // Undoes the run's changes and begins the transaction again.
    bool rollback();
    // Ends the run: commits it (when asked and nothing was found damaged) or
    // rolls it back, and lets go of the file. False when that failed, with
    // the message for the user in endError(); the file then keeps its state
    // from before the run.
    bool close(bool commitChanges);
    // Whether the run has changed the database since it began or rolled back.
    bool stored() const;
    // A new database is kept at the commit even when nothing is stored in it
    // (the tool's create).
    void keepWhenEmpty() { keepEmpty_ = true; }
    const std::string& endError() const { return endError_; }

    // The file checked page by page; one line per problem found, none when the
    // file is whole. `thorough` also compares every index with its table.
    std::vector<std::string> fileCheck(bool thorough = false);

    // Records: `data` is the record type's layout, its length bytes.
    // A sound record is of a record type of the schema, has its row in that
    // type's table, and every field of it holds a value that can be right (a
    // field that cannot marks the file damaged). The engine makes no other
    // record an owner, a member or the current record, and the tool's check
    // calls every other one damaged. `image` gets the record's data.
    bool sound(DbKey k, std::string& image);
    DbKey insertRecord(int type, const uint8_t* data);
    bool readRecord(DbKey k, uint8_t* out);
    bool writeRecord(DbKey k, const uint8_t* data);
    bool deleteRecord(DbKey k);

    // Set memberships, within the occurrence (set, owner), in pos order.
    bool first(int set, DbKey owner, Member& m);
    bool last(int set, DbKey owner, Member& m);
    bool next(int set, DbKey owner, const std::string& pos, Member& m);
    bool prior(int set, DbKey owner, const std::string& pos, Member& m);
    bool atOrAfter(int set, DbKey owner, const std::string& pos, Member& m);
    // Up to `limit` members after `pos`, with their sequence numbers.
    std::vector<Member> following(int set, DbKey owner, const std::string& pos, int64_t limit);
    // A new membership; `seq` < 0 draws the next sequence number, a member
    // placed anew keeps its own.
    void insertMember(int set, DbKey owner, const std::string& pos, DbKey member,
                      int64_t seq = -1);
    void removeMember(int set, DbKey owner, const std::string& pos);
    // The members after `after`, up to and including `through`.
    void removeRange(int set, DbKey owner, const std::string& after, const std::string& through);
    void removeOccurrence(int set, DbKey owner);
    int64_t count(int set, DbKey owner);
    std::vector<Member> occurrence(int set, DbKey owner);
    // The sequence number the next insertMember draws (it orders the
    // occurrences a record joined, and equal sort keys).
    int64_t peekSeq() const { return seq_; }
    // The occurrences a record is a member of, in the order it joined them
    // (set -1: every set, in set order); with `limit` >= 0 (one set only),
    // the first `limit` of them.
    std::vector<Membership> membershipsOf(DbKey member, int set, int64_t limit = -1);
    // The record's membership in the occurrence (set, owner), found through
    // an index (for a many-to-many set, its sequence number is not filled);
    // false when it is no member there.
    bool membership(int set, DbKey member, DbKey owner, Membership& m);

    // For the tool: every record of a type in key order, and every owner that
    // has members in a set.
    void forEachRecord(int type, const std::function<void(DbKey, const uint8_t*)>& fn);
    std::vector<DbKey> ownersOf(int set);
    // Every membership row of the file that is whole, with its member; the
    // others are reported as damage.
    void forEachMembership(const std::function<void(const Membership&, DbKey member)>& fn);

private:
    Storage() = default;
    bool initNew(std::string_view ddl, std::string& error);
    bool loadExisting(Use use, std::string& error);
    bool schemaObjectsWhole(std::string& why);
    bool rowsInRange(std::string& why);
    bool prepareAll(std::string& error);
    bool exec(const char* sql);
    bool keepSequence();
    bool readyToWrite();
    void fail(int rc);
    Statement* stmt(const std::string& sql);
    void cachePut(DbKey k, const uint8_t* data, size_t n);
    void forgetRun();   // what the caches know of the run

    // Checks of values read back; false (and the file marked damaged) when bad.
    bool validKey(DbKey k, const char* what);
    bool validMember(int set, DbKey member, const std::string& pos);
    bool validOwner(int set, DbKey owner);
    bool memberRow(Statement& s, int set, Member& m, int rc);

    bool placeNew();

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string workPath_;        // the file held: path_, or a new one beside it
    bool madeNew_ = false;        // workPath_ is a new database not yet under path_
    bool keepEmpty_ = false;      // see keepWhenEmpty
    int64_t changesAtBegin_ = 0;  // the connection's changes when the run's transaction began
    Schema schema_;
    uint16_t failure_ = 0;
    std::string failureText_;
    bool damaged_ = false;
    std::string damage_;
    std::vector<std::string> damageLines_;
    std::string endError_;
    int64_t seq_ = 1;
    int64_t seqAtStart_ = 1;
    uint64_t statements_ = 0;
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
              *atOrAfter_ = nullptr, *following_ = nullptr, *insertMember_ = nullptr,
              *removeMember_ = nullptr, *removeRange_ = nullptr, *removeOcc_ = nullptr,
              *count_ = nullptr, *occurrence_ = nullptr, *membershipsAll_ = nullptr,
              *membershipsSet_ = nullptr, *membership_ = nullptr, *owners_ = nullptr;
    // Whether the file has the index that finds a record's membership in one
    // occurrence, now and as the run found it.
    bool linkIndex_ = false, linkIndexAtStart_ = false;

    // A bounded cache of record images, so that the gets that follow a find
    // or a store cost no query.
    std::unordered_map<DbKey, std::string> cache_;

    // The records stored last in this run. All their memberships and the
    // memberships of the occurrences they own went through insertMember and
    // the removals here, so they are known without a query: a store and the
    // connects that follow it need not ask the file what a new record joined.
    struct Fresh {
        DbKey record = NO_RECORD;
        std::vector<Membership> joined;   // in the order joined
        int64_t owned = 0;                // memberships in occurrences it owns
    };
    std::array<Fresh, 8> fresh_{};
    size_t freshNext_ = 0;
    Fresh* freshOf(DbKey k);
    bool ownsNothing(DbKey owner);
    void forgetFresh(int set, DbKey owner, int64_t removed, const std::string* exact,
                     const std::string* after, const std::string* through);
};

}  // namespace dbms
