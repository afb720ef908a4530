// Test helpers for the database manager.
#include "dbms_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

namespace dbtest {

// The length must fit its one byte, so at most 255 characters: "A1" becomes 02 41 31, and an empty
// string a single 0.
Bytes counted(std::string_view s) {
    Bytes b(s.size() + 1);
    b[0] = uint8_t(s.size());
    std::memcpy(b.data() + 1, s.data(), s.size());
    return b;
}

// One call may hold several statements parted by semicolons. A failed open leaves only this
// helper, and the calling test runs on with a failure noted.
void sql(const std::string& path, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

// Low byte first; the casts to unsigned keep the shift free of the sign, so -2 gives FE FF.
Bytes word(int16_t v) { return Bytes{uint8_t(uint16_t(v) & 0xFF), uint8_t(uint16_t(v) >> 8)}; }

// The type must be in the schema. The image starts as zeros over the record's whole length, so a
// text field left unset has length 0 and a word is 0.
Rec::Rec(const dbms::Schema& schema, std::string_view type) {
    int t = schema.findRecord(type);
    EXPECT_GE(t, 0) << type;
    type_ = &schema.records()[size_t(t)];
    data_.assign(type_->length, 0);
}

const dbms::Field& Rec::field(std::string_view name) {
    int f = type_->findField(name);
    EXPECT_GE(f, 0) << name;
    return type_->fields[size_t(f)];
}

// The value must fit the field. Bytes behind a shorter value keep what they held; the length byte
// alone marks its end.
Rec& Rec::text(std::string_view name, std::string_view value) {
    const dbms::Field& f = field(name);
    data_[f.offset] = uint8_t(value.size());
    std::memcpy(data_.data() + f.offset + 1, value.data(), value.size());
    return *this;
}

Rec& Rec::chr(std::string_view name, char c) {
    const dbms::Field& f = field(name);
    data_[f.offset] = uint8_t(c);
    data_[f.offset + 1] = ' ';
    return *this;
}

Rec& Rec::word(std::string_view name, int16_t v) {
    const dbms::Field& f = field(name);
    data_[f.offset] = uint8_t(uint16_t(v) & 0xFF);
    data_[f.offset + 1] = uint8_t(uint16_t(v) >> 8);
    return *this;
}

// Copies exactly 10 characters without a length byte, as in "01/01/1980".
Rec& Rec::date(std::string_view name, std::string_view d) {
    const dbms::Field& f = field(name);
    std::memcpy(data_.data() + f.offset, d.data(), 10);
    return *this;
}

std::string Rec::textOf(const dbms::RecordType& r, const Bytes& image, std::string_view name) {
    const dbms::Field& f = r.fields[size_t(r.findField(name))];
    return std::string(reinterpret_cast<const char*>(image.data()) + f.offset + 1, image[f.offset]);
}

TestDb::TestDb(std::string_view ddl, std::string path) {
    if (path.empty()) {
        dir_ = std::make_unique<testsupport::TempDir>();
        path = dir_->file("TEST.DES");
    }
    path_ = path;
    std::string error;
    auto s = dbms::Storage::open(path_, ddl, error);
    EXPECT_TRUE(s) << error;
    if (s) engine_ = std::make_unique<dbms::Engine>(std::move(s));
}

// Leaving the scope commits, which is how a block in a test gets its records into the file before
// sql() changes them.
TestDb::~TestDb() { close(true); }

void TestDb::close(bool commit) {
    if (engine_) engine_->finish(commit);
    engine_.reset();
}

// The old engine must let go of the file first. References taken from engine() or schema() before
// this call are dead after it.
void TestDb::reopen() {
    close(true);
    std::string error;
    auto s = dbms::Storage::open(path_, "", error);
    ASSERT_TRUE(s) << error;
    engine_ = std::make_unique<dbms::Engine>(std::move(s));
}

uint16_t TestDb::run(uint16_t code, std::string_view name, void* buf, uint16_t size,
                     uint16_t* slot, int32_t* count) {
    dbms::CommandArgs a;
    a.nameCount = uint16_t(name.size());
    a.name = name.empty() ? nullptr : name.data();
    a.buffer = buf;
    a.bufferSize = size;
    a.slot = slot;
    a.count = count;
    return engine_->execute(code, a);
}

uint16_t TestDb::storeSyn(std::string_view name) {
    return store("DSYNONYM", rec("DSYNONYM").text("DSNAME", name).bytes());
}

uint16_t TestDb::storeItem(std::string_view ref) {
    return store("DITEM", rec("DITEM").date("DIAMEND", "01/01/1980").text("DIREF", ref).bytes());
}

uint16_t TestDb::fmsk(std::string_view set, std::string_view key) {
    Bytes k = counted(key);
    return run(dbms::C_FINDBYKEY, set, k);
}

// 256 bytes hold the longest counted value: the length byte and 255 characters.
std::string TestDb::gfm(std::string_view fieldAndSet) {
    Bytes v(256);
    EXPECT_EQ(run(dbms::C_GETMEMBERFIELD, fieldAndSet, v), 0) << fieldAndSet;
    return std::string(reinterpret_cast<const char*>(v.data()) + 1, v[0]);
}

std::string TestDb::gfo(std::string_view fieldAndSet) {
    Bytes v(256);
    EXPECT_EQ(run(dbms::C_GETOWNERFIELD, fieldAndSet, v), 0) << fieldAndSet;
    return std::string(reinterpret_cast<const char*>(v.data()) + 1, v[0]);
}

std::string TestDb::currentText(std::string_view field) {
    Bytes v(256);
    EXPECT_EQ(run(dbms::C_GETFIELD, field, v), 0) << field;
    return std::string(reinterpret_cast<const char*>(v.data()) + 1, v[0]);
}

int32_t TestDb::count(std::string_view set) {
    // Starts at -1 so that a command that fails without setting it is not taken for an empty
    // occurrence.
    int32_t n = -1;
    EXPECT_EQ(run(dbms::C_COUNTMEMBERS, set, nullptr, 0, nullptr, &n), 0) << set;
    return n;
}

// Clearing the member makes the first find start at the front. Any status but 0 ends the loop, and
// the set's current member has moved, so a test must find its place again before inserting.
std::vector<std::string> TestDb::walk(std::string_view set, std::string_view field) {
    std::vector<std::string> out;
    run(dbms::C_CLEARMEMBER, set);
    while (run(dbms::C_FINDNEXT, set) == 0) out.push_back(gfm(std::string(field) + "," + std::string(set)));
    return out;
}

}  // namespace dbtest
