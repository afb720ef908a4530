// The engine of the database manager stand-in: the commands, the currency
// rules and the set membership rules that the programs' command sequences rely
// on. Storage errors come back as statuses that no caller accepts.
#include "dbms/Engine.h"

#include <algorithm>
#include <cstring>

namespace dbms {

namespace {

// Labels of insertion-ordered sets: members added at the end are GAP apart;
// members added one after another elsewhere are STEP apart, so that a run of
// them uses the room it finds a step at a time rather than halving it.
constexpr uint64_t GAP = uint64_t(1) << 32;
constexpr uint64_t STEP = uint64_t(1) << 20;

// The system as an owner is no record: ownerRecord() gives none for it.
static_assert(SYSTEM == NO_RECORD);

std::string be64(uint64_t v) {
    std::string s(8, '\0');
    for (int i = 7; i >= 0; --i) {
        s[size_t(i)] = char(v & 0xFF);
        v >>= 8;
    }
    return s;
}

uint64_t labelOf(const std::string& pos) {
    uint64_t v = 0;
    for (size_t i = 0; i < LABEL_BYTES && i < pos.size(); ++i) v = (v << 8) | uint8_t(pos[i]);
    return v;
}

// Bytes of a field value as a caller passes it (the stored form of a text
// field is its length byte and its characters).
uint16_t valueBytes(const Field& f, const uint8_t* p, uint16_t size) {
    switch (f.kind) {
    case FieldKind::Text:
        return size < 1 ? 0xFFFF : uint16_t(1 + p[0]);
    case FieldKind::Char:
        return 1;
    case FieldKind::Word:
        return 2;
    case FieldKind::Date:
        return 10;
    default:
        return f.size;
    }
}

bool isFinish(uint16_t code) { return code == C_ABORT; }

}  // namespace

Engine::Engine(std::unique_ptr<Storage> storage) : storage_(std::move(storage)) {
    automaticSets_.resize(schema().records().size());
    for (size_t i = 0; i < schema().sets().size(); ++i)
        for (int t : schema().sets()[i].memberTypes)
            if (schema().sets()[i].automatic) automaticSets_[size_t(t)].push_back(int(i));
    resetCurrency();
}

void Engine::resetCurrency() {
    current_ = NO_RECORD;
    sets_.assign(schema().sets().size(), SetCurrency{});
    for (size_t i = 0; i < sets_.size(); ++i)
        if (schema().sets()[i].systemOwned) sets_[i].hasOwner = true;
    placed_.assign(schema().sets().size(), Placed{});
    slots_.fill(NO_RECORD);
    lastSet_ = -1;
}

bool Engine::finish(bool commitChanges) { return !storage_ || storage_->close(commitChanges); }

uint16_t Engine::execute(uint16_t code, const CommandArgs& args) {
    storage_->clearFailure();
    uint16_t st = dispatch(code, args);
    if (storage_->failure() && !isFinish(code)) return storage_->failure();
    return st;
}

// ---------------------------------------------------------------- arguments

uint16_t Engine::splitName(const CommandArgs& a, bool pair, std::string& first, std::string& second) {
    if (!a.name || a.nameCount == 0 || a.nameCount > 17) return ST_BADNAME;
    std::string_view n(a.name, a.nameCount);
    size_t comma = n.find(',');
    if (!pair) {
        if (comma != std::string_view::npos || n.size() > 8) return ST_BADNAME;
        first = upperName(n);
        return ST_OK;
    }
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == n.size() ||
        n.find(',', comma + 1) != std::string_view::npos || comma > 8 || n.size() - comma - 1 > 8)
        return ST_BADNAME;
    first = upperName(n.substr(0, comma));
    second = upperName(n.substr(comma + 1));
    return ST_OK;
}

// A name as the command gave it, resolved before (a program passes few names,
// over and over); nullptr when it has not been seen as that kind.
const Engine::NameSeen* Engine::seen(const CommandArgs& a, NameKind kind) const {
    if (!a.name) return nullptr;
    std::string_view given(a.name, a.nameCount);
    for (const NameSeen& n : names_)
        if (n.kind == kind && n.given == given) return &n;
    return nullptr;
}

void Engine::remember(const CommandArgs& a, NameKind kind, int set1, int set2,
                      const std::string& field) {
    names_[nextName_] = NameSeen{std::string(a.name, a.nameCount), kind, set1, set2, field};
    nextName_ = (nextName_ + 1) % names_.size();
}

uint16_t Engine::setArg(const CommandArgs& a, int& set) {
    if (const NameSeen* n = seen(a, NameKind::Set)) {
        set = n->set1;
        return ST_OK;
    }
    std::string n, unused;
    if (uint16_t st = splitName(a, false, n, unused)) return st;
    set = schema().findSet(n);
    if (set < 0) return ST_NOSUCHSET;
    remember(a, NameKind::Set, set, -1, std::string());
    return ST_OK;
}

uint16_t Engine::setPairArg(const CommandArgs& a, int& set1, int& set2) {
    if (const NameSeen* n = seen(a, NameKind::SetPair)) {
        set1 = n->set1;
        set2 = n->set2;
        return ST_OK;
    }
    std::string n1, n2;
    if (uint16_t st = splitName(a, true, n1, n2)) return st;
    set1 = schema().findSet(n1);
    set2 = schema().findSet(n2);
    if (set1 < 0 || set2 < 0) return ST_NOSUCHSET;
    remember(a, NameKind::SetPair, set1, set2, std::string());
    return ST_OK;
}

uint16_t Engine::fieldSetArg(const CommandArgs& a, std::string& field, int& set) {
    if (const NameSeen* n = seen(a, NameKind::FieldSet)) {
        field = n->field;
        set = n->set1;
        return ST_OK;
    }
    std::string s;
    if (uint16_t st = splitName(a, true, field, s)) return st;
    set = schema().findSet(s);
    if (set < 0) return ST_NOSUCHSET;
    remember(a, NameKind::FieldSet, set, -1, field);
    return ST_OK;
}

uint16_t Engine::slotArg(const CommandArgs& a, int& slot, bool allowZero) {
    if (!a.slot) return ST_BADARGUMENT;
    slot = *a.slot;
    if (slot > 255 || (slot < 1 && !(allowZero && slot == 0))) return ST_BADSLOT;
    return ST_OK;
}

// ---------------------------------------------------------------- records

const RecordType& Engine::typeOf(DbKey k) const { return schema().records()[size_t(keyType(k))]; }

// A record's image. Every key the engine holds names a sound record: when its
// row is missing or a field cannot be right, the file is damaged. A record
// read from the file is looked at so before it becomes an owner, a member or
// the current record (sound()); the keys in the currency and the slots were
// all looked at so, or stored in this run.
bool Engine::load(DbKey k, std::string& image) {
    if (storage_->sound(k, image)) return true;
    if (!storage_->failure())
        storage_->damaged("the " + typeOf(k).name + " record " + std::to_string(keyRow(k)) +
                          " that a set or the currency names is missing");
    return false;
}

uint16_t Engine::checkImage(const RecordType& r, const uint8_t* data, uint16_t size) {
    if (!data) return ST_BADARGUMENT;
    if (size != r.length) return ST_BADBUFFER;
    for (const Field& f : r.fields)
        if (f.kind == FieldKind::Text && data[f.offset] > f.max) return ST_BADBUFFER;
    return ST_OK;
}

// A get fills the record's length of the buffer; a larger buffer (the bridge's
// 80-byte data buffer) keeps the bytes after it, a smaller one gets nothing.
uint16_t Engine::recordOut(DbKey k, const CommandArgs& a) {
    const RecordType& r = typeOf(k);
    if (!a.buffer) return ST_BADARGUMENT;
    if (a.bufferSize < r.length) return ST_BADBUFFER;
    if (!load(k, image_)) return ST_STORAGE;
    std::memcpy(a.buffer, image_.data(), r.length);
    return ST_OK;
}

uint16_t Engine::recordIn(DbKey k, const CommandArgs& a) {
    const RecordType& r = typeOf(k);
    auto* data = static_cast<const uint8_t*>(a.buffer);
    if (uint16_t st = checkImage(r, data, a.bufferSize)) return st;
    return replace(k, std::string(reinterpret_cast<const char*>(data), r.length));
}

uint16_t Engine::fieldOut(DbKey k, const std::string& field, const CommandArgs& a) {
    const RecordType& r = typeOf(k);
    int fi = r.findField(field);
    if (fi < 0) return ST_NOSUCHFIELD;
    if (!a.buffer) return ST_BADARGUMENT;
    const Field& f = r.fields[size_t(fi)];
    if (!load(k, image_)) return ST_STORAGE;
    const auto* p = reinterpret_cast<const uint8_t*>(image_.data()) + f.offset;
    uint16_t n = valueBytes(f, p, f.size);
    if (a.bufferSize < n) return ST_BADBUFFER;
    std::memcpy(a.buffer, p, n);
    return ST_OK;
}

uint16_t Engine::fieldIn(DbKey k, const std::string& field, const CommandArgs& a) {
    const RecordType& r = typeOf(k);
    int fi = r.findField(field);
    if (fi < 0) return ST_NOSUCHFIELD;
    const Field& f = r.fields[size_t(fi)];
    const auto* v = static_cast<const uint8_t*>(a.buffer);
    if (!v) return ST_BADARGUMENT;
    uint16_t n = valueBytes(f, v, a.bufferSize);
    if (n == 0xFFFF || a.bufferSize < n) return ST_BADBUFFER;
    if (f.kind == FieldKind::Text && v[0] > f.max) return ST_BADBUFFER;
    std::string image;
    if (!load(k, image)) return ST_STORAGE;
    std::memcpy(image.data() + f.offset, v, n);
    if (f.kind == FieldKind::Text)  // positions behind the value are of no meaning
        std::memset(image.data() + f.offset + n, 0, size_t(f.size - n));
    return replace(k, image);
}

// Writes a record's new data; a changed sort key moves it to its sorted place in
// every set it is a member of (19 and no change when a set refuses the key).
uint16_t Engine::replace(DbKey k, const std::string& image) {
    struct Move {
        Membership m;
        std::string pos;
    };
    std::vector<Move> moves;
    int type = keyType(k);
    const auto* data = reinterpret_cast<const uint8_t*>(image.data());
    std::vector<Membership> ms = storage_->membershipsOf(k, -1);
    if (storage_->failure()) return storage_->failure();
    for (Membership& m : ms) {
        const SetType& s = schema().sets()[size_t(m.set)];
        if (!s.sorted) continue;
        // A sorted place is the key and the sequence number of the joining.
        std::string key = keyOf(s, type, data);
        size_t keyBytes = m.pos.size() - SEQ_BYTES;
        if (m.pos.compare(0, keyBytes, key) == 0 && keyBytes == key.size()) continue;
        if (s.unique && keyTaken(m.set, m.owner, key, k)) return ST_DUPLICATE;
        moves.push_back({m, key + m.pos.substr(keyBytes)});
    }
    for (const Move& mv : moves) {
        storage_->removeMember(mv.m.set, mv.m.owner, mv.m.pos);
        storage_->insertMember(mv.m.set, mv.m.owner, mv.pos, k, mv.m.seq);
        SetCurrency& c = sets_[size_t(mv.m.set)];
        if (c.member == k && !c.pending && c.owner == mv.m.owner) c.pos = mv.pos;
    }
    return storage_->writeRecord(k, data) ? uint16_t(ST_OK) : uint16_t(ST_STORAGE);
}

// Erases a record: out of every set it is a member of, the members of the
// occurrences it owns disconnected, every currency and slot that names it
// cleared. Where it was a set's current member, the next member is current;
// a next member that is not sound is status 90, before anything is erased.
uint16_t Engine::erase(DbKey k) {
    int type = keyType(k);
    std::vector<Member> nexts(sets_.size());
    for (size_t i = 0; i < sets_.size(); ++i) {
        const SetCurrency& c = sets_[i];
        bool owned = c.hasOwner && c.owner == k && k != SYSTEM;
        if (owned || c.member != k || c.pending || !c.hasOwner) continue;
        if (storage_->next(int(i), c.owner, c.pos, nexts[i]) && !sound(nexts[i].record))
            return ST_STORAGE;
    }
    if (storage_->failure()) return storage_->failure();
    for (size_t i = 0; i < sets_.size(); ++i) {
        SetCurrency& c = sets_[i];
        if (c.hasOwner && c.owner == k && k != SYSTEM) {
            c.hasOwner = false;
            c.member = NO_RECORD;
            c.pending = false;
            continue;
        }
        if (c.member != k) continue;
        c.member = nexts[i].record;
        c.pos = nexts[i].pos;
        c.pending = false;
    }
    for (size_t i = 0; i < schema().sets().size(); ++i)
        if (schema().sets()[i].hasOwnerType(type)) storage_->removeOccurrence(int(i), k);
    for (const Membership& m : storage_->membershipsOf(k, -1))
        storage_->removeMember(m.set, m.owner, m.pos);
    for (DbKey& s : slots_)
        if (s == k) s = NO_RECORD;
    if (current_ == k) current_ = NO_RECORD;
    storage_->deleteRecord(k);
    return ST_OK;
}

// ---------------------------------------------------------------- sets

std::string Engine::keyOf(const SetType& s, int type, const uint8_t* image) const {
    return sortKey(schema(), s, type, image);
}

// A key value as a caller passes it for a keyed find: the key fields' stored
// forms one after another (a character with its filler byte when more follows).
bool Engine::keyFromValue(const SetType& s, const CommandArgs& a, std::string& key,
                          uint16_t& st) const {
    const auto* v = static_cast<const uint8_t*>(a.buffer);
    if (!v) {
        st = ST_BADARGUMENT;
        return false;
    }
    const RecordType& r = schema().records()[size_t(s.memberTypes[0])];
    const std::vector<int>& fields = s.keyFields[0];
    uint16_t at = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = r.fields[size_t(fields[i])];
        if (at >= a.bufferSize) {
            st = ST_BADBUFFER;
            return false;
        }
        uint16_t n = valueBytes(f, v + at, uint16_t(a.bufferSize - at));
        if (n == 0xFFFF || at + n > a.bufferSize) {
            st = ST_BADBUFFER;
            return false;
        }
        appendKeyField(key, f, v + at);
        at = uint16_t(at + (i + 1 < fields.size() ? f.size : n));
    }
    return true;
}

bool Engine::keyTaken(int set, DbKey owner, const std::string& key, DbKey except) {
    Member m;
    if (!storage_->atOrAfter(set, owner, key, m)) return false;
    while (m.pos.size() == key.size() + 8 && m.pos.compare(0, key.size(), key) == 0) {
        if (m.record != except) return true;
        std::string at = m.pos;
        if (!storage_->next(set, owner, at, m)) return false;
    }
    return false;
}

// The place of a new member of an insertion-ordered set: right after the set's
// current member when it is connected in this occurrence, else at the end.
// Between two members the new one takes a label in the gap: a step after the
// member placed last when it follows that one, a step before it when it goes
// in front of it (a run of stores right after one member), else the middle.
// A full gap is widened first (relabelAfter).
std::string Engine::insertionPos(int set, DbKey owner, bool afterCurrent) {
    const SetCurrency& c = sets_[size_t(set)];
    Member m;
    if (!(afterCurrent && c.hasOwner && c.owner == owner && c.member != NO_RECORD && !c.pending)) {
        uint64_t last = storage_->last(set, owner, m) ? labelOf(m.pos) : 0;
        if (POS_LIMIT - last > GAP) return be64(last + GAP);
        spreadAll(set, owner);
        last = storage_->last(set, owner, m) ? labelOf(m.pos) : 0;
        return be64(last + (POS_LIMIT - last) / 2);
    }
    const std::string& after = c.pos;
    const Placed& p = placed_[size_t(set)];
    for (int tries = 0; tries < 3; ++tries) {
        uint64_t a = labelOf(after);
        bool hasNext = storage_->next(set, owner, after, m);
        if (storage_->failure()) return std::string();
        uint64_t b = hasNext ? labelOf(m.pos) : POS_LIMIT;
        if (!hasNext && b - a > GAP) return be64(a + GAP);
        uint64_t gap = b - a;
        if (gap >= 2) {
            uint64_t step = std::min(gap / 2, STEP);
            if (p.owner == owner && p.pos == after) return be64(a + step);
            if (hasNext && p.owner == owner && p.pos == m.pos) return be64(b - step);
            return be64(a + gap / 2);
        }
        relabelAfter(set, owner, after);
    }
    return std::string();   // only when the storage failed
}

// Makes room right after the member at `after` (order-maintenance relabelling):
// takes the 1, 2, 4, ... members that follow it until the labels they span
// leave room enough (for k members a span above 4 (k+1)^2 and 2 STEP (k+1),
// or the end of the label space), and gives them the upper half of that span,
// evenly; the lower half is the room for the members to come right after
// `after`, at least as many as were moved. Each member keeps its sequence
// number, so the order in which a record joined the occurrences of a set
// never changes. Amortised, an insertion relabels O(log n) members.
void Engine::relabelAfter(int set, DbKey owner, const std::string& after) {
    uint64_t a = labelOf(after);
    for (int64_t j = 1;; j *= 2) {
        std::vector<Member> rows = storage_->following(set, owner, after, j + 1);
        if (storage_->failure()) return;
        bool toEnd = int64_t(rows.size()) <= j;
        size_t k = toEnd ? rows.size() : size_t(j);
        uint64_t end = toEnd ? POS_LIMIT : labelOf(rows[k].pos);
        uint64_t span = end - a, slots = uint64_t(k) + 1;
        bool roomy = slots < (uint64_t(1) << 30) && span / slots > 4 * slots &&
                     span / slots >= 2 * STEP;
        if (!roomy && !toEnd) continue;
        // Towards the end of the label space, the members keep GAP apart.
        if (toEnd && slots <= POS_LIMIT / (2 * GAP)) span = std::min(span, 2 * slots * GAP);
        uint64_t hole = span / 2, g = (span - hole) / slots;
        if (k == 0 || g < 2) {
            spreadAll(set, owner);
            return;
        }
        relabel(set, owner, after, std::vector<Member>(rows.begin(), rows.begin() + long(k)),
                a + hole, g);
        return;
    }
}

// Labels an occurrence afresh, GAP apart (or as far apart as the label space
// allows); used only when a run of appends has used up the label space.
void Engine::spreadAll(int set, DbKey owner) {
    std::vector<Member> all = storage_->following(set, owner, std::string(), INT64_MAX);
    if (storage_->failure() || all.empty()) return;
    uint64_t g = std::min(GAP, POS_LIMIT / (uint64_t(all.size()) + 1));
    relabel(set, owner, std::string(), all, 0, g);
}

// Gives `rows` (the members after `after`, in order) the labels base + g,
// base + 2g, ...; the currency and the last placed member follow them.
void Engine::relabel(int set, DbKey owner, const std::string& after, const std::vector<Member>& rows,
                     uint64_t base, uint64_t g) {
    storage_->removeRange(set, owner, after, rows.back().pos);
    SetCurrency& c = sets_[size_t(set)];
    Placed& p = placed_[size_t(set)];
    bool current = c.hasOwner && c.owner == owner && !c.pending && c.member != NO_RECORD;
    bool placed = p.owner == owner;
    for (size_t t = 0; t < rows.size(); ++t) {
        std::string pos = be64(base + g * (t + 1));
        storage_->insertMember(set, owner, pos, rows[t].record, rows[t].seq);
        if (current && c.member == rows[t].record) c.pos = pos;
        if (placed && p.pos == rows[t].pos) {
            p.pos = pos;
            placed = false;
        }
    }
}

// Connects a record into the occurrence (set, owner) and makes it the set's
// current member; 11 when it is a member already (of this occurrence, for an
// M:N set; of any, for the others), 19 on a refused duplicate key.
uint16_t Engine::connect(int set, DbKey owner, DbKey rec, const std::string& image, bool afterCurrent) {
    const SetType& s = schema().sets()[size_t(set)];
    std::string pos;
    Membership there;
    if (s.manyToMany ? storage_->membership(set, rec, owner, there)
                     : !storage_->membershipsOf(rec, set, 1).empty())
        return ST_ALREADYMEMBER;
    if (s.sorted) {
        std::string key = keyOf(s, keyType(rec), reinterpret_cast<const uint8_t*>(image.data()));
        if (s.unique && keyTaken(set, owner, key, NO_RECORD)) return ST_DUPLICATE;
        // Equal keys keep the order in which their records joined.
        pos = key + be64(uint64_t(storage_->peekSeq()));
    } else {
        pos = insertionPos(set, owner, afterCurrent);
        if (pos.empty()) return storage_->failure() ? storage_->failure() : uint16_t(ST_STORAGE);
        placed_[size_t(set)] = Placed{owner, pos};
    }
    storage_->insertMember(set, owner, pos, rec);
    SetCurrency& c = sets_[size_t(set)];
    c.hasOwner = true;
    c.owner = owner;
    c.member = rec;
    c.pending = false;
    c.pos = pos;
    return ST_OK;
}

// Makes a record the set's current member, with its owner in the set as the
// current owner: the current occurrence when the record is a member of it,
// else the first occurrence it joined; 0. A record that is no member is left
// as the set's pending member: 255. An owner that is not sound: 90, and the
// set is left as it was.
uint16_t Engine::makeMember(int set, DbKey rec) {
    SetCurrency& c = sets_[size_t(set)];
    Membership pick;
    bool isMember = schema().sets()[size_t(set)].manyToMany && c.hasOwner &&
                    storage_->membership(set, rec, c.owner, pick);
    if (!isMember && !storage_->failure()) {
        std::vector<Membership> first = storage_->membershipsOf(rec, set, 1);
        isMember = !first.empty();
        if (isMember) pick = first.front();
    }
    if (storage_->failure()) return storage_->failure();
    bool ownerKnown = pick.owner == SYSTEM || (c.hasOwner && pick.owner == c.owner);
    if (isMember && !ownerKnown && !sound(pick.owner)) return ST_STORAGE;
    c.member = rec;
    lastSet_ = set;
    if (!isMember) {
        c.pending = true;
        c.pos.clear();
        return ST_NOTFOUND;
    }
    c.hasOwner = true;
    c.owner = pick.owner;
    c.pending = false;
    c.pos = pick.pos;
    return ST_OK;
}

// Makes a record the set's current owner; the occurrence's first member is
// current, 255 when it has none.
uint16_t Engine::ownerThenFirst(int set, DbKey owner) {
    SetCurrency& c = sets_[size_t(set)];
    Member m;
    bool has = storage_->first(set, owner, m);
    if (has && !sound(m.record)) return ST_STORAGE;
    c.hasOwner = true;
    c.owner = owner;
    c.pending = false;
    lastSet_ = set;
    if (!has) {
        c.member = NO_RECORD;
        c.pos.clear();
        return ST_NOTFOUND;
    }
    c.member = m.record;
    c.pos = m.pos;
    return ST_OK;
}

// Takes the current member out of its occurrence; it stays the set's
// (pending) current member.
void Engine::detachCurrent(int set) {
    SetCurrency& c = sets_[size_t(set)];
    storage_->removeMember(set, c.owner, c.pos);
    c.pending = true;
    c.pos.clear();
}

// Takes the current member out of its occurrence and makes the next member
// current; 255 when there is none.
uint16_t Engine::removeAndNext(int set) {
    SetCurrency& c = sets_[size_t(set)];
    Member next;
    bool has = storage_->next(set, c.owner, c.pos, next);
    if (has && !sound(next.record)) return ST_STORAGE;
    storage_->removeMember(set, c.owner, c.pos);
    lastSet_ = set;
    if (!has) {
        c.member = NO_RECORD;
        c.pos.clear();
        return ST_NOTFOUND;
    }
    c.member = next.record;
    c.pos = next.pos;
    return ST_OK;
}

// ---------------------------------------------------------------- command helpers

// The set a command names and its currency; nullptr with the status when the
// name is not a set of this database.
Engine::SetCurrency* Engine::namedSet(const CommandArgs& a, int& set, uint16_t& st) {
    st = setArg(a, set);
    return st ? nullptr : &sets_[size_t(set)];
}

// The record saved in the slot a command names; ST_SLOTFREE when there is none.
uint16_t Engine::slotRecord(const CommandArgs& a, DbKey& r) {
    int n;
    if (uint16_t st = slotArg(a, n)) return st;
    r = slots_[size_t(n)];
    return r == NO_RECORD ? uint16_t(ST_SLOTFREE) : uint16_t(ST_OK);
}

// A find's success: the member found, when it is sound, is the set's current
// member and the current record.
uint16_t Engine::reached(int set, const Member& m) {
    if (!sound(m.record)) return ST_STORAGE;
    SetCurrency& c = sets_[size_t(set)];
    c.member = m.record;
    c.pending = false;
    c.pos = m.pos;
    current_ = m.record;
    lastSet_ = set;
    return ST_OK;
}

uint16_t Engine::find(Step step, const CommandArgs& a) {
    int set;
    if (uint16_t st = setArg(a, set)) return st;
    SetCurrency& c = sets_[size_t(set)];
    if (!c.hasOwner) return ST_NOOWNER;
    Member m;
    bool fresh = c.member == NO_RECORD || c.pending;
    bool found;
    switch (step) {
    case Step::First:
        found = storage_->first(set, c.owner, m);
        break;
    case Step::Last:
        found = storage_->last(set, c.owner, m);
        break;
    case Step::Next:
        found = fresh ? storage_->first(set, c.owner, m) : storage_->next(set, c.owner, c.pos, m);
        break;
    default:
        found = fresh ? storage_->last(set, c.owner, m) : storage_->prior(set, c.owner, c.pos, m);
        break;
    }
    if (!found) {
        // Past either end the set is left without a current member.
        if (step == Step::Next || step == Step::Prior) {
            c.member = NO_RECORD;
            c.pending = false;
            c.pos.clear();
        }
        return ST_NOTFOUND;
    }
    return reached(set, m);
}

// GETM, DML_GETOWNER, DML_PUTMEMBER, DML_PUTOWNER: the whole record of the
// set's current member or owner.
uint16_t Engine::setRecord(Role role, bool get, const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    DbKey r = role == Role::Owner ? ownerRecord(*c) : c->member;
    if (r == NO_RECORD) return ST_NOCURRENT;
    return get ? recordOut(r, a) : recordIn(r, a);
}

// GFM, GFO, DML_PUTMEMBERFIELD, DML_PUTOWNERFIELD: one field of the set's
// current member or owner.
uint16_t Engine::setField(Role role, bool get, const CommandArgs& a) {
    std::string field;
    int set;
    if (uint16_t st = fieldSetArg(a, field, set)) return st;
    const SetCurrency& c = sets_[size_t(set)];
    DbKey r = role == Role::Owner ? ownerRecord(c) : c.member;
    if (r == NO_RECORD) return ST_NOCURRENT;
    return get ? fieldOut(r, field, a) : fieldIn(r, field, a);
}

// DML_GETFIELD, DML_PUTFIELD: one field of the current record.
uint16_t Engine::currentField(bool get, const CommandArgs& a) {
    std::string field, unused;
    if (uint16_t st = splitName(a, false, field, unused)) return st;
    if (current_ == NO_RECORD) return ST_NOCURRENT;
    return get ? fieldOut(current_, field, a) : fieldIn(current_, field, a);
}

// SMM and SMO: the current member (SMM) or owner (SMO) of set 2 becomes the
// current member of set 1; 255 when it is not a member of set 1, or when set 2
// has no current member (owner): then set 1 is left as it was.
uint16_t Engine::memberFrom(Role role, const CommandArgs& a) {
    int s1, s2;
    if (uint16_t st = setPairArg(a, s1, s2)) return st;
    const SetCurrency& c2 = sets_[size_t(s2)];
    DbKey r = role == Role::Member ? c2.member : ownerRecord(c2);
    if (r == NO_RECORD) return ST_NOTFOUND;   // nothing to make current
    if (schema().sets()[size_t(s1)].memberSlot(keyType(r)) < 0) return ST_WRONGTYPE;
    return makeMember(s1, r);
}

// SOM and DML_OWNERFROMOWNER: the current member (SOM) or owner of set 2
// becomes the current owner of set 1. The record is read before set 1 changes,
// so "S,S" steps down to the member. 255 when set 2 has no current member
// (owner): then set 1 is left as it was.
uint16_t Engine::ownerFrom(Role role, const CommandArgs& a) {
    int s1, s2;
    if (uint16_t st = setPairArg(a, s1, s2)) return st;
    const SetCurrency& c2 = sets_[size_t(s2)];
    DbKey r = role == Role::Member ? c2.member : ownerRecord(c2);
    if (r == NO_RECORD) return ST_NOTFOUND;   // nothing to make the owner
    if (!schema().sets()[size_t(s1)].hasOwnerType(keyType(r))) return ST_WRONGTYPE;
    return ownerThenFirst(s1, r);
}

// DML_SAVEMEMBER, DML_SAVEOWNER: the set's current member or owner into a slot.
uint16_t Engine::saveFromSet(Role role, const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    int n;
    if ((st = slotArg(a, n))) return st;
    DbKey r = role == Role::Member ? c->member : ownerRecord(*c);
    if (r == NO_RECORD) return ST_NOCURRENT;
    slots_[size_t(n)] = r;
    return ST_OK;
}

// ---------------------------------------------------------------- commands

uint16_t Engine::setSlotLevel(const CommandArgs& a) {
    int n;
    if (uint16_t st = slotArg(a, n, true)) return st;
    for (int i = n + 1; i < 256; ++i) slots_[size_t(i)] = NO_RECORD;
    return ST_OK;
}

// 0 when the slot holds the current owner of the set the last command reached
// a record through, 255 when it holds another record.
uint16_t Engine::sameAsSlot(const CommandArgs& a) {
    DbKey r;
    if (uint16_t st = slotRecord(a, r)) return st;
    if (lastSet_ < 0) return ST_NOTFOUND;
    bool same = ownerRecord(sets_[size_t(lastSet_)]) == r;
    return same ? uint16_t(ST_OK) : uint16_t(ST_NOTFOUND);
}

uint16_t Engine::storeRecord(const CommandArgs& a) {
    std::string name, unused;
    if (uint16_t st = splitName(a, false, name, unused)) return st;
    int type = schema().findRecord(name);
    if (type < 0) return ST_NOSUCHRECORD;
    const RecordType& r = schema().records()[size_t(type)];
    const auto* data = static_cast<const uint8_t*>(a.buffer);
    if (uint16_t st = checkImage(r, data, a.bufferSize)) return st;
    const std::vector<int>& joins = automaticSets_[size_t(type)];
    for (int set : joins) {
        const SetType& s = schema().sets()[size_t(set)];
        const SetCurrency& c = sets_[size_t(set)];
        if (!c.hasOwner) return ST_NOOWNER;
        if (s.unique && keyTaken(set, c.owner, keyOf(s, type, data), NO_RECORD)) return ST_DUPLICATE;
    }
    DbKey k = storage_->insertRecord(type, data);
    if (k == NO_RECORD) return ST_STORAGE;
    std::string image;
    if (!load(k, image)) return ST_STORAGE;
    for (int set : joins) connect(set, sets_[size_t(set)].owner, k, image, true);
    current_ = k;
    return ST_OK;
}

// The run's changes undone and every currency and slot cleared.
uint16_t Engine::abort(const CommandArgs&) {
    storage_->rollback();
    storage_->clearFailure();
    resetCurrency();
    return ST_OK;
}

uint16_t Engine::eraseCurrent(const CommandArgs&) {
    if (current_ == NO_RECORD) return ST_NOCURRENT;
    return erase(current_);
}

// The next member becomes current; 255 when there is none.
uint16_t Engine::eraseMember(const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    if (!c->hasOwner) return ST_NOOWNER;
    if (c->member == NO_RECORD || c->pending) return ST_NOTFOUND;
    if (uint16_t st = erase(c->member)) return st;
    lastSet_ = set;
    return c->member != NO_RECORD ? uint16_t(ST_OK) : uint16_t(ST_NOTFOUND);
}

uint16_t Engine::findFirst(const CommandArgs& a) { return find(Step::First, a); }
uint16_t Engine::findLast(const CommandArgs& a) { return find(Step::Last, a); }
uint16_t Engine::findNext(const CommandArgs& a) { return find(Step::Next, a); }
uint16_t Engine::findPrior(const CommandArgs& a) { return find(Step::Prior, a); }

// The first member, in set order, whose field equals the value.
uint16_t Engine::findByField(const CommandArgs& a) {
    std::string field;
    int set;
    if (uint16_t st = fieldSetArg(a, field, set)) return st;
    const SetType& s = schema().sets()[size_t(set)];
    bool known = false;
    for (int t : s.memberTypes) known = known || schema().records()[size_t(t)].findField(field) >= 0;
    if (!known) return ST_NOSUCHFIELD;
    const auto* v = static_cast<const uint8_t*>(a.buffer);
    if (!v) return ST_BADARGUMENT;
    SetCurrency& c = sets_[size_t(set)];
    if (!c.hasOwner) return ST_NOOWNER;
    Member m;
    std::string image;
    for (bool more = storage_->first(set, c.owner, m); more;
         more = storage_->next(set, c.owner, std::string(m.pos), m)) {
        const RecordType& r = typeOf(m.record);
        int fi = r.findField(field);
        if (fi < 0) continue;
        const Field& f = r.fields[size_t(fi)];
        uint16_t n = valueBytes(f, v, a.bufferSize);
        if (n == 0xFFFF || a.bufferSize < n) return ST_BADBUFFER;
        if (!load(m.record, image)) return ST_STORAGE;
        if (std::memcmp(image.data() + f.offset, v, n) != 0) continue;
        return reached(set, m);
    }
    return ST_NOTFOUND;
}

// The first member whose sort key equals the value, byte for byte.
uint16_t Engine::findByKey(const CommandArgs& a) {
    int set;
    if (uint16_t st = setArg(a, set)) return st;
    const SetType& s = schema().sets()[size_t(set)];
    if (!s.sorted) return ST_NOTSORTED;
    SetCurrency& c = sets_[size_t(set)];
    if (!c.hasOwner) return ST_NOOWNER;
    std::string key;
    uint16_t st = ST_OK;
    if (!keyFromValue(s, a, key, st)) return st;
    Member m;
    if (!storage_->atOrAfter(set, c.owner, key, m) || m.pos.size() != key.size() + 8 ||
        m.pos.compare(0, key.size(), key) != 0)
        return ST_NOTFOUND;
    return reached(set, m);
}

uint16_t Engine::getMember(const CommandArgs& a) { return setRecord(Role::Member, true, a); }
uint16_t Engine::getOwner(const CommandArgs& a) { return setRecord(Role::Owner, true, a); }
uint16_t Engine::getField(const CommandArgs& a) { return currentField(true, a); }
uint16_t Engine::getMemberField(const CommandArgs& a) { return setField(Role::Member, true, a); }
uint16_t Engine::getOwnerField(const CommandArgs& a) { return setField(Role::Owner, true, a); }

uint16_t Engine::countMembers(const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    if (!a.count) return ST_BADARGUMENT;
    if (!c->hasOwner) return ST_NOOWNER;
    *a.count = int32_t(storage_->count(set, c->owner));
    return ST_OK;
}

// The current record into the set, under the set's current owner.
uint16_t Engine::connectCurrent(const CommandArgs& a) {
    int set;
    if (uint16_t st = setArg(a, set)) return st;
    if (current_ == NO_RECORD) return ST_NOCURRENT;
    const SetType& s = schema().sets()[size_t(set)];
    if (s.memberSlot(keyType(current_)) < 0) return ST_WRONGTYPE;
    SetCurrency& c = sets_[size_t(set)];
    if (!c.hasOwner) return ST_NOOWNER;
    std::string image;
    if (!load(current_, image)) return ST_STORAGE;
    lastSet_ = set;
    return connect(set, c.owner, current_, image, true);
}

// The set's current member into the occurrence the current record owns.
uint16_t Engine::connectMember(const CommandArgs& a) {
    int set;
    if (uint16_t st = setArg(a, set)) return st;
    SetCurrency& c = sets_[size_t(set)];
    if (c.member == NO_RECORD) return ST_NOTFOUND;
    if (current_ == NO_RECORD) return ST_NOCURRENT;
    const SetType& s = schema().sets()[size_t(set)];
    if (!s.hasOwnerType(keyType(current_))) return ST_WRONGTYPE;
    std::string image;
    if (!load(c.member, image)) return ST_STORAGE;
    lastSet_ = set;
    return connect(set, current_, c.member, image, false);
}

uint16_t Engine::putField(const CommandArgs& a) { return currentField(false, a); }
uint16_t Engine::putMemberField(const CommandArgs& a) { return setField(Role::Member, false, a); }
uint16_t Engine::putOwnerField(const CommandArgs& a) { return setField(Role::Owner, false, a); }

uint16_t Engine::putRecord(const CommandArgs& a) {
    if (current_ == NO_RECORD) return ST_NOCURRENT;
    return recordIn(current_, a);
}

uint16_t Engine::putMember(const CommandArgs& a) { return setRecord(Role::Member, false, a); }
uint16_t Engine::putOwner(const CommandArgs& a) { return setRecord(Role::Owner, false, a); }

// The member out of the set; the next member becomes current, 255 when none is left.
uint16_t Engine::removeMember(const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    if (c->member == NO_RECORD || c->pending || !c->hasOwner) return ST_NOTFOUND;
    return removeAndNext(set);
}

// The member out of its occurrence; it stays the set's (pending) current member.
uint16_t Engine::detachMember(const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    if (c->member == NO_RECORD || c->pending || !c->hasOwner) return ST_NOTFOUND;
    detachCurrent(set);
    return ST_OK;
}

uint16_t Engine::removeAll(const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    if (!c->hasOwner) return ST_NOOWNER;
    storage_->removeOccurrence(set, c->owner);
    if (!c->pending) c->member = NO_RECORD;
    return ST_OK;
}

// Out of every occurrence of the set, so that the member can be linked again
// to the owners the caller names; it stays the pending member.
uint16_t Engine::unlinkMember(const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    if (c->member == NO_RECORD) return ST_NOTFOUND;
    std::vector<Membership> ms = storage_->membershipsOf(c->member, set);
    if (ms.empty()) return ST_NOTFOUND;
    for (const Membership& m : ms) storage_->removeMember(set, m.owner, m.pos);
    c->pending = true;
    c->pos.clear();
    return ST_OK;
}

uint16_t Engine::selectMember(const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    if (c->member == NO_RECORD) return ST_NOCURRENT;
    current_ = c->member;
    return ST_OK;
}

uint16_t Engine::selectOwner(const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    if (ownerRecord(*c) == NO_RECORD) return ST_NOCURRENT;
    current_ = c->owner;
    return ST_OK;
}

uint16_t Engine::restoreCurrent(const CommandArgs& a) {
    DbKey r;
    if (uint16_t st = slotRecord(a, r)) return st;
    current_ = r;
    return ST_OK;
}

// The current record becomes the set's current member; 255 (and pending)
// when it is no member of the set.
uint16_t Engine::setMember(const CommandArgs& a) {
    int set;
    if (uint16_t st = setArg(a, set)) return st;
    if (current_ == NO_RECORD) return ST_NOCURRENT;
    if (schema().sets()[size_t(set)].memberSlot(keyType(current_)) < 0) return ST_WRONGTYPE;
    return makeMember(set, current_);
}

uint16_t Engine::isMember(const CommandArgs& a) {
    int set;
    if (uint16_t st = setArg(a, set)) return st;
    if (current_ == NO_RECORD) return ST_NOCURRENT;
    if (schema().sets()[size_t(set)].memberSlot(keyType(current_)) < 0) return ST_WRONGTYPE;
    return storage_->membershipsOf(current_, set, 1).empty() ? uint16_t(ST_NOTMEMBER)
                                                             : uint16_t(ST_OK);
}

uint16_t Engine::memberFromMember(const CommandArgs& a) { return memberFrom(Role::Member, a); }

// No current member, so that the next FNM finds the first.
uint16_t Engine::clearMember(const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    c->member = NO_RECORD;
    c->pending = false;
    c->pos.clear();
    return ST_OK;
}

uint16_t Engine::memberFromOwner(const CommandArgs& a) { return memberFrom(Role::Owner, a); }

uint16_t Engine::restoreMember(const CommandArgs& a) {
    int set;
    if (uint16_t st = setArg(a, set)) return st;
    DbKey r;
    if (uint16_t st = slotRecord(a, r)) return st;
    if (schema().sets()[size_t(set)].memberSlot(keyType(r)) < 0) return ST_WRONGTYPE;
    return makeMember(set, r);
}

uint16_t Engine::setOwner(const CommandArgs& a) {
    int set;
    if (uint16_t st = setArg(a, set)) return st;
    if (current_ == NO_RECORD) return ST_NOCURRENT;
    if (!schema().sets()[size_t(set)].hasOwnerType(keyType(current_))) return ST_WRONGTYPE;
    return ownerThenFirst(set, current_);
}

uint16_t Engine::ownerFromMember(const CommandArgs& a) { return ownerFrom(Role::Member, a); }
uint16_t Engine::ownerFromOwner(const CommandArgs& a) { return ownerFrom(Role::Owner, a); }

uint16_t Engine::restoreOwner(const CommandArgs& a) {
    int set;
    if (uint16_t st = setArg(a, set)) return st;
    DbKey r;
    if (uint16_t st = slotRecord(a, r)) return st;
    if (!schema().sets()[size_t(set)].hasOwnerType(keyType(r))) return ST_WRONGTYPE;
    return ownerThenFirst(set, r);
}

uint16_t Engine::saveCurrent(const CommandArgs& a) {
    int n;
    if (uint16_t st = slotArg(a, n)) return st;
    if (current_ == NO_RECORD) return ST_NOCURRENT;
    slots_[size_t(n)] = current_;
    return ST_OK;
}

uint16_t Engine::saveMember(const CommandArgs& a) { return saveFromSet(Role::Member, a); }
uint16_t Engine::saveOwner(const CommandArgs& a) { return saveFromSet(Role::Owner, a); }

uint16_t Engine::hasMember(const CommandArgs& a) {
    int set;
    uint16_t st;
    SetCurrency* c = namedSet(a, set, st);
    if (!c) return st;
    return c->member != NO_RECORD ? uint16_t(ST_OK) : uint16_t(ST_NOTFOUND);
}

// 25 when the slot is free, 0 when it holds a record.
uint16_t Engine::testSlot(const CommandArgs& a) {
    int n;
    if (uint16_t st = slotArg(a, n)) return st;
    return slots_[size_t(n)] == NO_RECORD ? uint16_t(ST_SLOTFREE) : uint16_t(ST_OK);
}

// ---------------------------------------------------------------- the command table

// Every code the manager carries out, with its command.
Engine::CommandTable Engine::commandTable() {
    struct Entry {
        Code code;
        Command run;
    };
    static constexpr Entry ENTRIES[] = {
        {C_SETSLOTLEVEL, &Engine::setSlotLevel},
        {C_SAMEASSLOT, &Engine::sameAsSlot},
        {C_STORERECORD, &Engine::storeRecord},
        {C_ABORT, &Engine::abort},
        {C_ERASECURRENT, &Engine::eraseCurrent},
        {C_ERASEMEMBER, &Engine::eraseMember},
        {C_FINDFIRST, &Engine::findFirst},
        {C_FINDLAST, &Engine::findLast},
        {C_FINDBYFIELD, &Engine::findByField},
        {C_FINDBYKEY, &Engine::findByKey},
        {C_FINDNEXT, &Engine::findNext},
        {C_FINDPRIOR, &Engine::findPrior},
        {C_GETMEMBER, &Engine::getMember},
        {C_GETOWNER, &Engine::getOwner},
        {C_GETFIELD, &Engine::getField},
        {C_GETMEMBERFIELD, &Engine::getMemberField},
        {C_GETOWNERFIELD, &Engine::getOwnerField},
        {C_COUNTMEMBERS, &Engine::countMembers},
        {C_CONNECTCURRENT, &Engine::connectCurrent},
        {C_CONNECTMEMBER, &Engine::connectMember},
        {C_PUTFIELD, &Engine::putField},
        {C_PUTMEMBERFIELD, &Engine::putMemberField},
        {C_PUTOWNERFIELD, &Engine::putOwnerField},
        {C_PUTRECORD, &Engine::putRecord},
        {C_PUTMEMBER, &Engine::putMember},
        {C_PUTOWNER, &Engine::putOwner},
        {C_REMOVEMEMBER, &Engine::removeMember},
        {C_DETACHMEMBER, &Engine::detachMember},
        {C_REMOVEALL, &Engine::removeAll},
        {C_UNLINKMEMBER, &Engine::unlinkMember},
        {C_SELECTMEMBER, &Engine::selectMember},
        {C_SELECTOWNER, &Engine::selectOwner},
        {C_RESTORECURRENT, &Engine::restoreCurrent},
        {C_SETMEMBER, &Engine::setMember},
        {C_ISMEMBER, &Engine::isMember},
        {C_MEMBERFROMMEMBER, &Engine::memberFromMember},
        {C_CLEARMEMBER, &Engine::clearMember},
        {C_MEMBERFROMOWNER, &Engine::memberFromOwner},
        {C_RESTOREMEMBER, &Engine::restoreMember},
        {C_SETOWNER, &Engine::setOwner},
        {C_OWNERFROMMEMBER, &Engine::ownerFromMember},
        {C_OWNERFROMOWNER, &Engine::ownerFromOwner},
        {C_RESTOREOWNER, &Engine::restoreOwner},
        {C_SAVECURRENT, &Engine::saveCurrent},
        {C_SAVEMEMBER, &Engine::saveMember},
        {C_SAVEOWNER, &Engine::saveOwner},
        {C_HASMEMBER, &Engine::hasMember},
        {C_TESTSLOT, &Engine::testSlot},
    };
    CommandTable table{};
    for (const Entry& e : ENTRIES) table[e.code] = e.run;
    return table;
}

uint16_t Engine::dispatch(uint16_t code, const CommandArgs& a) {
    static const CommandTable table = commandTable();
    Command run = code < table.size() ? table[code] : nullptr;
    return run ? (this->*run)(a) : uint16_t(ST_UNKNOWNCOMMAND);
}

}  // namespace dbms
