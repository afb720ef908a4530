// The data analysis loader: the group flow of an "RLN" group, the reading of
// its "$RLN" objects, the choice between creating, overwriting and renaming a
// relation, reference numbers and unique names.
#include "loader/r83rln.h"

#include <cstdio>
#include <cstring>

#include "base/FMX000.h"
#include "designdb/dml.h"
#include "loader/LOADREP.h"
#include "loader/LineText.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "loader/r83rlnfe.h"
#include "loader/r83rlnlk.h"
#include "loader/r83rlnwk.h"

using base::CountedString;

namespace {

constexpr int32_t LAST_REFERENCE = 99999;
constexpr DBMS_STATUS RECORD_DAMAGED = dbms::ST_STORAGE;
constexpr int PATH_LENGTH = 80;

[[noreturn]] void referenceOverflow() { base::FM_FATAL(10, 0, "Reference number overflow"); }

DBMS_STATUS findRelation(RLN_KEY& key, const base::StatusSet& accepted, int16_t code) {
    return base::DBCHECKX(FMSK(RLNTYPE.view(), dmlBuffer(key)), accepted, code);
}

void saveRelation(RLN_GROUP& g, int16_t code) {
    base::DBCHECKX(DML_SAVECURRENT(&g.relationSlot), DB_OK, code);
}

// The next reference number from the last relation of the database: 1 when
// there is none. RLNREFS is not read again during the group.
void DL_RLNFIRSTREF(RLN_GROUP& g) {
    if (base::DBCHECKX(DML_FINDLASTMEMBER(RLNREFS.view()), DB_OKNOTFOUND, 1) != DBS_OK) {
        g.nextReference = 1;
        return;
    }
    base::REFERENCE_NUMBER last;
    NamePair pair(RLREF, RLNREFS);
    base::DBCHECKX(GFM(DML_NAME(pair.view()), dmlBuffer(last)), DB_OK, 2);
    int32_t value = 0;
    if (!DL_RLNREFVALUE(last, value)) referenceOverflow();
    g.nextReference = value + 1;
}

void resetRecord(RLN_GROUP& g, char type) {
    RLN_RECORD& r = g.record;
    r = RLN_RECORD{};
    r.normalLevel = -1;
    r.type = type;
    r.filler = ' ';
    g.nextElement = 1;
    r.nextElement = "    1";
    std::memcpy(r.amendDate, "01/01/1980", 10);
}

// The "$OWNER" lines: links of type "RLN" that name a valid set and type are
// kept, up to 20; further ones and lines of other types are passed over.
void readLinks(RLN_GROUP& g) {
    g.linkCount = 0;
    while (DL_ISWORD("$OWNER")) {
        if (DL_TOKEN != "RLN" || g.linkCount == RLN_MAXLINKS) {
            DL_NEXTTOKEN();
            continue;
        }
        CountedString<PATH_LENGTH> path;
        DL_RESTOFLINE(path);
        CountedString<8> set, type;
        DL_RLNPATHPART(1, 8, set, path.view());
        DL_RLNPATHPART(2, 8, type, path.view());
        char letter = DL_RLNTYPELETTER(type.view());
        if (!(set == "RLNFROM" || set == "RLNTO") || letter == 0) continue;
        RLN_LINK& link = g.links[g.linkCount++];
        link.set = set == "RLNFROM" ? LINK_RLNFROM : LINK_RLNTO;
        link.type = letter;
        DL_RLNPATHPART(3, 31, link.name, path.view());
    }
}

// One "$DETAIL" line: "ENTITY" with the diagram and entity names.
void readEntity(RLN_GROUP& g) {
    g.hasEntity = false;
    if (!DL_ISWORD("$DETAIL")) return;
    if (DL_TOKEN != "ENTITY") {
        DL_NEXTTOKEN();
        return;
    }
    CountedString<PATH_LENGTH> path;
    DL_RESTOFLINE(path);
    DL_RLNPATHPART(1, 31, g.ldsName, path.view());
    DL_RLNPATHPART(2, 31, g.entityName, path.view());
    g.hasEntity = true;
}

void readField(RLN_GROUP& g) {
    RLN_RECORD& r = g.record;
    if (DL_TOKEN == "%RLREF") DL_NEXTTOKEN();  // the reference number is the loader's
    else if (DL_TOKEN == "%RLNAME") DL_WORDFIELD(r.name);
    else if (DL_TOKEN == "%RLSTATE") DL_WORDFIELD(r.state);
    else if (DL_TOKEN == "%RLNORMLV") DL_INTFIELD(r.normalLevel);
    else if (DL_TOKEN == "%RLAMEND") DL_DATEFIELD(r.amendDate);
    else if (DL_TOKEN == "%DESC") DL_TEXTFIELD(g.description);
    else DL_SKIPFIELD();
}

// Reads one "$RLN" object, DL_TOKEN being the word after "$RLN". False when
// the relation is not to be loaded: a type word that is none of the four (the
// line stays current), no name, or a type other than RAW without state or
// normal level.
bool DL_RLNREAD(RLN_GROUP& g) {
    const char type = DL_RLNTYPELETTER(DL_TOKEN.view());
    if (type == 0) return false;
    resetRecord(g, type);
    DL_NEXTTOKEN();
    readLinks(g);
    readEntity(g);
    g.description.count = 0;
    while (!DL_ISLINE("$$")) readField(g);
    RLN_RECORD& r = g.record;
    if (r.name.empty()) return false;
    if (r.state.empty() || r.normalLevel == -1) {
        if (type != 'R') return false;
        r.state = "  ";
        r.normalLevel = 0;
    }
    LineText typeText;
    typeText << "RLN:" << DL_RLNTYPEWORD(type);
    DL_REPOBJECT(1, typeText.view(), r.name.view());
    return true;
}

// A relation the tree holds: found again, and a placeholder overwritten with
// the object's fields (keeping its reference number).
void storeKnown(RLN_GROUP& g, TREE_NODE& node) {
    RLN_RECORD& r = g.record;
    const int16_t code = node.hasName2 ? 3 : 7;  // the first of the four codes
    if (node.hasName2) r.name = node.name2;
    g.key.type = r.type;
    g.key.filler = ' ';
    g.key.name = r.name;
    findRelation(g.key, DB_OK, code);
    saveRelation(g, int16_t(code + 1));
    if (node.state != NODE_PLACEHOLDER) {
        g.metAgain = true;
        return;
    }
    NamePair pair(RLREF, RLNTYPE);
    base::DBCHECKX(GFM(DML_NAME(pair.view()), dmlBuffer(r.reference)), DB_OK, int16_t(code + 2));
    base::DBCHECKX(DML_PUTMEMBER(RLNTYPE.view(), dmlBuffer(r)), DB_OK, int16_t(code + 3));
    node.state = NODE_OVERWRITTEN;
    DL_REPSTATUS(OUTCOME_OVERWRITTEN);
}

// A relation new to the group: created, or created under a new name when the
// database holds one of its type and name from before; saved in the relation
// slot.
void storeNew(RLN_GROUP& g) {
    DL_RLNCREATE(g, DL_TREELAST, NODE_LOADED, RLN_CREATECODES{11, 12, 15, 13, 16});
}

// Finds, creates, overwrites or renames the relation in the buffer and makes
// it the current relation, saved in the relation slot.
void DL_RLNSTORE(RLN_GROUP& g) {
    DL_KEYNAME = g.record.name;
    DL_KEYTYPE = g.record.type;
    g.metAgain = false;
    if (DL_TREESEARCH(DL_TREEROOT)) storeKnown(g, *DL_TREELAST);
    else storeNew(g);
}

// Empties RLNBACK, the walk's marks.
void emptyBackSet() {
    DBMS_STATUS st = base::DBCHECKX(FFM(RLNBACK.view()), DB_OKNOTFOUND, 700);
    while (st == DBS_OK) st = base::DBCHECKX(DML_REMOVEMEMBER(RLNBACK.view()), DB_OKNOTFOUND, 710);
}

void loadGroup() {
    RLN_GROUP g;
    DL_RLNFIRSTREF(g);
    DL_TREEINIT();
    g.relationSlot = 1;
    while (DL_TOKEN != "$GROUPEND") {
        if (DL_ISWORD("$RLN")) {
            if (!DL_RLNREAD(g)) continue;
            DL_RLNSTORE(g);
            DL_RLNELEMENTS(g);
            DL_RLNDERIVLINKS(g);
            DL_RLNENTITYLINK(g);
        } else {
            DL_SKIPOBJECT(OUTCOME_NOTRECOGNISED);
        }
    }
    DL_RLNWALKRAW(g);
    DL_RLNSWEEP(g, DL_TREEROOT);
    if (DL_TREEROOT != DL_TREENIL) DL_TREEFREE(DL_TREEROOT);
}

}  // namespace

void DL_LOADRLN(const CountedString<80>& groupName) {
    int16_t position = 0;
    if (DL_SELECTED(groupName.view(), KIND_RLN, position)) loadGroup();
    else DL_SKIPGROUP(OUTCOME_NOTINLOAD);
    emptyBackSet();
}

void DL_RLNCREATE(RLN_GROUP& g, TREE_NODE* parent, uint8_t state, const RLN_CREATECODES& codes) {
    RLN_RECORD& r = g.record;
    g.key.type = r.type;
    g.key.filler = ' ';
    g.key.name = r.name;
    const bool taken = findRelation(g.key, DB_OKNOTFOUND, codes.find) == DBS_OK;
    int32_t reference;
    if (taken) {
        DL_RLNNEWNAME(g);
        DL_RLNREFVALUE(r.reference, reference);
    } else {
        reference = DL_RLNDRAWREF(g, r.reference);
    }
    base::DBCHECKX(DML_STORERECORD("RLN", dmlBuffer(r)), DB_OK, taken ? codes.storeRenamed : codes.store);
    if (codes.save) saveRelation(g, taken ? codes.saveRenamed : codes.save);
    DL_KEYSTATE = state;
    DL_KEYHASNAME2 = taken;
    if (taken) DL_KEYNAME2 = g.key.name;
    DL_TREEINSERT(parent);
    DL_TREEINDEX(reference, DL_TREELAST);
    DL_REPSTATUS(taken ? OUTCOME_RENAMED : OUTCOME_CREATED);
}

char DL_RLNTYPELETTER(std::string_view word) {
    if (word == "RAW") return 'R';
    if (word == "SUP") return 'S';
    if (word == "CUR") return 'C';
    if (word == "OPT") return 'O';
    return 0;
}

std::string_view DL_RLNTYPEWORD(char letter) {
    switch (letter) {
    case 'R': return "RAW";
    case 'S': return "SUP";
    case 'C': return "CUR";
    case 'O': return "OPT";
    default: return "";
    }
}

int32_t DL_RLNDRAWREF(RLN_GROUP& g, base::REFERENCE_NUMBER& reference) {
    if (g.nextReference < 1 || g.nextReference > LAST_REFERENCE) referenceOverflow();
    const int32_t value = g.nextReference++;
    DL_RLNFORMATREF(value, reference);
    return value;
}

void DL_RLNFORMATREF(int32_t value, base::REFERENCE_NUMBER& reference) {
    char digits[5];
    for (int i = 4; i >= 0; --i) {
        digits[i] = value > 0 || i == 4 ? char('0' + value % 10) : ' ';
        value /= 10;
    }
    reference = std::string_view(digits, 5);
}

bool DL_RLNREFVALUE(const base::REFERENCE_NUMBER& reference, int32_t& value) {
    std::string_view text = reference.view();
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty() || text.size() > 5) return false;
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

void DL_RLNNEWNAME(RLN_GROUP& g) {
    const RelationName wanted = g.key.name;
    DBMS_STATUS st;
    do {
        const int32_t n = DL_RLNDRAWREF(g, g.record.reference);
        char digits[8];
        const int width = std::snprintf(digits, sizeof digits, "%d", int(n));
        std::string_view name = wanted.view();
        const size_t room = size_t(30 - width - 1);
        if (name.size() + 1 + size_t(width) > 30) name = name.substr(0, room);
        g.key.name = name;
        g.key.name += "_";
        g.key.name += std::string_view(digits, size_t(width));
        st = findRelation(g.key, DB_OKNOTFOUND, 14);
    } while (st != DBS_NOTFOUND);
    g.record.name = g.key.name;
}

void DL_RLNNODEKEY(const TREE_NODE& node, RLN_KEY& key) {
    key.type = node.lookupType;
    key.filler = ' ';
    key.name = node.hasName2 ? node.name2 : node.name;
}

void DL_RLNCHECKRECORD(const RLN_RECORD& r, int16_t code) {
    if (r.name.len > 31 || r.reference.len > 5 || r.state.len > 5 || r.nextElement.len > 5)
        base::DBCHECKX(RECORD_DAMAGED, DB_OK, code);
}

void DL_RLNPATHPART(int part, int max, base::CountedRef result, std::string_view path) {
    result.clear();
    const int len = int(path.size());
    auto firstOf = [&](char c) {
        size_t p = path.find(c);
        return p == std::string_view::npos ? 0 : int(p) + 1;
    };
    int p1 = firstOf(':');
    int p2;
    if (p1 > 0) {
        p2 = firstOf('.');
        if (p2 == len) return;
    } else {
        p1 = firstOf('.');
        p2 = len + 1;
        if (part == 3) return;
    }
    if (p1 == 0 || p2 == 0 || p2 < p1 || p2 == p1 + 1 || p1 == 1) return;
    std::string_view text;
    if (part == 1) text = path.substr(0, size_t(p1 - 1));
    else if (part == 2) text = path.substr(size_t(p1), size_t(p2 - p1 - 1));
    else if (p2 <= len) text = path.substr(size_t(p2));
    if (int(text.size()) > max) text = text.substr(0, size_t(max));
    result.cut(text);
}
