// The schema of a design database: record types with their byte layouts and
// owner-member sets with their order, keys and membership rules, compiled from
// a DDL text. Every database stores the DDL it was created with and answers by
// it. Names are matched without regard to case.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dbms {

enum class FieldKind {
    Text,    // counted string: length byte + max characters
    Word,    // signed 16-bit, little-endian
    Char,    // one character followed by one filler byte
    Date,    // 10 characters, no length byte
    Bytes,   // raw bytes (arrays of a page record)
    Filler,  // unnamed bytes without meaning
};

struct Field {
    std::string name;   // as the DDL spells it; empty for a filler
    FieldKind kind = FieldKind::Filler;
    uint16_t offset = 0;
    uint16_t size = 0;  // bytes in the record
    uint16_t max = 0;   // characters of a text
};

struct RecordType {
    std::string name;
    std::vector<Field> fields;
    uint16_t length = 0;
    std::unordered_map<std::string, int> fieldByName;   // upper-case name -> index
    // Compound keys: upper-case key name -> field indexes in key order.
    std::unordered_map<std::string, std::vector<int>> keys;
    int findField(std::string_view name) const;          // -1 when unknown
};

struct SetType {
    std::string name;
    bool systemOwned = false;
    std::vector<int> ownerTypes;    // record type indexes
    std::vector<int> memberTypes;
    bool sorted = false;
    std::string keyName;            // a field or a compound key of the members
    bool unique = false;            // duplicate keys refused (status 19)
    bool automatic = false;         // a store connects the new record itself
    bool manyToMany = false;        // a record may be a member of several occurrences
    // Per member type (parallel to memberTypes): the key's field indexes.
    std::vector<std::vector<int>> keyFields;
    bool hasOwnerType(int type) const;
    int memberSlot(int type) const;  // index into memberTypes, -1 when not a member type
};

class Schema {
public:
    // Compiles a DDL text; on failure returns nullopt with a message naming the line.
    static std::optional<Schema> compile(std::string_view ddl, std::string& error);

    const std::string& ddl() const { return ddl_; }
    const std::vector<RecordType>& records() const { return records_; }
    const std::vector<SetType>& sets() const { return sets_; }
    int findRecord(std::string_view name) const;   // -1 when unknown
    int findSet(std::string_view name) const;      // -1 when unknown

private:
    std::string ddl_;
    std::vector<RecordType> records_;
    std::vector<SetType> sets_;
    std::unordered_map<std::string, int> recordByName_, setByName_;
};

// The schema compiled into the manager: every new database is created with it.
std::string_view designDdl();

std::string upperName(std::string_view s);

// Sort keys in an order-keeping byte form: the key fields one after another,
// texts with their zero bytes escaped and two zeros at their end (a prefix sorts
// before longer values), words with the sign bit flipped, high byte first.
void appendKeyField(std::string& out, const Field& f, const uint8_t* stored);
std::string sortKey(const Schema& schema, const SetType& s, int type, const uint8_t* image);

}  // namespace dbms
