// The logical data structure loader: decides from the load mode of diagrams
// and from whether the group's diagram exists whether the group is loaded as a
// new diagram, over the existing one, or skipped; then stores the diagram, its
// entities, its relationships (with placeholder entities for ends the database
// lacks) and each entity's item uses (with placeholder data items for synonyms
// it lacks), and at the group's end applies the key and composite rules to the
// item order of every entity of the diagram.
#include "loader/r83lds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/cox000.h"
#include "designdb/dml.h"
#include "loader/LOADREP.h"
#include "loader/LOADSCAN.h"
#include "loader/R83GLOBL.h"
#include "loader/r83dtinv.h"

using base::CountedString;

namespace {

constexpr int LDS_KIND = KIND_LDSDIAG;
constexpr char BLANK = ' ';

// ---- Record layouts, byte for byte.

// A diagram (record type LDSDIAG).
struct LdsDiagRecord {
    CountedString<31> name;          // sort key of LDSDIAGS
    CountedString<65> description;
    char amendDate[10];              // display date, no length byte
    char current, fill1;             // 'Y' for the current diagram
};
static_assert(sizeof(LdsDiagRecord) == 110 && offsetof(LdsDiagRecord, amendDate) == 98 &&
                  offsetof(LdsDiagRecord, current) == 108,
              "LDSDIAG record layout");

// An entity (record type ENTITY).
struct EntityRecord {
    CountedString<5> enref;          // reference number (ENTREFS)
    CountedString<31> enname;        // sort key of ENTITIES
    int16_t length;
    CountedString<17> volper;
    CountedString<9> ins, amend, del, recs;
    char date[10];
    int16_t enedcomp, word2, word3;  // ENEDCOMP: the composites kept
    char opmas, fill1;
    char entry, fill2;
};
static_assert(sizeof(EntityRecord) == 118 && offsetof(EntityRecord, length) == 38 &&
                  offsetof(EntityRecord, volper) == 40 && offsetof(EntityRecord, date) == 98 &&
                  offsetof(EntityRecord, enedcomp) == 108 && offsetof(EntityRecord, opmas) == 114 &&
                  offsetof(EntityRecord, entry) == 116,
              "ENTITY record layout");

// A relationship (record type RELNSHIP).
struct RelnshipRecord {
    CountedString<5> reref;          // reference number (RELREFS)
    CountedString<31> rename;        // sort key of RELNAMES
    CountedString<9> minoc, maxoc, avge;
    CountedString<65> volcom;
    CountedString<17> role;
    int16_t word1, word2;
    char option, fill1;
    char single, fill2;
    uint8_t exclusion, fill3;        // DL_EXCLUSIONCODE of the two flags
    char type, fill4;
};
static_assert(sizeof(RelnshipRecord) == 164 && offsetof(RelnshipRecord, volcom) == 68 &&
                  offsetof(RelnshipRecord, role) == 134 && offsetof(RelnshipRecord, word1) == 152 &&
                  offsetof(RelnshipRecord, option) == 156 && offsetof(RelnshipRecord, exclusion) == 160 &&
                  offsetof(RelnshipRecord, type) == 162,
              "RELNSHIP record layout");

// One entity's use of one data item (record type EDIXR).
struct EdixrRecord {
    CountedString<65> usage;
    CountedString<27> role;
    CountedString<5> edref;          // reference among the entity's uses (EDINUM)
    int16_t word;
    char key, fill1;                 // EDKEY: 'Y' when the item is part of the key
    char composite, fill2;           // EDCOMP: blank or the composite's number
    char optional, fill3;
    char derived, fill4;
};
static_assert(sizeof(EdixrRecord) == 110 && offsetof(EdixrRecord, edref) == 94 &&
                  offsetof(EdixrRecord, key) == 102 && offsetof(EdixrRecord, composite) == 104 &&
                  offsetof(EdixrRecord, derived) == 108,
              "EDIXR record layout");

using Name = CountedString<31>;
using Path = CountedString<80>;

// The group in hand: its diagram and whether it is new (3 "Created") or
// exists (4 "Overwritten"); whether the diagram is the owner of ENTITIES and
// RELNAMES yet.
struct LdsGroup {
    Name diagram;
    int outcome = OUTCOME_MODENOTSUPPORTED;
    bool owned = false;
};

bool isNew(const LdsGroup& g) { return g.outcome == OUTCOME_CREATED; }

void check(DBMS_STATUS status) { base::DBCHECK(status, DB_OK); }
// A command that may find nothing: true when it found its record.
bool found(DBMS_STATUS status) { return base::DBCHECK(status, DB_OKNOTFOUND) == DBS_OK; }

// A name taken from a longer text (a group name, a path component), cut to
// the 31 characters that the records hold.
Name cutName(base::TextArg text) {
    Name n;
    n.ref().cut(text.view());
    return n;
}

// Component n of a dotted path, without its qualifier, as a record name.
Name pathName(const Path& path, int16_t n) {
    Path qualifier, name;
    DL_QUALNAME(path.view(), n, qualifier.ref(), name.ref());
    return cutName(name.view());
}

// ---- Group mode.

bool DL_LDSGROUPMODE(const CountedString<80>& groupName, LdsGroup& g) {
    int16_t position = 0;
    if (!DL_SELECTED(groupName.view(), LDS_KIND, position)) {
        g.outcome = OUTCOME_NOTINLOAD;
        return false;
    }
    g.diagram = cutName(groupName.view());
    const bool exists = found(FMSK("LDSDIAGS", dmlBuffer(g.diagram)));
    const char* pair = KIND_TABLE[LDS_KIND].pair;
    g.outcome = OUTCOME_MODENOTSUPPORTED;
    if (pair[0] == 'M' && !exists) g.outcome = OUTCOME_CREATED;
    else if ((pair[0] == 'D' || pair[0] == 'M') && pair[1] == 'F' && exists) g.outcome = OUTCOME_OVERWRITTEN;
    return g.outcome != OUTCOME_MODENOTSUPPORTED;
}

// The current member of LDSDIAGS becomes the owner of ENTITIES and RELNAMES,
// under which the group's later objects are found and stored.
void ownDiagramSets(LdsGroup& g) {
    found(SOM("ENTITIES,LDSDIAGS"));
    found(SOM("RELNAMES,LDSDIAGS"));
    g.owned = true;
}

// ---- The diagram.

void diagramInit(LdsDiagRecord& r, const Name& diagram) {
    r = LdsDiagRecord{};
    r.name = diagram;
    std::memcpy(r.amendDate, "01/01/1980", 10);
    r.current = 'N';
}

// The current-diagram flag: the first diagram of the load that comes with 'Y'
// keeps it and is remembered; every other diagram is stored with 'N' after
// that. The remembered diagram coming again (a second head, a later group of
// the same name) keeps the flag the file gives it.
void currentDiagramFlag(LdsDiagRecord& r) {
    if (!DL_LDSNAME.empty() && !(DL_LDSNAME == r.name)) r.current = 'N';
    else if (r.current == 'Y') DL_LDSNAME = r.name;
}

// Stores the diagram record (the group's first head of a new diagram) or
// replaces the stored one, and makes it the owner of the group's sets.
void storeDiagram(LdsGroup& g, LdsDiagRecord& r) {
    if (isNew(g) && !g.owned) {
        check(DML_STORERECORD("LDSDIAG", dmlBuffer(r)));
        DL_REPSTATUS(OUTCOME_CREATED);
    } else {
        check(FMSK("LDSDIAGS", dmlBuffer(r.name)));
        check(DML_PUTRECORD(dmlBuffer(r)));
        DL_REPSTATUS(OUTCOME_OVERWRITTEN);
    }
    ownDiagramSets(g);
}

void DL_LOADLDSHEAD(LdsGroup& g) {
    DL_SKIPLINES("$OWNER");
    DL_SKIPLINES("$DETAIL");
    LdsDiagRecord r;
    diagramInit(r, g.diagram);
    while (!DL_ISLINE("$$")) {
        if (DL_TOKEN == "%LDNAME") DL_WORDFIELD(r.name.ref());
        else if (DL_TOKEN == "%LDSDESC") DL_UNQUOTEDFIELD(r.description.ref());
        else if (DL_TOKEN == "%LDSAMEND") DL_DATEFIELD(r.amendDate);
        else if (DL_TOKEN == "%LDCURENT") DL_CHARFIELD(r.current);
        else DL_SKIPFIELD();
    }
    DL_REPOBJECT(1, "LDSDIAG", r.name.view());
    r.name = g.diagram;  // the group names the diagram; "%LDNAME" is only reported
    currentDiagramFlag(r);
    storeDiagram(g, r);
}

// An object other than the head comes while the group's diagram does not own
// the sets yet: a new diagram is stored with its initial values first, so that
// nothing is filed under a diagram an earlier group left current.
void needDiagram(LdsGroup& g) {
    if (g.owned) return;
    LdsDiagRecord r;
    diagramInit(r, g.diagram);
    DL_REPOBJECT(1, "LDSDIAG", r.name.view());
    currentDiagramFlag(r);
    storeDiagram(g, r);
}

// ---- Entities.

void DL_ENTITYINIT(EntityRecord& r) {
    r = EntityRecord{};
    std::memcpy(r.date, "01/01/1980", 10);
    r.opmas = 'N';
    r.entry = 'N';
}

// Stores a placeholder entity of the name in the current diagram; it becomes
// the current member of ENTITIES.
void DL_NEWENTITY(const Name& name) {
    EntityRecord r;
    DL_ENTITYINIT(r);
    base::CO_NEXTREF("ENTREFS", "ENREF", r.enref);
    r.enname = name;
    check(DML_STORERECORD("ENTITY", dmlBuffer(r)));
    DL_REPOBJECT(2, "ENTITY", name.view());
    DL_REPSTATUS(OUTCOME_CREATED);
}

void readEntityField(EntityRecord& r, TEXT_LINES& description) {
    if (DL_TOKEN == "%ENREF") DL_REFFIELD(r.enref);
    else if (DL_TOKEN == "%ENNAME") DL_WORDFIELD(r.enname.ref());
    else if (DL_TOKEN == "%ENLENGTH") DL_INTFIELD(r.length);
    else if (DL_TOKEN == "%ENVOLPER") DL_UNQUOTEDFIELD(r.volper.ref());
    else if (DL_TOKEN == "%ENINS") DL_UNQUOTEDFIELD(r.ins.ref());
    else if (DL_TOKEN == "%ENAMEND") DL_UNQUOTEDFIELD(r.amend.ref());
    else if (DL_TOKEN == "%ENDELETE") DL_UNQUOTEDFIELD(r.del.ref());
    else if (DL_TOKEN == "%ENRECS") DL_UNQUOTEDFIELD(r.recs.ref());
    else if (DL_TOKEN == "%ENDATE") DL_DATEFIELD(r.date);
    else if (DL_TOKEN == "%ENOPMAS") DL_CHARFIELD(r.opmas);
    else if (DL_TOKEN == "%ENENTRY") DL_CHARFIELD(r.entry);
    else if (DL_TOKEN == "%DESC") DL_TEXTFIELD(description);
    else DL_SKIPFIELD();
}

// Replaces the entity that is the current member of ENTITIES; it keeps its
// reference number.
void overwriteEntity(EntityRecord& r, const TEXT_LINES& description) {
    check(GFM("ENREF,ENTITIES", dmlBuffer(r.enref)));
    check(DML_PUTRECORD(dmlBuffer(r)));
    found(SOM("DESCRIPS,ENTITIES"));
    DL_DESCSTORE(description);
}

// Erases every item use of the current member of ENTITIES.
void emptyItemOrder() {
    DBMS_STATUS status = base::DBCHECK(SOM("EDIORDER,ENTITIES"), DB_OKNOTFOUND);
    while (status == DBS_OK) status = base::DBCHECK(DML_ERASEMEMBER("EDIORDER"), DB_OKNOTFOUND);
}

void DL_LOADENTITY(const LdsGroup& g) {
    DL_SKIPLINES("$OWNER");
    DL_SKIPLINES("$DETAIL");
    EntityRecord r;
    DL_ENTITYINIT(r);
    TEXT_LINES description;
    description.count = 0;
    while (!DL_ISLINE("$$")) readEntityField(r, description);
    DL_REPOBJECT(1, "ENTITY", r.enname.view());
    const bool exists = found(FMSK("ENTITIES", dmlBuffer(r.enname)));
    if (isNew(g)) {
        if (exists) {
            overwriteEntity(r, description);
            DL_REPSTATUS(OUTCOME_OVERWRITTEN);
        } else {
            base::CO_NEXTREF("ENTREFS", "ENREF", r.enref);
            check(DML_STORERECORD("ENTITY", dmlBuffer(r)));
            found(SOM("DESCRIPS,ENTITIES"));
            DL_DESCSTORE(description);
            DL_REPSTATUS(OUTCOME_CREATED);
        }
    } else if (exists) {
        // The uses come again from the "$EDIXR" objects that follow.
        overwriteEntity(r, description);
        emptyItemOrder();
        DL_REPSTATUS(OUTCOME_OVERWRITTEN);
    } else {
        DL_REPSTATUS(OUTCOME_NOTINDATABASE);
    }
}

// ---- Relationships.

void relationshipInit(RelnshipRecord& r) {
    r = RelnshipRecord{};
    r.option = 'N';
    r.single = 'N';
    r.type = BLANK;
}

void readRelationshipField(RelnshipRecord& r, char exclusion[2], TEXT_LINES& description) {
    if (DL_TOKEN == "%REREF") DL_REFFIELD(r.reref);
    else if (DL_TOKEN == "%RENAME") DL_WORDFIELD(r.rename.ref());
    else if (DL_TOKEN == "%REMINOC") DL_UNQUOTEDFIELD(r.minoc.ref());
    else if (DL_TOKEN == "%REMAXOC") DL_UNQUOTEDFIELD(r.maxoc.ref());
    else if (DL_TOKEN == "%REAVGE") DL_UNQUOTEDFIELD(r.avge.ref());
    else if (DL_TOKEN == "%REVOLCOM") DL_UNQUOTEDFIELD(r.volcom.ref());
    else if (DL_TOKEN == "%REROLE") DL_UNQUOTEDFIELD(r.role.ref());
    else if (DL_TOKEN == "%REOPTION") DL_CHARFIELD(r.option);
    else if (DL_TOKEN == "%RESINGLE") DL_CHARFIELD(r.single);
    else if (DL_TOKEN == "%RETYPE") DL_CHARFIELD(r.type);
    else if (DL_TOKEN == "%REXCLGM") DL_CHARFIELD(exclusion[0]);
    else if (DL_TOKEN == "%REXCLGD") DL_CHARFIELD(exclusion[1]);
    else if (DL_TOKEN == "%DESC") DL_TEXTFIELD(description);
    else DL_SKIPFIELD();
}

// Makes the entity of the name (a placeholder when the diagram lacks it) the
// owner of RELFROM or RELTO.
void relationshipEnd(Name entity, const char* ownerPair) {
    if (!found(FMSK("ENTITIES", dmlBuffer(entity)))) DL_NEWENTITY(entity);
    found(SOM(ownerPair));
}

// Replaces the relationship that is the current member of RELNAMES; it keeps
// its reference number and its ends.
void overwriteRelationship(RelnshipRecord& r, const TEXT_LINES& description) {
    check(GFM("REREF,RELNAMES", dmlBuffer(r.reref)));
    check(DML_PUTRECORD(dmlBuffer(r)));
    found(SOM("DESCRIPS,RELNAMES"));
    DL_DESCSTORE(description);
    DL_REPSTATUS(OUTCOME_OVERWRITTEN);
}

void DL_LOADRELNSHIP(const LdsGroup& g) {
    Path fromPath, toPath;
    while (DL_ISWORD("$OWNER")) {
        if (DL_TOKEN == "RELFROM") DL_RESTOFLINE(fromPath.ref());
        else if (DL_TOKEN == "RELTO") DL_RESTOFLINE(toPath.ref());
        else DL_NEXTTOKEN();
    }
    DL_SKIPLINES("$DETAIL");
    RelnshipRecord r;
    relationshipInit(r);
    char exclusion[2] = {'N', 'N'};
    TEXT_LINES description;
    description.count = 0;
    while (!DL_ISLINE("$$")) readRelationshipField(r, exclusion, description);
    r.exclusion = DL_EXCLUSIONCODE(exclusion[0], exclusion[1]);
    DL_REPOBJECT(1, "RELNSHIP", r.rename.view());
    if (isNew(g)) {
        relationshipEnd(pathName(fromPath, 1), "RELFROM,ENTITIES");
        relationshipEnd(pathName(toPath, 1), "RELTO,ENTITIES");
    }
    if (found(FMSK("RELNAMES", dmlBuffer(r.rename)))) {
        overwriteRelationship(r, description);
    } else if (isNew(g)) {
        base::CO_NEXTREF("RELREFS", "REREF", r.reref);
        check(DML_STORERECORD("RELNSHIP", dmlBuffer(r)));
        check(DML_CONNECTCURRENT("RELFROM"));
        check(DML_CONNECTCURRENT("RELTO"));
        found(SOM("DESCRIPS,RELNAMES"));
        DL_DESCSTORE(description);
        DL_REPSTATUS(OUTCOME_CREATED);
    }
}

// ---- Item uses.

void itemUseInit(EdixrRecord& r) {
    r = EdixrRecord{};
    r.key = 'N';
    r.composite = BLANK;
    r.optional = 'N';
    r.derived = 'N';
}

void readItemUseField(EdixrRecord& r) {
    if (DL_TOKEN == "%EDUSAGE") DL_UNQUOTEDFIELD(r.usage.ref());
    else if (DL_TOKEN == "%EDROLE") DL_UNQUOTEDFIELD(r.role.ref());
    else if (DL_TOKEN == "%EDKEY") DL_CHARFIELD(r.key);
    else if (DL_TOKEN == "%EDCOMP") DL_CHARFIELD(r.composite);
    else if (DL_TOKEN == "%EDOPTNL") DL_CHARFIELD(r.optional);
    else if (DL_TOKEN == "%EDRFEDRV") DL_CHARFIELD(r.derived);
    else DL_SKIPFIELD();
}

// Stores a placeholder data item, of the format "UNDEFINED" and the next data
// item reference, with the synonym of the name; the synonym becomes the
// current member of DSNAMES.
void DL_NEWDATAITEM(Name& synonym) {
    DITEM_RECORD item;
    DL_DITEMINIT(item);
    item.format = "UNDEFINED";
    base::CO_NEXTREF("DIREFS", "DIREF", item.diref);
    check(DML_STORERECORD("DITEM", dmlBuffer(item)));
    DL_DIADDSYN(synonym);
}

void DL_LOADEDIXR(const LdsGroup& g) {
    Path entityPath, synonymPath;
    while (DL_ISWORD("$OWNER")) {
        if (DL_TOKEN == "ENTITY") DL_RESTOFLINE(entityPath.ref());
        else if (DL_TOKEN == "DSYNONYM") DL_RESTOFLINE(synonymPath.ref());
        else DL_NEXTTOKEN();
    }
    DL_SKIPLINES("$DETAIL");
    EdixrRecord r;
    itemUseInit(r);
    while (!DL_ISLINE("$$")) readItemUseField(r);
    Name entity = pathName(entityPath, 2);  // component 1 names the diagram
    Name synonym = pathName(synonymPath, 1);
    DL_REPOBJECT(1, "EDIXR", "");
    if (!found(FMSK("ENTITIES", dmlBuffer(entity)))) {
        if (!isNew(g)) {
            DL_REPOBJECT(2, "ENTITY", entity.view());
            DL_REPSTATUS(OUTCOME_NOTINDATABASE);
            return;
        }
        DL_NEWENTITY(entity);
    }
    // The new use goes after the last one of the entity's item order and takes
    // the next number among the entity's uses.
    found(SOM("EDIORDER,ENTITIES"));
    found(DML_FINDLASTMEMBER("EDIORDER"));
    found(SOM("EDINUM,ENTITIES"));
    base::CO_NEXTREF("EDINUM", "EDREF", r.edref);
    if (!found(FMSK("DSNAMES", dmlBuffer(synonym)))) DL_NEWDATAITEM(synonym);
    found(SOM("EDISYN,DSNAMES"));
    check(DML_STORERECORD("EDIXR", dmlBuffer(r)));
    DL_REPLINK("EDIORD", "", entity.view());
    DL_REPLINK("EDISYN", "", synonym.view());
    DL_REPSTATUS(OUTCOME_LINKED);
}

// ---- Key and composite rules.

// The walk over one entity's item order; "previous" values are those after
// any suppression.
struct ItemWalk {
    uint16_t mask = 0;
    char previousKey = 'Y';
    char previousComposite = BLANK;
    int16_t runLength = 0;
    bool atEnd = false;
    char key = 'N';
    char composite = BLANK;
};

// Writes a suppressed key flag or composite into the current member of EDIORDER.
void putItemField(const char* fieldAndSet, char value) {
    check(DML_PUTMEMBERFIELD(fieldAndSet, DML_BUFFER{&value, 1}));
}

// Suppresses the composite of the item before the current one, which was a
// run of one item, and comes back to the current item (past the last, the
// walk stays past it).
void suppressPreviousComposite(ItemWalk& w, int rule) {
    check(FPM("EDIORDER"));
    w.previousComposite = BLANK;
    putItemField("EDCOMP,EDIORDER", BLANK);
    DL_REPKEYCOMP(rule);
    if (rule == 2) check(FNM("EDIORDER"));
    else found(FNM("EDIORDER"));
}

void suppressComposite(ItemWalk& w, int rule) {
    w.composite = BLANK;
    putItemField("EDCOMP,EDIORDER", BLANK);
    DL_REPKEYCOMP(rule);
}

// Rule 1: key items form an unbroken run at the head of the order.
void keyRule(ItemWalk& w) {
    if (w.previousKey != 'N' || w.key != 'Y') return;
    DL_REPKEYCOMP(1);
    w.key = 'N';
    putItemField("EDKEY,EDIORDER", 'N');
}

// Rule 2: a composite is all key or all non-key items.
void partKeyRule(ItemWalk& w) {
    if (w.previousComposite == BLANK || w.previousComposite != w.composite) return;
    if (w.previousKey == w.key) ++w.runLength;
    else if (w.runLength == 1) suppressPreviousComposite(w, 2);
    else suppressComposite(w, 2);
}

// Rule 3: a run that ends is kept when it has two items or more.
void runEndRule(ItemWalk& w) {
    if (w.previousComposite == BLANK || w.previousComposite == w.composite) return;
    if (w.runLength > 1) w.mask = uint16_t(w.mask + DL_COMPOSITEBIT(w.previousComposite));
    else suppressPreviousComposite(w, 3);
}

// Rule 4: a composite number is kept once per entity.
void coLocatedRule(ItemWalk& w) {
    if (w.composite == BLANK || w.composite == w.previousComposite) return;
    if (w.mask & DL_COMPOSITEBIT(w.composite)) suppressComposite(w, 4);
    else w.runLength = 1;
}

// The rules over the item order of the current member of ENTITIES, and once
// more past its last item to close the last run.
void entityItemRules() {
    ItemWalk w;
    found(SOM("EDIORDER,ENTITIES"));
    while (!w.atEnd) {
        if (found(DML_HASMEMBER("EDIORDER"))) {
            check(GFM("EDKEY,EDIORDER", DML_BUFFER{&w.key, 1}));
            check(GFM("EDCOMP,EDIORDER", DML_BUFFER{&w.composite, 1}));
        } else {
            w.key = 'N';
            w.composite = BLANK;
            w.atEnd = true;
        }
        keyRule(w);
        partKeyRule(w);
        runEndRule(w);
        coLocatedRule(w);
        w.previousKey = w.key;
        w.previousComposite = w.composite;
        if (found(DML_HASMEMBER("EDIORDER"))) found(FNM("EDIORDER"));
    }
    int16_t mask = int16_t(w.mask);
    check(DML_PUTMEMBERFIELD("ENEDCOMP,ENTITIES", dmlBuffer(mask)));
}

}  // namespace

uint16_t DL_COMPOSITEBIT(char c) {
    const int code = uint8_t(c);
    if (code < '2') return 1;
    const int power = code - '1';
    return power < 16 ? uint16_t(1u << power) : 0;
}

uint8_t DL_EXCLUSIONCODE(char m, char d) {
    auto value = [](char c) { return c == 'N' ? 0 : c == 'Y' ? 1 : int(uint8_t(c)) - 46; };
    return uint8_t((16 * value(m) + value(d)) & 0xFF);
}

void DL_ITEMORDERRULES() {
    check(DML_CLEARMEMBER("ENTITIES"));
    while (found(FNM("ENTITIES"))) entityItemRules();
}

void DL_LOADLDSDIAG(const CountedString<80>& groupName) {
    LdsGroup g;
    if (!DL_LDSGROUPMODE(groupName, g)) {
        DL_SKIPGROUP(g.outcome);
        return;
    }
    // An existing diagram owns the group's sets from the start (the decision
    // found it), whatever object comes first.
    if (!isNew(g)) ownDiagramSets(g);
    while (!(DL_TOKEN == "$GROUPEND")) {
        if (DL_ISLINE("$LDSDIAG")) {
            DL_LOADLDSHEAD(g);
        } else if (DL_ISLINE("$ENTITY")) {
            needDiagram(g);
            DL_LOADENTITY(g);
        } else if (DL_ISLINE("$RELNSHIP")) {
            needDiagram(g);
            DL_LOADRELNSHIP(g);
        } else if (DL_ISLINE("$EDIXR")) {
            needDiagram(g);
            DL_LOADEDIXR(g);
        } else {
            DL_SKIPOBJECT(OUTCOME_NOTRECOGNISED);
        }
    }
    // A new diagram whose group held no object of its own is not stored, and
    // there is nothing to walk.
    if (g.owned) DL_ITEMORDERRULES();
}
