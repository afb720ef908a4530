// Test helpers for the database manager: a fresh database in a temporary
// directory, commands with typed arguments, and record images built by field.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbms/Engine.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace dbtest {

using Bytes = std::vector<uint8_t>;

// A counted string value: length byte and characters.
Bytes counted(std::string_view s);
Bytes word(int16_t v);
// Runs SQL on a database file that no engine holds (to spoil it, or to make
// it as an earlier build did).
void sql(const std::string& path, const std::string& text);

// A record image of a type, filled field by field.
class Rec {
public:
    Rec(const dbms::Schema& schema, std::string_view type);
    Rec& text(std::string_view field, std::string_view value);
    Rec& chr(std::string_view field, char c);
    Rec& word(std::string_view field, int16_t v);
    Rec& date(std::string_view field, std::string_view d);
    Bytes& bytes() { return data_; }
    static std::string textOf(const dbms::RecordType& r, const Bytes& image, std::string_view field);

private:
    const dbms::Field& field(std::string_view name);
    const dbms::RecordType* type_;
    Bytes data_;
};

using testsupport::readFile;

// A database opened by the engine: the file `path`, or TEST.DES in a
// temporary directory of its own that goes with the object.
class TestDb {
public:
    explicit TestDb(std::string_view ddl = dbms::designDdl(), std::string path = "");
    ~TestDb();
    void reopen();                  // commit and open the file again
    void close(bool commit = true);

    uint16_t run(uint16_t code, std::string_view name = {}, void* buf = nullptr,
                 uint16_t size = 0, uint16_t* slot = nullptr, int32_t* count = nullptr);
    uint16_t run(uint16_t code, std::string_view name, Bytes& buf) {
        return run(code, name, buf.data(), uint16_t(buf.size()));
    }
    uint16_t slotCmd(uint16_t code, uint16_t slot, std::string_view name = {}) {
        return run(code, name, nullptr, 0, &slot);
    }

    // Conveniences.
    uint16_t store(std::string_view type, Bytes image) { return run(dbms::C_STORERECORD, type, image); }
    uint16_t storeSyn(std::string_view name);           // a DSYNONYM
    uint16_t storeItem(std::string_view ref);           // a DITEM with that reference
    uint16_t fmsk(std::string_view set, std::string_view key);
    std::string gfm(std::string_view fieldAndSet);      // a text field of a set's member
    std::string gfo(std::string_view fieldAndSet);
    std::string currentText(std::string_view field);
    int32_t count(std::string_view set);
    // The names (one text field) of an occurrence's members in set order, by FNM.
    std::vector<std::string> walk(std::string_view set, std::string_view field);

    dbms::Engine& engine() { return *engine_; }
    const dbms::Schema& schema() { return engine_->schema(); }
    const std::string& path() const { return path_; }
    Rec rec(std::string_view type) { return Rec(schema(), type); }

private:
    std::unique_ptr<testsupport::TempDir> dir_;   // when no path was given
    std::string path_;
    std::unique_ptr<dbms::Engine> engine_;
};

}  // namespace dbtest
