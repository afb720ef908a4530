// The relation field elements of the data analysis loader: the reading of the
// "$RFE" objects of a relation, their entries in its field entry list, their
// comments and the write-back of the relation's element counts.
#include "loader/r83rlnfe.h"

#include "designdb/dml.h"
#include "loader/LOADREP.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"

using base::CountedString;

namespace {

constexpr int PATH_LENGTH = 80;

// An element comment (record type RFCOM): the element's reference and the text.
struct RFCOM_RECORD {
    base::REFERENCE_NUMBER reference;
    CountedString<65> text;
};
static_assert(sizeof(RFCOM_RECORD) == 72, "RFCOM record layout");

// A flag character as read, or its replacement when it is none of the values
// allowed.
char keyFlag(char c) { return c == '*' || c == 'K' ? c : ' '; }
char compositeFlag(char c) { return c >= '1' && c <= '9' ? c : ' '; }
char optionalFlag(char c) { return c == 'Y' ? 'Y' : 'N'; }
char fourthFlag(char c) { return c == 'D' || c == 'M' ? c : ' '; }

void startEntry(RLN_GROUP& g) {
    RFE_ENTRY& e = g.entry;
    e = RFE_ENTRY{};
    DL_RLNFORMATREF(g.nextElement, e.reference);
    e.optionalFlag = 'N';
}

// An "$OWNER RLN" line of an element: it must name the relation in hand, by
// its own type word and the name the file gives it.
bool ownerIsThisRelation(const RLN_GROUP& g) {
    CountedString<PATH_LENGTH> path;
    DL_RESTOFLINE(path);
    CountedString<5> type;
    RelationName name;
    DL_RLNPATHPART(1, 5, type, path.view());
    DL_RLNPATHPART(2, 31, name, path.view());
    return DL_RLNTYPELETTER(type.view()) == g.record.type && name == DL_KEYNAME;
}

// The element's "$OWNER" lines. False when the element is abandoned: its
// remaining lines are then left to the caller (or have been skipped).
bool readOwners(RLN_GROUP& g) {
    while (DL_ISWORD("$OWNER")) {
        if (DL_TOKEN == "RLN") {
            if (!ownerIsThisRelation(g)) return false;
        } else if (DL_TOKEN == "DSYNONYM") {
            DL_WORDFIELD(g.entry.name);
        } else {
            DL_SKIPOBJECT(OUTCOME_NOTRECOGNISED);
            return false;
        }
    }
    return !g.entry.name.empty();
}

// "%RFROLE": the role goes behind the name as "_{role}" when the name has no
// "{" yet and the whole still fits in 31 characters.
void addRole(RFE_ENTRY& e) {
    RelationName role;
    DL_WORDFIELD(role);
    if (role.empty() || e.name.view().find('{') != std::string_view::npos) return;
    if (e.name.len + role.len + 3 > RelationName::capacity()) return;
    e.name += "_{";
    e.name += role;
    e.name += "}";
}

void readField(RFE_ENTRY& e, CountedString<65>& comment) {
    char c;
    if (DL_TOKEN == "%RFROLE") {
        addRole(e);
    } else if (DL_TOKEN == "%RFREF") {
        DL_NEXTTOKEN();  // the reference is the loader's
    } else if (DL_TOKEN == "%RFKEY") {
        DL_CHARFIELD(c);
        e.keyFlag = keyFlag(c);
    } else if (DL_TOKEN == "%RFCOMP") {
        DL_CHARFIELD(c);
        e.compositeFlag = compositeFlag(c);
    } else if (DL_TOKEN == "%RFOPTNL") {
        DL_CHARFIELD(c);
        e.optionalFlag = optionalFlag(c);
    } else if (DL_TOKEN == "%RFFLAG") {
        DL_CHARFIELD(c);
        e.fourthFlag = fourthFlag(c);
    } else if (DL_TOKEN == "%RFDESC") {
        DL_UNQUOTEDFIELD(comment);
    } else {
        DL_SKIPFIELD();
    }
}

void storeComment(RLN_GROUP& g, const CountedString<65>& comment) {
    RFCOM_RECORD record;
    record.reference = g.entry.reference;
    record.text = comment;
    base::DBCHECKX(DML_RESTOREOWNER(RFCOMS.view(), &g.relationSlot), DB_OKNOTFOUND, 110);
    base::DBCHECKX(DML_STORERECORD("RFCOM", dmlBuffer(record)), DB_OK, 120);
}

// Reads one element, DL_TOKEN being the keyword of the line after "$RFE".
void DL_RLNELEMENT(RLN_GROUP& g, bool hadEntries) {
    startEntry(g);
    if (!readOwners(g)) return;
    ++g.nextElement;
    CountedString<65> comment;
    while (!DL_ISLINE("$$")) readField(g.entry, comment);
    if (hadEntries) return;
    RLN_RECORD& r = g.record;
    ++r.fieldCount;
    if (g.entry.keyFlag == 'K') ++r.keyCount;
    if (g.entry.compositeFlag != ' ') DL_RLNCOMPBIT(int16_t(g.entry.compositeFlag - '0'), r.compositeMask);
    base::DBCHECKX(DBMS_STATUS(DL_RFEINSERT(RFE_AFTERCURRENT, g.entry)), DB_OK, 100);
    DL_REPOBJECT(2, "RFE", g.entry.name.view());
    if (!comment.empty()) storeComment(g, comment);
}

// The element counts into the relation record. A relation met again in the
// group keeps the fields of its first object: only its counters are stored.
void writeBack(RLN_GROUP& g) {
    RLN_RECORD& r = g.record;
    DL_RLNFORMATREF(g.nextElement, r.nextElement);
    base::DBCHECKX(DML_RESTORECURRENT(&g.relationSlot), DB_OK, 230);
    if (!g.metAgain) {
        base::DBCHECKX(DML_PUTRECORD(dmlBuffer(r)), DB_OK, 240);
        return;
    }
    base::DBCHECKX(DML_PUTFIELD(RLFLDCNT.view(), dmlBuffer(r.fieldCount)), DB_OK, 240);
    base::DBCHECKX(DML_PUTFIELD(RLKEYCNT.view(), dmlBuffer(r.keyCount)), DB_OK, 240);
    base::DBCHECKX(DML_PUTFIELD(RLRFCOMP.view(), dmlBuffer(r.compositeMask)), DB_OK, 240);
    base::DBCHECKX(DML_PUTFIELD(RLRFREF.view(), dmlBuffer(r.nextElement)), DB_OK, 240);
}

}  // namespace

void DL_RLNELEMENTS(RLN_GROUP& g) {
    while (DL_TOKEN != "$GROUPEND" && DL_TOKEN != "$RFE" && DL_TOKEN != "$RLN") DL_NEXTTOKEN();
    if (DL_TOKEN != "$RFE") return;
    base::DBCHECKX(DML_RESTORECURRENT(&g.relationSlot), DB_OK, 200);
    base::DBCHECKX(DML_SETMEMBER(RLNREFS.view()), DB_OK, 210);
    const bool hadEntries = base::DBCHECKX(DBMS_STATUS(DL_RFEOPEN()), DB_OKNOTFOUND, 220) == DBS_OK;
    while (DL_TOKEN != "$GROUPEND" && DL_TOKEN != "$RLN") {
        if (DL_ISLINE("$RFE")) DL_RLNELEMENT(g, hadEntries);
        else DL_SKIPOBJECT(OUTCOME_NOTRECOGNISED);
    }
    if (g.nextElement > 1 && !hadEntries) writeBack(g);
}

void DL_RLNCOMPBIT(int16_t digit, uint16_t& mask) {
    const int bit = digit <= 1 ? 0 : digit - 1;
    if (bit < 16) mask = uint16_t(mask | (1u << bit));
}
