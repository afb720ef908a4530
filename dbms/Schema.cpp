// Compiles the DDL text of a design database into its record types and sets.
//
// The DDL is line-oriented; '#' starts a comment:
//   RECORD name
//     field TEXT n | field WORD | field CHAR | field DATE | field BYTES n
//     FILLER n
//     KEY name field field ...          (a compound key for a sorted set)
//   END
//   SET name OWNER SYSTEM|type[,type...] MEMBER type[,type...]
//       ORDER SORTED key | ORDER INSERTION  [UNIQUE] AUTOMATIC|MANUAL [MANY]
// Fields follow one another without gaps; every field starts at an even offset.
#include "dbms/Schema.h"

#include <sstream>

namespace dbms {

// Compiles a schema text, line by line, into record types with byte offsets and sets whose sort
// keys are resolved to field indexes. Names are kept in maps under their upper-case form, each
// standing for a position in the record, field or set list. A line can refer just to what earlier
// lines defined, so record types come before the sets that use them, and fields before the keys
// that name them. The first bad line ends the compile with a message. The sort-key functions then
// use the resolved indexes to turn a record image into bytes that compare in key order.
std::string upperName(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return u;
}

// Appends one key field in an order-keeping form: texts escape their zero
// bytes and end with two zeros, so that a prefix sorts before longer values.
void appendKeyField(std::string& out, const Field& f, const uint8_t* p) {
    switch (f.kind) {
    case FieldKind::Text:
        // Characters start at 1, behind the length byte. A zero byte in the text becomes 00 FF,
        // which sorts above the end mark 00 00: "a" gives 61 00 00, while "a" with a zero byte
        // after it gives 61 00 FF 00 00 and so comes later.
        for (int i = 1; i <= p[0]; ++i) {
            out += char(p[i]);
            if (p[i] == 0) out += '\xFF';
        }
        out += '\0';
        out += '\0';
        break;
    case FieldKind::Char:
        out += char(p[0]);
        break;
    case FieldKind::Word: {
        // Flipping the sign bit moves negative numbers below the others: -1 becomes 7FFF, 0
        // becomes 8000 and 1 becomes 8001. With the high byte first, comparing bytes gives the
        // order of the numbers.
        auto u = uint16_t(uint16_t(p[0] | (p[1] << 8)) ^ 0x8000);
        out += char(u >> 8);
        out += char(u & 0xFF);
        break;
    }
    case FieldKind::Date:
        out.append(reinterpret_cast<const char*>(p), 10);
        break;
    // Nothing is added for raw bytes and fillers. resolveKeys refuses the former in a key, and the
    // latter have no name by which a key could pick them.
    default:
        break;
    }
}

std::string sortKey(const Schema& schema, const SetType& s, int type, const uint8_t* image) {
    std::string key;
    int slot = s.memberSlot(type);
    if (slot < 0) return key;
    const RecordType& r = schema.records()[size_t(type)];
    // Call this for sorted sets: resolveKeys fills keyFields for those alone, with one entry per
    // member type, so the slot found above fits both lists.
    for (int fi : s.keyFields[size_t(slot)]) {
        const Field& f = r.fields[size_t(fi)];
        appendKeyField(key, f, image + f.offset);
    }
    return key;
}

int RecordType::findField(std::string_view name) const {
    auto it = fieldByName.find(upperName(name));
    return it == fieldByName.end() ? -1 : it->second;
}

bool SetType::hasOwnerType(int type) const {
    for (int t : ownerTypes)
        if (t == type) return true;
    return false;
}

int SetType::memberSlot(int type) const {
    for (size_t i = 0; i < memberTypes.size(); ++i)
        if (memberTypes[i] == type) return int(i);
    return -1;
}

int Schema::findRecord(std::string_view name) const {
    auto it = recordByName_.find(upperName(name));
    return it == recordByName_.end() ? -1 : it->second;
}

int Schema::findSet(std::string_view name) const {
    auto it = setByName_.find(upperName(name));
    return it == setByName_.end() ? -1 : it->second;
}

namespace {

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

std::vector<std::string> commaList(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    // The test allows start to equal the size, so a trailing comma yields a last, empty piece:
    // "A," gives "A" and "". typeList then refuses the empty name as an unknown record type.
    while (start <= s.size()) {
        size_t c = s.find(',', start);
        if (c == std::string::npos) c = s.size();
        out.push_back(s.substr(start, c - start));
        start = c + 1;
    }
    return out;
}

// A comma in a name would make commaList split it in an OWNER or MEMBER list.
bool validName(const std::string& n) {
    if (n.empty() || n.size() > 8) return false;
    for (char c : n)
        if (c == ',' || c == ' ') return false;
    return true;
}

bool number(const std::string& s, int lo, int hi, int& v) {
    // Five digits keep the value at 99999 or less, so the sum below cannot overflow before the
    // range is tested.
    if (s.empty() || s.size() > 5) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return v >= lo && v <= hi;
}

// Fills the caller's lists and maps directly, so a failed run leaves them partly filled and the
// caller has to discard them. Each step reports a problem through fail, and run adds the line
// number.
class Compiler {
public:
    Compiler(std::vector<RecordType>& recs, std::vector<SetType>& sets,
             std::unordered_map<std::string, int>& recByName,
             std::unordered_map<std::string, int>& setByName)
        : recs_(recs), sets_(sets), recByName_(recByName), setByName_(setByName) {}

    bool run(std::string_view ddl, std::string& error) {
        std::istringstream in{std::string(ddl)};
        std::string line;
        // Points into recs_, where adding a record type may move the elements. That is harmless
        // because a new type is started just when this is null, after END has closed the one
        // before.
        RecordType* open = nullptr;
        while (std::getline(in, line)) {
            ++lineNo_;
            auto hash = line.find('#');
            // The comment goes before the line is split, so a '#' in the middle of a word ends the
            // line there too.
            if (hash != std::string::npos) line.erase(hash);
            auto w = words(line);
            if (w.empty()) continue;
            std::string head = upperName(w[0]);
            bool ok;
            if (open) {
                // END closes the record type when it stands alone. With more words the line is
                // read as a field, so "END WORD" declares a field named END.
                if (head == "END" && w.size() == 1) {
                    ok = finishRecord(*open);
                    open = nullptr;
                } else {
                    ok = recordLine(*open, w);
                }
            } else if (head == "RECORD" && w.size() == 2) {
                ok = startRecord(w[1], open);
            } else if (head == "SET") {
                ok = setLine(w);
            } else {
                ok = fail("RECORD or SET expected");
            }
            if (!ok) {
                error = "line " + std::to_string(lineNo_) + ": " + message_;
                return false;
            }
        }
        // The text ran out inside a record type; the message names the last line read.
        if (open) {
            error = "line " + std::to_string(lineNo_) + ": END expected";
            return false;
        }
        if (recs_.empty()) {
            error = "no record types";
            return false;
        }
        return true;
    }

private:
    bool fail(const std::string& m) {
        message_ = m;
        return false;
    }

    bool startRecord(const std::string& name, RecordType*& open) {
        if (!validName(name)) return fail("bad record type name " + name);
        if (recByName_.count(upperName(name))) return fail("record type " + name + " given twice");
        // The size before the push is the index that the new type will get.
        recByName_[upperName(name)] = int(recs_.size());
        recs_.push_back(RecordType{});
        recs_.back().name = name;
        open = &recs_.back();
        return true;
    }

    bool recordLine(RecordType& r, const std::vector<std::string>& w) {
        std::string head = upperName(w[0]);
        // KEY and FILLER are tested before field names, so neither word can name a field.
        if (head == "KEY") return keyLine(r, w);
        Field f;
        int n = 0;
        if (head == "FILLER") {
            if (w.size() != 2 || !number(w[1], 1, 4096, n)) return fail("FILLER n expected");
            f.kind = FieldKind::Filler;
            f.size = uint16_t(n);
        } else {
            if (w.size() < 2) return fail("field type expected");
            if (!validName(w[0])) return fail("bad field name " + w[0]);
            if (r.fieldByName.count(head)) return fail("field " + w[0] + " given twice");
            f.name = w[0];
            std::string type = upperName(w[1]);
            // The length is stored in one byte, hence the limit of 255 characters.
            if (type == "TEXT" && w.size() == 3 && number(w[2], 1, 255, n)) {
                f.kind = FieldKind::Text;
                f.max = uint16_t(n);
                // One byte more than the characters, for the length: TEXT 4 takes 5 bytes.
                f.size = uint16_t(n + 1);
            } else if (type == "WORD" && w.size() == 2) {
                f.kind = FieldKind::Word;
                f.size = 2;
            } else if (type == "CHAR" && w.size() == 2) {
                f.kind = FieldKind::Char;
                f.size = 2;
            } else if (type == "DATE" && w.size() == 2) {
                f.kind = FieldKind::Date;
                f.size = 10;
            } else if (type == "BYTES" && w.size() == 3 && number(w[2], 1, 4096, n)) {
                f.kind = FieldKind::Bytes;
                f.size = uint16_t(n);
            } else {
                return fail("bad field type for " + w[0]);
            }
        }
        // Fillers may start at an odd offset because they serve to reach the next even one. After
        // TEXT 4 at offset 0 the length is 5, so a named field is refused until a FILLER 1 brings
        // it to 6.
        if (r.length % 2 != 0 && f.kind != FieldKind::Filler)
            return fail("field " + f.name + " at an odd offset");
        f.offset = r.length;
        r.length = uint16_t(r.length + f.size);
        // A filler joins the field list, where it holds its place in the layout, but not the name
        // map, so findField cannot return it.
        if (!f.name.empty()) r.fieldByName[head] = int(r.fields.size());
        r.fields.push_back(f);
        return true;
    }

    bool keyLine(RecordType& r, const std::vector<std::string>& w) {
        if (w.size() < 3 || !validName(w[1])) return fail("KEY name field ... expected");
        std::string name = upperName(w[1]);
        // Keys and fields are checked against each other because a set's ORDER SORTED may name
        // either one.
        if (r.keys.count(name) || r.fieldByName.count(name)) return fail("key " + w[1] + " given twice");
        std::vector<int> fields;
        for (size_t i = 2; i < w.size(); ++i) {
            int f = r.findField(w[i]);
            if (f < 0) return fail("key field " + w[i] + " is not a field of " + r.name);
            // The order of the words is the order of comparison: the first field decides, later
            // ones break ties.
            fields.push_back(f);
        }
        r.keys[name] = fields;
        return true;
    }

    bool finishRecord(RecordType& r) {
        if (r.length == 0) return fail("record type " + r.name + " has no fields");
        return true;
    }

    bool typeList(const std::string& s, std::vector<int>& out) {
        for (const auto& n : commaList(s)) {
            auto it = recByName_.find(upperName(n));
            if (it == recByName_.end()) return fail("unknown record type " + n);
            // Indexes keep the order of the list; for members, that order gives the slots that
            // memberSlot returns.
            out.push_back(it->second);
        }
        return true;
    }

    bool setLine(const std::vector<std::string>& w) {
        if (w.size() < 2 || !validName(w[1])) return fail("set name expected");
        SetType s;
        s.name = w[1];
        if (setByName_.count(upperName(s.name))) return fail("set " + s.name + " given twice");
        bool haveOwner = false, haveMember = false, haveOrder = false, haveMode = false;
        // The clauses may come in any order. One that lacks its argument fails the size test in
        // its branch and ends up as an unexpected word.
        for (size_t i = 2; i < w.size(); ++i) {
            std::string k = upperName(w[i]);
            if (k == "OWNER" && i + 1 < w.size()) {
                std::string o = w[++i];
                // SYSTEM is recognised as the whole argument and leaves ownerTypes empty; within a
                // comma list it would be looked up as a record type.
                if (upperName(o) == "SYSTEM") s.systemOwned = true;
                else if (!typeList(o, s.ownerTypes)) return false;
                haveOwner = true;
            } else if (k == "MEMBER" && i + 1 < w.size()) {
                if (!typeList(w[++i], s.memberTypes)) return false;
                haveMember = true;
            } else if (k == "ORDER" && i + 1 < w.size()) {
                std::string o = upperName(w[++i]);
                if (o == "SORTED" && i + 1 < w.size()) {
                    s.sorted = true;
                    s.keyName = w[++i];
                } else if (o != "INSERTION") {
                    return fail("ORDER SORTED key or ORDER INSERTION expected");
                }
                haveOrder = true;
            } else if (k == "UNIQUE") {
                s.unique = true;
            } else if (k == "AUTOMATIC" || k == "MANUAL") {
                s.automatic = k == "AUTOMATIC";
                haveMode = true;
            } else if (k == "MANY") {
                s.manyToMany = true;
            } else {
                return fail("unexpected word " + w[i]);
            }
        }
        if (!haveOwner || !haveMember || !haveOrder || !haveMode)
            return fail("set " + s.name + " needs OWNER, MEMBER, ORDER and AUTOMATIC or MANUAL");
        if (s.systemOwned && s.manyToMany) return fail("a system-owned set has one occurrence");
        // Uniqueness is a matter of equal sort keys, and a set in insertion order has none.
        if (s.unique && !s.sorted) return fail("UNIQUE needs a sorted set");
        // Keys are resolved after the whole line is read, since MEMBER may follow ORDER and its
        // types are needed here.
        if (s.sorted && !resolveKeys(s)) return false;
        // The set's number is its position in the list, and the storage writes that number into
        // its membership rows. The name is used here before the move below empties s.
        setByName_[upperName(s.name)] = int(sets_.size());
        sets_.push_back(std::move(s));
        return true;
    }

    bool resolveKeys(SetType& s) {
        std::string key = upperName(s.keyName);
        // Each member type resolves the key name for itself, first among its compound keys and
        // then among its fields. The same name may thus stand for field 0 in one type and field 3
        // in another, but every member type must have it.
        for (int t : s.memberTypes) {
            const RecordType& r = recs_[size_t(t)];
            std::vector<int> fields;
            auto k = r.keys.find(key);
            if (k != r.keys.end()) {
                fields = k->second;
            } else {
                int f = r.findField(key);
                if (f < 0) return fail("sort key " + s.keyName + " is not a field or key of " + r.name);
                fields.push_back(f);
            }
            for (int f : fields)
                if (r.fields[size_t(f)].kind == FieldKind::Bytes)
                    return fail("sort key " + s.keyName + " may not hold raw bytes");
            // One entry is added per member type, in step with memberTypes, which sortKey relies
            // on.
            s.keyFields.push_back(fields);
        }
        return true;
    }

    std::vector<RecordType>& recs_;
    std::vector<SetType>& sets_;
    std::unordered_map<std::string, int>& recByName_;
    std::unordered_map<std::string, int>& setByName_;
    int lineNo_ = 0;
    std::string message_;
};

}  // namespace

std::optional<Schema> Schema::compile(std::string_view ddl, std::string& error) {
    Schema s;
    s.ddl_ = std::string(ddl);
    // The compiler holds references into s, so s has to outlive it. On failure s is dropped along
    // with whatever was filled in.
    Compiler c(s.records_, s.sets_, s.recordByName_, s.setByName_);
    if (!c.run(ddl, error)) return std::nullopt;
    return s;
}

}  // namespace dbms
