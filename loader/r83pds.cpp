// The physical schema loader: loads a "SCHEMA" group (a physical database
// schema with its areas, record types, sets and indexes, groups and key usages)
// into the design database by the load mode of schemas, keeping each object's
// extra field lines as its extension lines and telling every object and
// exception to the load report.
//
// The group's schema is the owner under which its areas, record types and sets
// are looked up and stored. It is made so before the group's first other
// object, whether or not the group begins with its "$PDSCHEMA" object, so that
// nothing is ever filed under a schema an earlier group left current; a second
// "$PDSCHEMA" in one group replaces the schema the group stored.
//
// Every database status is checked at once with DBCHECKX and the error code of
// its step, so that a fatal error names the step that failed.
#include "loader/r83pds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/cox000.h"
#include "designdb/dml.h"
#include "loader/LOADREP.h"
#include "loader/LOADSCAN.h"
#include "loader/R83GLOBL.h"

using base::CountedString;
using base::DBCHECKX;
using base::REFERENCE_NUMBER;

namespace {

constexpr int SCHEMA_KIND = KIND_SCHEMA;
constexpr int MAX_EXTENSIONS = 60;
constexpr int MAX_LINKS = 20;

// Accepted statuses besides DB_OK and DB_OKNOTFOUND: 22 and 255 end an erase
// loop; 11 is a record that is in the set already.
const base::StatusSet DB_OKEMPTY{0, 22, 255};
const base::StatusSet DB_OKMEMBER{0, 11};
const base::StatusSet DB_OKMEMBERNOTFOUND{0, 11, 255};

// ---------------------------------------------------------------- records

// One extension line (record type pdexten): an extra field line of an object.
struct PDS_EXTLINE {
    CountedString<9> tag;    // the line's first word without its first character
    CountedString<65> text;  // the rest of the line, one enclosing quote dropped at each end
};
static_assert(sizeof(PDS_EXTLINE) == 76, "pdexten record layout");

struct PDS_EXTLIST {
    PDS_EXTLINE line[MAX_EXTENSIONS];
    int16_t count = 0;
};

// The physical schema (record type pdschema).
struct SchemaRecord {
    CountedString<33> name;
    CountedString<9> type;
    char date[10];  // display date, no length byte
};
static_assert(sizeof(SchemaRecord) == 54 && offsetof(SchemaRecord, date) == 44,
              "pdschema record layout");

// The fields that areas, record types, sets and groups begin with.
struct NamedHead {
    REFERENCE_NUMBER ref;
    CountedString<33> name;
    int16_t history;
    int16_t zero;  // always 0
};
static_assert(sizeof(NamedHead) == 44 && offsetof(NamedHead, history) == 40, "named object head");

// An area (pdflarea), a set or index (pdsetidx) or a group (pdgroup): the same layout.
struct NamedRecord {
    NamedHead head;
    CountedString<31> type;
};
static_assert(sizeof(NamedRecord) == 76, "pdflarea, pdsetidx and pdgroup record layout");

// A record type (pdrectab).
struct RecordTypeRecord {
    NamedHead head;
    char opmas;
    char fill;
    CountedString<31> type;
};
static_assert(sizeof(RecordTypeRecord) == 78 && offsetof(RecordTypeRecord, type) == 46,
              "pdrectab record layout");

// A key usage (pdkusage): one word, always 0.
struct KeyUsageRecord {
    int16_t zero;
};
static_assert(sizeof(KeyUsageRecord) == 2, "pdkusage record layout");

// The field words of the shared fields of one object type.
struct FieldWords {
    const char* ref;
    const char* name;
    const char* history;
    const char* type;
};
constexpr FieldWords AREA_FIELDS{"%PDFREF", "%PDFNAME", "%PDFHSTRY", "%PDFTYPE"};
constexpr FieldWords RECTYPE_FIELDS{"%PDRREF", "%PDRNAME", "%PDRHSTRY", "%PDRTYPE"};
constexpr FieldWords SET_FIELDS{"%PDSREF", "%PDSNAME", "%PDSHSTRY", "%PDSTYPE"};
constexpr FieldWords GROUP_FIELDS{"%PDGREF", "%PDGNAME", "%PDGHSTRY", "%PDGTYPE"};

// Owner paths of one set word of a set or index: up to 20, and the number of
// further lines that were passed over.
struct PDS_LINKLIST {
    CountedString<80> path[MAX_LINKS];
    int16_t count = 0;
    int16_t ignored = 0;
};

// What every object has besides its record: the type and name it is reported
// under, its description and its extension lines; for a set or index, also
// its two lists of owner paths, which are read before the field lines.
struct ObjectText {
    const char* type;     // the object's record type name
    base::CountedRef name;  // its name field, as far as it has been read
    TEXT_LINES description;
    PDS_EXTLIST extensions;
    PDS_LINKLIST* owning = nullptr;   // "PDRFROM" paths
    PDS_LINKLIST* members = nullptr;  // "PDRTO" paths
};

// "** Too many links via set" for each "$OWNER" line of a set or index that
// was passed over and not reported yet. The report knows the object only from
// its field lines on, so the lines wait until the first exception among those
// or the end of the object, and come before it as they were read before it.
void reportHeldLinks(ObjectText& object) {
    const std::pair<const char*, PDS_LINKLIST*> lists[] = {{"PDRFROM", object.owning}, {"PDRTO", object.members}};
    for (const auto& [word, list] : lists) {
        if (!list) continue;
        for (; list->ignored > 0; --list->ignored) DL_REPTOOMANYLINKS(word);
    }
}

// A name looked up in the schema's sets: the width of the key fields.
using ObjectName = CountedString<33>;

// ---------------------------------------------------------------- group state

struct GroupState {
    CountedString<80> groupName;
    CountedString<31> schemaName;
    int outcome = OUTCOME_NOTINLOAD;  // 3 the schema is new, 4 it exists
    // The schema is in the database and owns the group's record types, sets
    // and areas (pdrecs, pdsets, pdares); it is the current member of pdsnames.
    bool headStored = false;
};

GroupState group;

bool newSchema() { return group.outcome == OUTCOME_CREATED; }

// ---------------------------------------------------------------- extension lines

void DL_PDSEXTCLEAR(PDS_EXTLIST& list) { list.count = 0; }

// The current line as the object's next extension line; once the list is full,
// an exception under the object instead, and the line is passed over.
void DL_PDSEXTADD(ObjectText& object) {
    PDS_EXTLIST& list = object.extensions;
    if (list.count == MAX_EXTENSIONS) {
        DL_REPOBJECT(1, object.type, object.name.view());
        reportHeldLinks(object);
        DL_REPEXTENSION(DL_TOKEN.view());
        DL_NEXTTOKEN();
        return;
    }
    PDS_EXTLINE& entry = list.line[list.count++];
    entry = PDS_EXTLINE{};
    entry.tag.ref().cut(DL_TOKEN.view().substr(1));
    CountedString<255> text;
    DL_UNQUOTEDFIELD(text.ref());
    entry.text.ref().cut(text.view());
}

// Erases the members of the set's current occurrence from its current member on.
void eraseMembers(const char* set, int16_t code) {
    while (DBCHECKX(DML_ERASEMEMBER(set), DB_OKEMPTY, code) == DBS_OK) {
    }
}

// Replaces the extension lines of the current owner of pdextens with the list.
void DL_PDSEXTSTORE(PDS_EXTLIST& list) {
    eraseMembers("pdextens", 10);
    for (int i = 0; i < list.count; ++i)
        DBCHECKX(DML_STORERECORD("pdexten", dmlBuffer(list.line[i])), DB_OK, 15);
}

// ---------------------------------------------------------------- erasing

// Erases the set's current member with its description and extension lines;
// 0, or 255 when the set has no current member.
DBMS_STATUS DL_PDSERASE(const char* set) {
    DBMS_STATUS status = DBCHECKX(DML_HASMEMBER(set), DB_OKNOTFOUND, 20);
    if (status != DBS_OK) return status;
    DBCHECKX(DML_SELECTMEMBER(set), DB_OK, 25);
    DBCHECKX(DML_SETOWNER("descrips"), DB_OKNOTFOUND, 30);
    eraseMembers("descrips", 35);
    DBCHECKX(DML_SELECTMEMBER(set), DB_OK, 40);
    DBCHECKX(DML_SETOWNER("pdextens"), DB_OKNOTFOUND, 45);
    eraseMembers("pdextens", 50);
    return DBCHECKX(DML_ERASEMEMBER(set), DB_OKNOTFOUND, 55);
}

// Erases the current member of pdgroups with its key usages.
DBMS_STATUS DL_PDSERASEGROUP() {
    DBCHECKX(SOM("pdgk,pdgroups"), DB_OKEMPTY, 60);
    while (DL_PDSERASE("pdgk") == DBS_OK) {
    }
    return DL_PDSERASE("pdgroups");
}

// Erases every group, with its key usages, of the current owner of pdgroups.
void DL_PDSERASEGROUPS() {
    while (DL_PDSERASEGROUP() == DBS_OK) {
    }
}

// ---------------------------------------------------------------- reading

// After the object's "$OWNER" lines: passes over its "$DETAIL" lines and starts
// it without description and extension lines.
void beginFields(ObjectText& object) {
    DL_SKIPLINES("$DETAIL");
    object.description.count = 0;
    DL_PDSEXTCLEAR(object.extensions);
}

// A field line that is not one of the object type's own: its description, or
// an extension line.
void otherField(ObjectText& object) {
    if (DL_TOKEN == "%DESC") DL_TEXTFIELD(object.description);
    else DL_PDSEXTADD(object);
}

// One of the four fields that areas, record types, sets and groups share;
// false when the line is none of them.
bool namedField(const FieldWords& words, NamedHead& head, CountedString<31>& type) {
    if (DL_TOKEN == words.ref) DL_REFFIELD(head.ref);
    else if (DL_TOKEN == words.name) DL_UNQUOTEDFIELD(head.name.ref());
    else if (DL_TOKEN == words.history) DL_INTFIELD(head.history);
    else if (DL_TOKEN == words.type) DL_UNQUOTEDFIELD(type.ref());
    else return false;
    return true;
}

// Reads the field lines of an area, set or group up to and including "$$".
void readNamedFields(const FieldWords& words, NamedRecord& record, ObjectText& object) {
    beginFields(object);
    while (!DL_ISLINE("$$"))
        if (!namedField(words, record.head, record.type)) otherField(object);
}

// Component n of a dotted path, without its qualifier.
template <int N>
void pathName(const CountedString<80>& path, int16_t n, CountedString<N>& name) {
    CountedString<80> qualifier;
    DL_QUALNAME(path.view(), n, qualifier.ref(), name.ref());
}

// Reports an object that the database does not hold as "Not in database".
void notInDatabase() { DL_REPSTATUS(OUTCOME_NOTINDATABASE); }

// Replaces the description and the extension lines of the object that the
// two set pairs make the owner of DESCRIPS and of pdextens.
void storeTexts(ObjectText& object, const char* descPair, int16_t descCode, const char* extPair,
                int16_t extCode) {
    DBCHECKX(SOM(descPair), DB_OKNOTFOUND, descCode);
    DL_DESCSTORE(object.description);
    DBCHECKX(SOM(extPair), DB_OKNOTFOUND, extCode);
    DL_PDSEXTSTORE(object.extensions);
}

// ---------------------------------------------------------------- the schema

// Makes the schema, the current member of pdsnames, the current owner of its
// record types, sets and areas.
void makeSchemaOwner() {
    DBCHECKX(SOM("pdrecs,pdsnames"), DB_OKNOTFOUND, 95);
    DBCHECKX(SOM("pdsets,pdsnames"), DB_OKNOTFOUND, 100);
    DBCHECKX(SOM("pdares,pdsnames"), DB_OKNOTFOUND, 105);
}

void initSchema(SchemaRecord& record) {
    record = SchemaRecord{};
    record.name.ref().cut(group.groupName.view());
    std::memcpy(record.date, "01/01/1980", 10);
}

// Stores the group's schema, or replaces it when the group has it in the
// database already; the outcome of the object.
int storeSchema(SchemaRecord& record) {
    record.name = group.schemaName;
    if (!group.headStored) {
        DBCHECKX(DML_STORERECORD("pdschema", dmlBuffer(record)), DB_OK, 70);
        group.headStored = true;
        return OUTCOME_CREATED;
    }
    DBCHECKX(FMSK("pdsnames", dmlBuffer(group.schemaName)), DB_OK, 75);
    DBCHECKX(DML_PUTRECORD(dmlBuffer(record)), DB_OK, 80);
    return OUTCOME_OVERWRITTEN;
}

// Before an object that the schema owns: a new schema whose "$PDSCHEMA" object
// has not come yet is stored with its initial values.
void needSchema() {
    if (group.headStored) return;
    SchemaRecord record;
    initSchema(record);
    storeSchema(record);
    makeSchemaOwner();
}

void DL_PDSSCHEMA() {
    SchemaRecord record;
    initSchema(record);
    ObjectText object{"pdschema", record.name.ref(), {}, {}};
    DL_SKIPLINES("$OWNER");
    beginFields(object);
    while (!DL_ISLINE("$$")) {
        if (DL_TOKEN == "%PDSCNAME") DL_UNQUOTEDFIELD(record.name.ref());
        else if (DL_TOKEN == "%PDSCTYPE") DL_UNQUOTEDFIELD(record.type.ref());
        else if (DL_TOKEN == "%PDSCDATE") DL_DATEFIELD(record.date);
        else otherField(object);
    }
    DL_REPOBJECT(1, "pdschema", record.name.view());
    DL_REPSTATUS(storeSchema(record));
    storeTexts(object, "DESCRIPS,pdsnames", 85, "pdextens,pdsnames", 90);
    makeSchemaOwner();
}

// ---------------------------------------------------------------- areas

void DL_PDSAREA() {
    NamedRecord record{};
    ObjectText object{"pdflarea", record.head.name.ref(), {}, {}};
    bool inSchema = false, inIndex = false;
    while (DL_ISWORD("$OWNER")) {
        if (DL_TOKEN == "PDARES") inSchema = true;
        else if (DL_TOKEN == "PDANAMES") inIndex = true;
        DL_NEXTTOKEN();
    }
    readNamedFields(AREA_FIELDS, record, object);
    DL_REPOBJECT(1, "pdflarea", record.head.name.view());

    bool exists = false;
    if (inIndex) exists = DBCHECKX(FMSK("PDANAMES", dmlBuffer(record.head.name)), DB_OKNOTFOUND, 120) == DBS_OK;
    else if (inSchema) exists = DBCHECKX(FMSK("PDARES", dmlBuffer(record.head.name)), DB_OKNOTFOUND, 125) == DBS_OK;
    if (exists) {
        // The area keeps its stored reference.
        const bool fresh = newSchema();
        DBCHECKX(DML_GETFIELD("pdfref", dmlBuffer(record.head.ref)), DB_OK, fresh ? 135 : 160);
        DBCHECKX(DML_PUTRECORD(dmlBuffer(record)), DB_OK, fresh ? 140 : 165);
        DBCHECKX(DML_SETMEMBER("pdfrefs"), DB_OK, fresh ? 145 : 170);
        DL_REPSTATUS(OUTCOME_OVERWRITTEN);
    } else if (newSchema()) {
        base::CO_NEXTREF("pdfrefs", "pdfref", record.head.ref);
        DBCHECKX(DML_STORERECORD("pdflarea", dmlBuffer(record)), DB_OK, 150);
        DL_REPSTATUS(OUTCOME_CREATED);
    } else {
        notInDatabase();
        return;
    }

    if (inIndex) {
        DBCHECKX(DML_SELECTMEMBER("pdfrefs"), DB_OK, 175);
        DBCHECKX(DML_CONNECTCURRENT("pdanames"), DB_OKMEMBER, 180);
    } else if (DBCHECKX(SMM("pdanames,pdfrefs"), DB_OKNOTFOUND, 185) == DBS_OK) {
        DBCHECKX(DML_REMOVEMEMBER("pdanames"), DB_OKNOTFOUND, 190);
    }
    if (inSchema) {
        DBCHECKX(DML_SELECTMEMBER("pdfrefs"), DB_OK, 195);
        DBCHECKX(DML_CONNECTCURRENT("pdares"), DB_OKMEMBER, 200);
    } else if (DBCHECKX(SMM("pdares,pdfrefs"), DB_OKNOTFOUND, 205) == DBS_OK) {
        DBCHECKX(DML_REMOVEMEMBER("pdares"), DB_OKNOTFOUND, 210);
        // Reaching the area made the schema that held it the owner of pdares;
        // the group's own schema owns the areas of its later objects.
        DBCHECKX(SOM("pdares,pdsnames"), DB_OKNOTFOUND, 110);
    }
    storeTexts(object, "DESCRIPS,pdfrefs", 215, "pdextens,pdfrefs", 220);
}

// Linking a record type or a set, the current member of the second set of
// `fromPair`, to an area: the sets and the error codes of the steps.
struct AreaLinkSteps {
    const char* set;       // "pdarec" or "pdaset"
    const char* fromPair;  // the set and the set the object is the current member of
    const char* word;      // the owner word, for the report
    int16_t select, unlink, inSchema, inIndex, connect;
};
constexpr AreaLinkSteps RECTYPE_AREA{"pdarec", "pdarec,pdrecs", "PDAREC", 280, 285, 290, 295, 300};
constexpr AreaLinkSteps SET_AREA{"pdaset", "pdaset,pdsets", "PDASET", 355, 360, 365, 370, 375};

// Takes the object out of the area it had and links it to the area that the
// path's first component names: one of the schema's areas, or any area of the
// name index. A name that neither holds is a link exception.
void linkArea(const AreaLinkSteps& steps, const CountedString<80>& path) {
    DBCHECKX(SMM(steps.fromPair), DB_OKNOTFOUND, steps.select);
    DBCHECKX(DML_UNLINKMEMBER(steps.set), DB_OKNOTFOUND, steps.unlink);
    ObjectName area;
    pathName(path, 1, area);
    if (area.empty()) return;
    bool found = DBCHECKX(FMSK("pdares", dmlBuffer(area)), DB_OKNOTFOUND, steps.inSchema) == DBS_OK ||
                 DBCHECKX(FMSK("pdanames", dmlBuffer(area)), DB_OKNOTFOUND, steps.inIndex) == DBS_OK;
    if (found) {
        DBCHECKX(DML_CONNECTMEMBER(steps.set), DB_OK, steps.connect);
        return;
    }
    DL_REPLINK(steps.word, "", area.view());
    DL_REPNOLINK();
}

// ---------------------------------------------------------------- record types

// Keeps the found object's stored reference and replaces its data.
template <class Record>
void overwriteFound(const char* refField, REFERENCE_NUMBER& ref, Record& record, int16_t getCode,
                    int16_t putCode) {
    DBCHECKX(GFM(refField, dmlBuffer(ref)), DB_OK, getCode);
    DBCHECKX(DML_PUTRECORD(dmlBuffer(record)), DB_OK, putCode);
}

void DL_PDSRECTYPE() {
    RecordTypeRecord record{};
    record.opmas = 'N';
    ObjectText object{"pdrectab", record.head.name.ref(), {}, {}};
    CountedString<80> areaPath;
    while (DL_ISWORD("$OWNER")) {
        if (DL_TOKEN == "PDAREC") DL_RESTOFLINE(areaPath.ref());
        else DL_NEXTTOKEN();
    }
    beginFields(object);
    while (!DL_ISLINE("$$")) {
        if (namedField(RECTYPE_FIELDS, record.head, record.type)) continue;
        if (DL_TOKEN == "%PDROPMAS") DL_CHARFIELD(record.opmas);
        else otherField(object);
    }
    DL_REPOBJECT(1, "pdrectab", record.head.name.view());

    if (newSchema()) {
        // Only a record type stored earlier in this group can be found.
        if (DBCHECKX(FMSK("PDRECS", dmlBuffer(record.head.name)), DB_OKNOTFOUND, 230) == DBS_OK) {
            overwriteFound("pdrref,pdrecs", record.head.ref, record, 235, 240);
            DL_REPSTATUS(OUTCOME_OVERWRITTEN);
        } else {
            base::CO_NEXTREF("pdrrefs", "pdrref", record.head.ref);
            DBCHECKX(DML_STORERECORD("pdrectab", dmlBuffer(record)), DB_OK, 245);
            DL_REPSTATUS(OUTCOME_CREATED);
        }
    } else if (DBCHECKX(FMSK("pdrecs", dmlBuffer(record.head.name)), DB_OKNOTFOUND, 250) == DBS_OK) {
        overwriteFound("pdrref,pdrecs", record.head.ref, record, 255, 260);
        // The file's "$PDGROUP" objects that follow give its groups anew.
        if (DBCHECKX(SOM("pdgroups,pdrecs"), DB_OKNOTFOUND, 265) == DBS_OK) DL_PDSERASEGROUPS();
        DL_REPSTATUS(OUTCOME_OVERWRITTEN);
    } else {
        notInDatabase();
        return;
    }
    storeTexts(object, "DESCRIPS,pdrecs", 270, "pdextens,pdrecs", 275);
    linkArea(RECTYPE_AREA, areaPath);
}

// ---------------------------------------------------------------- sets and indexes

// The rest of the current "$OWNER" line as the list's next path; beyond the
// 20th the line is passed over and counted for the report.
void DL_PDSLINKADD(PDS_LINKLIST& list) {
    if (list.count == MAX_LINKS) {
        ++list.ignored;
        DL_NEXTTOKEN();
        return;
    }
    DL_RESTOFLINE(list.path[list.count++].ref());
}

// Linking the set that is the current member of pdsets to the record types of
// one owner word: the sets and the error codes of the steps.
struct RecordTypeLinkSteps {
    const char* set;       // "pdrfrom" or "pdrto"
    const char* fromPair;  // the set and pdsets
    const char* word;      // "PDRFROM" or "PDRTO"
    int16_t select, unlink, find, connect;
};
constexpr RecordTypeLinkSteps OWNING_TYPES{"pdrfrom", "pdrfrom,pdsets", "PDRFROM", 380, 385, 390, 395};
constexpr RecordTypeLinkSteps MEMBER_TYPES{"pdrto", "pdrto,pdsets", "PDRTO", 400, 405, 410, 415};

// Takes the set out of every record type it had through the set and links it
// to the record type that each path names. A path given twice links once; an
// empty path names none, even beside a record type that has no name.
void linkRecordTypes(const RecordTypeLinkSteps& steps, const PDS_LINKLIST& list) {
    DBCHECKX(SMM(steps.fromPair), DB_OKNOTFOUND, steps.select);
    DBCHECKX(DML_UNLINKMEMBER(steps.set), DB_OKNOTFOUND, steps.unlink);
    for (int i = 0; i < list.count; ++i) {
        ObjectName recordType;
        pathName(list.path[i], 1, recordType);
        if (!recordType.empty() &&
            DBCHECKX(FMSK("pdrecs", dmlBuffer(recordType)), DB_OKNOTFOUND, steps.find) == DBS_OK) {
            DBCHECKX(DML_CONNECTMEMBER(steps.set), DB_OKMEMBERNOTFOUND, steps.connect);
        } else {
            DL_REPLINK(steps.word, "", recordType.view());
            DL_REPNOLINK();
        }
    }
}

void DL_PDSSETIDX() {
    NamedRecord record{};
    CountedString<80> areaPath;
    PDS_LINKLIST owning, members;
    ObjectText object{"pdsetidx", record.head.name.ref(), {}, {}, &owning, &members};
    while (DL_ISWORD("$OWNER")) {
        if (DL_TOKEN == "PDASET") DL_RESTOFLINE(areaPath.ref());
        else if (DL_TOKEN == "PDRFROM") DL_PDSLINKADD(owning);
        else if (DL_TOKEN == "PDRTO") DL_PDSLINKADD(members);
        else DL_NEXTTOKEN();
    }
    readNamedFields(SET_FIELDS, record, object);
    DL_REPOBJECT(1, "pdsetidx", record.head.name.view());
    reportHeldLinks(object);

    const bool fresh = newSchema();
    if (DBCHECKX(FMSK("pdsets", dmlBuffer(record.head.name)), DB_OKNOTFOUND, fresh ? 305 : 325) == DBS_OK) {
        overwriteFound("PDSREF,pdsets", record.head.ref, record, fresh ? 310 : 330, fresh ? 315 : 335);
        DL_REPSTATUS(OUTCOME_OVERWRITTEN);
        // In an existing schema the file's "$PDKUSAGE" objects give its key usages anew.
        if (!fresh && DBCHECKX(SOM("pdsk,pdsets"), DB_OKNOTFOUND, 340) == DBS_OK)
            while (DL_PDSERASE("pdsk") == DBS_OK) {
            }
    } else if (fresh) {
        base::CO_NEXTREF("pdsrefs", "pdsref", record.head.ref);
        DBCHECKX(DML_STORERECORD("pdsetidx", dmlBuffer(record)), DB_OK, 320);
        DL_REPSTATUS(OUTCOME_CREATED);
    } else {
        notInDatabase();
        return;
    }
    storeTexts(object, "DESCRIPS,pdsets", 345, "pdextens,pdsets", 350);
    linkArea(SET_AREA, areaPath);
    linkRecordTypes(OWNING_TYPES, owning);
    linkRecordTypes(MEMBER_TYPES, members);
}

// ---------------------------------------------------------------- groups

// Looks the record type up among the schema's; when it is not there, the
// object is reported as ignored for its missing owner through `set`.
bool findRecordType(ObjectName& name, const char* set, int16_t code) {
    if (DBCHECKX(FMSK("pdrecs", dmlBuffer(name)), DB_OKNOTFOUND, code) == DBS_OK) return true;
    DL_REPNOOWNER(set, "pdrectab", name.view());
    return false;
}

void DL_PDSGROUP() {
    NamedRecord record{};
    ObjectText object{"pdgroup", record.head.name.ref(), {}, {}};
    CountedString<80> recordTypePath;
    while (DL_ISWORD("$OWNER")) {
        if (DL_TOKEN == "PDGROUPS") DL_RESTOFLINE(recordTypePath.ref());
        else DL_NEXTTOKEN();
    }
    readNamedFields(GROUP_FIELDS, record, object);
    ObjectName recordType;
    pathName(recordTypePath, 1, recordType);
    DL_REPOBJECT(1, "pdgroup", record.head.name.view());

    if (!findRecordType(recordType, "pdgroups", 420)) return;
    DBCHECKX(SOM("pdgroups,pdrecs"), DB_OKNOTFOUND, 425);
    // The new group goes after the record type's last group.
    DBCHECKX(DML_FINDLASTMEMBER("pdgroups"), DB_OKNOTFOUND, 430);
    DBCHECKX(SOM("pdgnames,pdrecs"), DB_OKNOTFOUND, 427);
    base::CO_NEXTREF("pdgrefs", "pdgref", record.head.ref);
    DBCHECKX(DML_STORERECORD("pdgroup", dmlBuffer(record)), DB_OK, 435);
    storeTexts(object, "DESCRIPS,pdgroups", 440, "pdextens,pdgroups", 445);
    DL_REPSTATUS(OUTCOME_CREATED);
}

// ---------------------------------------------------------------- key usages

void DL_PDSKEYUSAGE() {
    KeyUsageRecord record{};
    CountedString<1> noName;
    ObjectText object{"pdkusage", noName.ref(), {}, {}};
    CountedString<80> groupPath, setPath;
    while (DL_ISWORD("$OWNER")) {
        if (DL_TOKEN == "PDGK") DL_RESTOFLINE(groupPath.ref());
        else if (DL_TOKEN == "PDSK") DL_RESTOFLINE(setPath.ref());
        else DL_NEXTTOKEN();
    }
    beginFields(object);
    while (!DL_ISLINE("$$")) otherField(object);
    ObjectName recordType, groupName, setName;
    pathName(groupPath, 1, recordType);
    pathName(groupPath, 2, groupName);
    pathName(setPath, 1, setName);
    DL_REPOBJECT(1, "pdkusage", "");

    if (!findRecordType(recordType, "pdgk", 450)) return;
    DBCHECKX(SOM("pdgroups,pdrecs"), DB_OKNOTFOUND, 455);
    if (DBCHECKX(DML_FINDBYFIELD("pdgname,pdgroups", dmlBuffer(groupName)), DB_OKNOTFOUND, 460) != DBS_OK) {
        DL_REPNOOWNER("pdgk", "pdgroup", groupName.view());
        return;
    }
    DBCHECKX(SOM("pdgk,pdgroups"), DB_OKNOTFOUND, 465);
    if (DBCHECKX(FMSK("pdsets", dmlBuffer(setName)), DB_OKNOTFOUND, 470) != DBS_OK) {
        DL_REPNOOWNER("pdsk", "pdsetidx", setName.view());
        return;
    }
    DBCHECKX(SOM("pdsk,pdsets"), DB_OKNOTFOUND, 475);
    // The new key usage goes after the set's last one.
    DBCHECKX(DML_FINDLASTMEMBER("pdsk"), DB_OKNOTFOUND, 480);
    DBCHECKX(DML_STORERECORD("pdkusage", dmlBuffer(record)), DB_OK, 485);
    storeTexts(object, "DESCRIPS,pdsk", 490, "pdextens,pdsk", 495);
    DL_REPSTATUS(OUTCOME_CREATED);
}

// ---------------------------------------------------------------- the group

// Whether the group is loaded, by the load mode of schemas and whether the
// schema exists; sets the schema name and the group outcome.
bool DL_PDSDECIDE(const CountedString<80>& groupName, int& outcome) {
    int16_t position = 0;
    if (!DL_SELECTED(groupName.view(), SCHEMA_KIND, position)) {
        outcome = OUTCOME_NOTINLOAD;
        return false;
    }
    group.groupName = groupName;
    group.schemaName.ref().cut(groupName.view());
    const bool exists = DBCHECKX(FMSK("pdsnames", dmlBuffer(group.schemaName)), DB_OKNOTFOUND, 65) == DBS_OK;
    const char* pair = KIND_TABLE[SCHEMA_KIND].pair;
    outcome = OUTCOME_MODENOTSUPPORTED;
    if (pair[0] == 'M' && !exists) outcome = OUTCOME_CREATED;
    else if ((pair[0] == 'D' || pair[0] == 'M') && pair[1] == 'F' && exists) outcome = OUTCOME_OVERWRITTEN;
    if (outcome == OUTCOME_OVERWRITTEN) {
        // The schema just found owns the group's objects from the start.
        makeSchemaOwner();
        group.headStored = true;
    }
    return outcome == OUTCOME_CREATED || outcome == OUTCOME_OVERWRITTEN;
}

// The object types of a group, in the order their keywords are tested, and
// whether the schema owns them.
struct ObjectType {
    const char* keyword;
    void (*load)();
    bool owned;
};
constexpr ObjectType OBJECT_TYPES[] = {
    {"$PDSCHEMA", DL_PDSSCHEMA, false}, {"$PDFLAREA", DL_PDSAREA, true},
    {"$PDRECTAB", DL_PDSRECTYPE, true}, {"$PDGROUP", DL_PDSGROUP, true},
    {"$PDSETIDX", DL_PDSSETIDX, true},  {"$PDKUSAGE", DL_PDSKEYUSAGE, true},
};

// One object: its loader by its type line, or passed over as not recognised.
void loadObject() {
    for (const ObjectType& type : OBJECT_TYPES) {
        if (!DL_ISLINE(type.keyword)) continue;
        if (type.owned) needSchema();
        type.load();
        return;
    }
    DL_SKIPOBJECT(OUTCOME_NOTRECOGNISED);
}

}  // namespace

void DL_LOADSCHEMA(const CountedString<80>& groupName) {
    group = GroupState{};
    if (!DL_PDSDECIDE(groupName, group.outcome)) {
        DL_SKIPGROUP(group.outcome);
        return;
    }
    while (!(DL_TOKEN == "$GROUPEND")) loadObject();
}
