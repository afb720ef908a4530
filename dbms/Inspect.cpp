// Dump and consistency check of a design database.
#include "dbms/Inspect.h"

#include <cstdio>
#include <map>
#include <set>

#include "pc/cp437.h"

namespace dbms {

namespace {

// Renders a whole database as text and tests its set memberships against the schema. Both entry
// points go through the record types, then through the sets, owner by owner and member by member.
// Small helpers turn keys and field bytes into text, so dump lines and fault messages name a
// record in the same way. The check moves from the file's pages to single rows and then to keys
// and order within an occurrence, and ends by collecting the damage that the storage noted while
// it was being read.
std::string recordRef(const Schema& schema, DbKey k) {
    if (k == SYSTEM) return "SYSTEM";
    int t = keyType(k);
    // A key whose type the schema lacks is shown raw, so a fault line can name it without indexing
    // past the record list.
    if (t < 0 || size_t(t) >= schema.records().size()) return "?" + std::to_string(k);
    return schema.records()[size_t(t)].name + " " + std::to_string(keyRow(k));
}

std::string quote(std::string_view bytes) {
    std::string out = "\"";
    // Conversion comes before escaping. Quote and backslash are ASCII and cannot occur inside a
    // longer UTF-8 sequence, so going byte by byte splits no character.
    for (char c : pc::cp437::toUtf8(bytes)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string fieldText(const Field& f, const uint8_t* p) {
    switch (f.kind) {
    case FieldKind::Text:
        return quote({reinterpret_cast<const char*>(p + 1), p[0]});
    case FieldKind::Char:
        return quote({reinterpret_cast<const char*>(p), 1});
    case FieldKind::Date:
        return quote({reinterpret_cast<const char*>(p), 10});
    case FieldKind::Word:
        // The cast through int16_t restores the sign: bytes FF FF make 65535, printed as -1.
        return std::to_string(int16_t(uint16_t(p[0] | (p[1] << 8))));
    default: {
        std::string hex;
        char b[3];
        for (int i = 0; i < f.size; ++i) {
            std::snprintf(b, sizeof b, "%02x", p[i]);
            hex += b;
        }
        return hex;
    }
    }
}

}  // namespace

std::string dumpDatabase(Storage& s) {
    const Schema& schema = s.schema();
    std::string out = "# design database\n";
    for (size_t t = 0; t < schema.records().size(); ++t) {
        const RecordType& r = schema.records()[t];
        s.forEachRecord(int(t), [&](DbKey k, const uint8_t* image) {
            out += "record " + recordRef(schema, k) + "\n";
            for (const Field& f : r.fields)
                if (f.kind != FieldKind::Filler)
                    out += "  " + f.name + " " + fieldText(f, image + f.offset) + "\n";
        });
    }
    for (size_t i = 0; i < schema.sets().size(); ++i) {
        // Owners come from the membership rows, so an occurrence without members gets no line.
        for (DbKey owner : s.ownersOf(int(i))) {
            out += "set " + schema.sets()[i].name + " owner " + recordRef(schema, owner) + "\n";
            for (const Member& m : s.occurrence(int(i), owner))
                out += "  " + recordRef(schema, m.record) + "\n";
        }
    }
    return out;
}

std::vector<std::string> checkDatabase(Storage& s) {
    const Schema& schema = s.schema();
    std::vector<std::string> faults = s.fileCheck(true);
    if (!faults.empty()) return faults;   // the pages themselves are damaged
    // Every record and every membership row as the file holds it: what cannot
    // be right comes back as the storage's damage lines.
    for (size_t t = 0; t < schema.records().size(); ++t)
        s.forEachRecord(int(t), [](DbKey, const uint8_t*) {});
    s.forEachMembership([](const Membership&, DbKey) {});
    // Each call of sound overwrites this buffer. The sort key below is built from it, so the
    // member must be the last record loaded.
    std::string image;
    for (size_t i = 0; i < schema.sets().size(); ++i) {
        const SetType& st = schema.sets()[i];
        std::map<DbKey, int> occurrences;   // member -> occurrences it is in
        for (DbKey owner : s.ownersOf(int(i))) {
            std::string where = "set " + st.name + " owner " + recordRef(schema, owner);
            // ownersOf has already dropped owners of a wrong type as damage, which leaves owners
            // whose row is missing or unreadable to be found here.
            if (st.systemOwned ? owner != SYSTEM
                               : !(st.hasOwnerType(keyType(owner)) && s.sound(owner, image)))
                faults.push_back(where + ": the owner is not a live record of an owner type");
            std::set<DbKey> seen;
            std::string lastKey;
            bool first = true;
            for (const Member& m : s.occurrence(int(i), owner)) {
                std::string who = where + ", member " + recordRef(schema, m.record);
                if (st.memberSlot(keyType(m.record)) < 0 || !s.sound(m.record, image)) {
                    faults.push_back(who + ": not a live record of a member type");
                    continue;
                }
                if (!seen.insert(m.record).second) faults.push_back(who + ": twice in the occurrence");
                ++occurrences[m.record];
                if (!st.sorted) {
                    if (m.pos.size() != 8) faults.push_back(who + ": bad insertion number");
                    continue;
                }
                std::string key = sortKey(schema, st, keyType(m.record),
                                          reinterpret_cast<const uint8_t*>(image.data()));
                // A sorted place is the key followed by 8 more bytes. For a single WORD key of 5
                // the key is 80 05, so the place must have 10 bytes and begin with those two.
                if (m.pos.size() != key.size() + 8 || m.pos.compare(0, key.size(), key) != 0)
                    faults.push_back(who + ": filed under a stale key");
                if (!first && key < lastKey) faults.push_back(who + ": out of order");
                if (!first && st.unique && key == lastKey) faults.push_back(who + ": duplicate key");
                lastKey = key;
                first = false;
            }
        }
        // This has to wait until all owners are done, since a second occurrence shows up under
        // another owner.
        if (!st.manyToMany)
            for (auto& [rec, n] : occurrences)
                if (n > 1)
                    faults.push_back("set " + st.name + ", member " + recordRef(schema, rec) +
                                     ": in " + std::to_string(n) + " occurrences");
    }
    for (const std::string& d : s.damageLines()) faults.push_back("damaged: " + d);
    // Damage also sets the storage's failure, so a failure is reported separately just when no
    // damage explains it.
    if (s.failure() && !s.isDamaged()) faults.push_back("storage: " + s.failureText());
    return faults;
}

}  // namespace dbms
