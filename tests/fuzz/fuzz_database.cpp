// Fuzz target: the design database file at open and during a load. The input
// is either a whole file (it begins as SQLite files do) or a list of edits to
// the sample's loaded database: values of any type, the extremes of the
// number types, deleted rows, in any table of the manager, even where the
// manager would never write them. The loader R83 then loads the sample file
// into it; whatever the file holds, the run ends with a status or a message,
// never a crash.
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tests/support/Files.h"

namespace {

// Reads the input's bytes in turn; past the end it gives zeros.
struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int64_t int64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(byte()) << (8 * i);
        return int64_t(v);
    }
    std::string bytes() {
        size_t n = byte();
        std::string s;
        while (n-- > 0 && more()) s += char(byte());
        return s;
    }
};

struct Table {
    std::string name;
    std::vector<std::string> columns, key;   // key: rowid, or the primary key's columns
    int64_t rows = 0;
};

std::vector<Table> tables(sqlite3* db) {
    std::vector<Table> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1,
                       &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), {}, {}});
    sqlite3_finalize(st);
    for (Table& t : out) {
        std::string sql = "PRAGMA table_info(\"" + t.name + "\")";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        std::vector<std::string> pk;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string column = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            t.columns.push_back(column);
            if (sqlite3_column_int(st, 5) > 0) pk.push_back(column);
        }
        sqlite3_finalize(st);
        bool withoutRowid = sqlite3_prepare_v2(db, ("SELECT rowid FROM \"" + t.name + "\"").c_str(),
                                               -1, &st, nullptr) != SQLITE_OK;
        sqlite3_finalize(st);
        t.key = withoutRowid ? pk : std::vector<std::string>{"rowid"};
        sqlite3_prepare_v2(db, ("SELECT count(*) FROM \"" + t.name + "\"").c_str(), -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) t.rows = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    return out;
}

// Binds the value an edit gives; false for "delete the row".
bool bindValue(sqlite3_stmt* st, int index, Reader& in) {
    static const int64_t extremes[] = {0,         -1,        1,          999,
                                       65535,     65536,     INT32_MAX,  int64_t(INT32_MAX) + 1,
                                       1LL << 32, 1LL << 62, INT64_MAX,  INT64_MIN};
    switch (in.byte() % 7) {
    case 0: sqlite3_bind_int64(st, index, in.int64()); return true;
    case 1: sqlite3_bind_int64(st, index, int8_t(in.byte())); return true;
    case 2: {
        std::string s = in.bytes();
        sqlite3_bind_text(st, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        return true;
    }
    case 3: {
        std::string s = in.bytes();
        sqlite3_bind_blob(st, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        return true;
    }
    case 4: sqlite3_bind_null(st, index); return true;
    case 5: sqlite3_bind_int64(st, index, extremes[in.byte() % 12]); return true;
    default: return false;
    }
}

// One edit: table, row, column, then the value (or a deletion of the row).
void edit(sqlite3* db, const std::vector<Table>& all, Reader& in) {
    const Table& t = all[in.byte() % all.size()];
    int row = in.byte() | (in.byte() << 8);
    if (t.rows > 0) row = int(row % t.rows);
    const std::string& column = t.columns[in.byte() % t.columns.size()];
    std::string keys, match;
    for (const std::string& k : t.key) {
        keys += (keys.empty() ? "" : ", ") + k;
        match += (match.empty() ? "" : " AND ") + k + " IS s." + k;
    }
    std::string from = "(SELECT " + keys + " FROM \"" + t.name + "\" LIMIT 1 OFFSET " +
                       std::to_string(row) + ") s";
    std::string set = "UPDATE \"" + t.name + "\" SET \"" + column + "\" = ?1 WHERE EXISTS (SELECT 1 FROM " +
                      from + " WHERE " + match + ")";
    std::string del = "DELETE FROM \"" + t.name + "\" WHERE EXISTS (SELECT 1 FROM " + from +
                      " WHERE " + match + ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, set.c_str(), -1, &st, nullptr) != SQLITE_OK) return;
    if (bindValue(st, 1, in)) {
        sqlite3_step(st);
    } else {
        sqlite3_exec(db, del.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(st);
}

void applyEdits(const std::string& path, const uint8_t* data, size_t size) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        std::vector<Table> all = tables(db);
        Reader in{data, size};
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int n = 0; n < 64 && in.more() && !all.empty(); ++n) edit(db, all, in);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& t = fuzz::loadedDatabase();
    std::string path = fuzz::fresh("VESK.DES");
    fuzz::fresh("VESK.DES-journal");
    static const char header[] = "SQLite format 3";
    if (size >= sizeof header && std::memcmp(data, header, sizeof header) == 0) {
        testsupport::writeFile(path, std::string(reinterpret_cast<const char*>(data), size));
    } else {
        fuzz::copyFile(t, path);
        applyEdits(path, data, size);
    }
    fuzz::copyFile(std::string(WB_SOURCE_DIR) + "/sample/dif/VESKDIF.001", fuzz::fresh("VESKDIF.001"));
    fuzz::runLoader();
    return 0;
}
