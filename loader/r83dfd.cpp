// The data flow diagram loader: decides from the load mode of data flow diagrams
// and from whether the set is stored whether a "DFDSET" group is loaded as a new
// set, over the stored one, or passed over; then stores or replaces each object
// of the group under the set, links each data store to the entities it holds,
// and makes a minimal record for every end of a flow instance that the database
// lacks.
#include "loader/r83dfd.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/cox000.h"
#include "designdb/dml.h"
#include "loader/LOADREP.h"
#include "loader/LOADSCAN.h"
#include "loader/LineText.h"
#include "loader/R83GLOBL.h"

using base::CountedString;

namespace {

constexpr int DFD_KIND = KIND_DFDSET;
constexpr int MAX_ENTITY_LINKS = 20;

// A reconnection of a process, or a link of an entity that the data store
// already holds: "already a member" is no error.
const base::StatusSet DB_OKALREADY{0, DBS_ALREADYMEMBER};

// ---- Record layouts, byte for byte.

// A data flow diagram set (record type DFDSET).
struct DfdSetRecord {
    CountedString<31> name;  // sort key of DFDSETS
    CountedString<65> description;
    char lastAmended[10];  // display date, no length byte
    char type, fill1;
    char dfdClass, fill2;
};
static_assert(sizeof(DfdSetRecord) == 112 && offsetof(DfdSetRecord, lastAmended) == 98 &&
                  offsetof(DfdSetRecord, type) == 108 && offsetof(DfdSetRecord, dfdClass) == 110,
              "DFDSET record layout");

// A process name (record type DDPRNAME): sort key of DDPNAMES.
using ProcessName = CountedString<41>;
static_assert(sizeof(ProcessName) == 42, "DDPRNAME record layout");

// A process (record type DFDPROC).
struct ProcessRecord {
    CountedString<17> ref;  // sort key of DFDPROCS
    int16_t number;         // always 0
    CountedString<17> location;
};
static_assert(sizeof(ProcessRecord) == 38 && offsetof(ProcessRecord, number) == 18 &&
                  offsetof(ProcessRecord, location) == 20,
              "DFDPROC record layout");

// A data store (record type DATASTOR).
struct DataStoreRecord {
    CountedString<19> ref;   // sort key of DSTORES
    CountedString<31> name;  // sort key of DASNAMES
    char type, fill;
};
static_assert(sizeof(DataStoreRecord) == 54 && offsetof(DataStoreRecord, type) == 52,
              "DATASTOR record layout");

// An external source or sink (record type EXSOURCE).
struct SourceRecord {
    CountedString<31> name;  // sort key of SOURCES
    CountedString<65> description;
};
static_assert(sizeof(SourceRecord) == 98, "EXSOURCE record layout");

// A flow (record type IOFLOW).
struct FlowRecord {
    base::REFERENCE_NUMBER ref;  // sort key of FLOWREFS
    CountedString<31> name;      // sort key of FLOWS
    CountedString<17> storeRef;
    char type, fill;
};
static_assert(sizeof(FlowRecord) == 58 && offsetof(FlowRecord, storeRef) == 38 &&
                  offsetof(FlowRecord, type) == 56,
              "IOFLOW record layout");

// A flow instance (record type FLOWINST): its meaning lies in its four owners.
struct FlowInstanceRecord {
    int16_t number;
};
static_assert(sizeof(FlowInstanceRecord) == 2, "FLOWINST record layout");

// A path of an "$OWNER" or "$DETAIL" line, and a name or qualifier taken from it.
using Path = CountedString<80>;
using PathPart = CountedString<80>;

// The group in hand, from the group decision to its "$GROUPEND" line.
struct DfdGroup {
    CountedString<31> name;  // the group name cut to 31
    int outcome = OUTCOME_NOTINLOAD;
    // The set's record is in the database and owns the set's five sets: a stored
    // set from the decision on, a new one once the group has stored it.
    bool headInPlace = false;
};

void setInitial(DfdSetRecord& r, const DfdGroup& g) {
    r = {};
    r.name = g.name;
    std::memcpy(r.lastAmended, "01/01/1980", 10);
    r.type = ' ';
    r.dfdClass = ' ';
}

void setInitial(ProcessRecord& r) { r = {}; }

void setInitial(DataStoreRecord& r) {
    r = {};
    r.type = ' ';
}

void setInitial(SourceRecord& r) { r = {}; }

void setInitial(FlowRecord& r) {
    r = {};
    r.type = ' ';
}

// ---- Database steps: each status checked at once.

// Finds the member of `set` whose sort key is `key`; true when it is there.
template <class Key>
bool found(std::string_view set, Key& key) {
    return base::DBCHECK(FMSK(set, dmlBuffer(key)), DB_OKNOTFOUND) == DBS_OK;
}

template <class Record>
void store(const char* recordType, Record& record) {
    base::DBCHECK(DML_STORERECORD(recordType, dmlBuffer(record)), DB_OK);
}

// Replaces the current record, the one just found.
template <class Record>
void replace(Record& record) {
    base::DBCHECK(DML_PUTRECORD(dmlBuffer(record)), DB_OK);
}

// SOM "set1,set2": the current member of set 2 owns set 1.
void ownerFrom(std::string_view set1, std::string_view set2) {
    LineText pair;
    pair << set1 << "," << set2;
    base::DBCHECK(SOM(pair.view()), DB_OKNOTFOUND);
}

// ---- Reading an object's lines.

// The "$OWNER" lines: the rest of a line whose link word is words[i] goes into
// paths[i], a later line replacing an earlier one; lines of other words are
// passed over. Then the "$DETAIL" lines are passed over.
void readOwnerPaths(const std::string_view* words, Path* paths, int n) {
    for (int i = 0; i < n; ++i) paths[i].len = 0;
    while (DL_ISWORD("$OWNER")) {
        int i = 0;
        while (i < n && DL_TOKEN != words[i]) ++i;
        if (i < n) DL_RESTOFLINE(paths[i]);
        else DL_NEXTTOKEN();
    }
    DL_SKIPLINES("$DETAIL");
}

void skipOwnersAndDetails() {
    DL_SKIPLINES("$OWNER");
    DL_SKIPLINES("$DETAIL");
}

// ---- The set itself.

// The set owns the sets of its processes, process names, data stores and flows.
void ownSets() {
    ownerFrom("DDPNAMES", "DFDSETS");
    ownerFrom("DFDPROCS", "DFDSETS");
    ownerFrom("DSTORES", "DFDSETS");
    ownerFrom("DASNAMES", "DFDSETS");
    ownerFrom("FLOWS", "DFDSETS");
}

// Stores the set's record, or replaces it when the set is stored already (a
// stored set, or one this group has stored), and makes it the owner of its sets.
void fileHead(DfdGroup& g, DfdSetRecord& r) {
    int outcome = OUTCOME_CREATED;
    if (g.headInPlace) {
        base::DBCHECK(FMSK("DFDSETS", dmlBuffer(r.name)), DB_OK);
        replace(r);
        outcome = OUTCOME_OVERWRITTEN;
    } else {
        store("DFDSET", r);
    }
    g.headInPlace = true;
    DL_REPSTATUS(outcome);
    ownSets();
}

void readHeadField(DfdSetRecord& r) {
    if (DL_TOKEN == "%DFDNAME") DL_WORDFIELD(r.name);
    else if (DL_TOKEN == "%DFDDESC") DL_UNQUOTEDFIELD(r.description);
    else if (DL_TOKEN == "%DFDLASTA") DL_DATEFIELD(r.lastAmended);
    else if (DL_TOKEN == "%DFDTYPE") DL_CHARFIELD(r.type);
    else if (DL_TOKEN == "%DFDCLASS") DL_CHARFIELD(r.dfdClass);
    else DL_SKIPFIELD();
}

// "$DFDSET": the set is stored under the group name, whatever "%DFDNAME" says.
void loadHead(DfdGroup& g) {
    DfdSetRecord r;
    setInitial(r, g);
    skipOwnersAndDetails();
    while (!DL_ISLINE("$$")) readHeadField(r);
    r.name = g.name;
    DL_REPOBJECT(1, "DFDSET", g.name.view());
    fileHead(g, r);
}

// Before any other object that the group files: when it has not stored its
// "$DFDSET" head yet, the set is stored with its initial values, so that the
// object is never filed under a set left current by an earlier group.
void guardHead(DfdGroup& g) {
    if (g.headInPlace) return;
    DfdSetRecord r;
    setInitial(r, g);
    DL_REPOBJECT(1, "DFDSET", g.name.view());
    fileHead(g, r);
}

// ---- Process names and processes.

// "$DDPRNAME": a process name with its description.
void loadProcessName(const DfdGroup& g) {
    ProcessName name;
    TEXT_LINES description;
    description.count = 0;
    skipOwnersAndDetails();
    while (!DL_ISLINE("$$")) {
        if (DL_TOKEN == "%DFDPNAME") DL_UNQUOTEDFIELD(name);
        else if (DL_TOKEN == "%DESC") DL_TEXTFIELD(description);
        else DL_SKIPFIELD();
    }
    DL_REPOBJECT(1, "DDPRNAME", name.view());
    int outcome = OUTCOME_OVERWRITTEN;
    if (found("DDPNAMES", name)) {
        replace(name);
    } else if (g.outcome == OUTCOME_CREATED) {
        store("DDPRNAME", name);
        outcome = OUTCOME_CREATED;
    } else {
        DL_REPSTATUS(OUTCOME_NOTINDATABASE);
        return;
    }
    ownerFrom("DESCRIPS", "DDPNAMES");
    DL_DESCSTORE(description);
    DL_REPSTATUS(outcome);
}

// A process of a new set: the process name that its path names (made from the
// path when the set lacks it) owns DFDNPR; the process is stored, or replaced,
// and connected under it. Returns the process's outcome.
int fileNewSetProcess(ProcessRecord& r, const Path& namePath) {
    PathPart qualifier, name;
    DL_QUALNAME(namePath.view(), 2, qualifier, name);
    // Looked up as the record made from it holds it (cut to the key), so that
    // a name longer than the key finds the record it made before.
    ProcessName key;
    key.ref().cut(name.view());
    if (!found("DDPNAMES", key)) {
        store("DDPRNAME", key);
        DL_REPOBJECT(2, "DDPRNAME", name.view());
        DL_REPSTATUS(OUTCOME_CREATED);
    }
    ownerFrom("DFDNPR", "DDPNAMES");
    if (found("DFDPROCS", r.ref)) {
        replace(r);
        base::DBCHECK(DML_CONNECTCURRENT("DFDNPR"), DB_OKALREADY);
        return OUTCOME_OVERWRITTEN;
    }
    store("DFDPROC", r);
    base::DBCHECK(DML_CONNECTCURRENT("DFDNPR"), DB_OK);
    return OUTCOME_CREATED;
}

// "$DFDPROC": a process, known by its reference.
void loadProcess(const DfdGroup& g) {
    static constexpr std::string_view words[] = {"DDPRNAME"};
    Path namePath;
    readOwnerPaths(words, &namePath, 1);
    ProcessRecord r;
    setInitial(r);
    while (!DL_ISLINE("$$")) {
        if (DL_TOKEN == "%DDPREF") DL_UNQUOTEDFIELD(r.ref);
        else if (DL_TOKEN == "%DDPLOC") DL_UNQUOTEDFIELD(r.location);
        else DL_SKIPFIELD();
    }
    DL_REPOBJECT(1, "DFDPROC", r.ref.view());
    int outcome = OUTCOME_NOTINDATABASE;
    if (g.outcome == OUTCOME_CREATED) {
        outcome = fileNewSetProcess(r, namePath);
    } else if (found("DFDPROCS", r.ref)) {
        replace(r);
        outcome = OUTCOME_OVERWRITTEN;
    }
    DL_REPSTATUS(outcome);
}

// ---- Data stores.

// The data store in hand: its record and its "ENTITY" details (the first 20
// paths, and how many were given).
struct DataStoreObject {
    DataStoreRecord record;
    Path entities[MAX_ENTITY_LINKS];
    int entityCount = 0;
};

void readEntityDetails(DataStoreObject& o) {
    o.entityCount = 0;
    while (DL_ISWORD("$DETAIL")) {
        if (DL_TOKEN != "ENTITY") {
            DL_NEXTTOKEN();
            continue;
        }
        if (o.entityCount < MAX_ENTITY_LINKS) DL_RESTOFLINE(o.entities[o.entityCount]);
        else DL_NEXTTOKEN();
        if (o.entityCount <= MAX_ENTITY_LINKS) ++o.entityCount;
    }
}

// Links the entity that the path names (structure.entity) to the data store
// that owns DSENXRF, or reports the link as not in the database.
// The names are taken cut to the 31 characters that structure and entity
// records hold, so that a longer name finds the records of its first 31.
void linkEntity(const Path& path) {
    PathPart qualifier;
    CountedString<31> structure, entity;
    DL_QUALNAME(path.view(), 1, qualifier, structure);
    DL_QUALNAME(path.view(), 2, qualifier, entity);
    DL_REPLINK("DSENXRF", structure.view(), entity.view());
    if (!found("LDSDIAGS", structure)) {
        DL_REPNOLINK();
        return;
    }
    ownerFrom("ENTITIES", "LDSDIAGS");
    if (!found("ENTITIES", entity)) {
        DL_REPNOLINK();
        return;
    }
    // 11: the file names the entity twice; it is linked once.
    if (base::DBCHECK(DML_CONNECTCURRENT("DSENXRF"), DB_OKALREADY) == DBS_OK)
        DL_REPSTATUS(OUTCOME_LINKED);
}

// The links of the file replace the data store's old entity links.
void linkEntities(const DataStoreObject& o) {
    ownerFrom("DSENXRF", "DSTORES");
    base::DBCHECK(DML_REMOVEALL("DSENXRF"), DB_OKNOTFOUND);
    for (int i = 0; i < o.entityCount && i < MAX_ENTITY_LINKS; ++i) linkEntity(o.entities[i]);
    if (o.entityCount > MAX_ENTITY_LINKS) DL_REPTOOMANYLINKS("DSENXRF");
}

// "$DATASTOR": a data store, known by its reference, with its entities.
void loadDataStore(const DfdGroup& g) {
    DataStoreObject o;
    DataStoreRecord& r = o.record;
    setInitial(r);
    DL_SKIPLINES("$OWNER");
    readEntityDetails(o);
    while (!DL_ISLINE("$$")) {
        if (DL_TOKEN == "%DATASREF") DL_UNQUOTEDFIELD(r.ref);
        else if (DL_TOKEN == "%DASNAME") DL_UNQUOTEDFIELD(r.name);
        else if (DL_TOKEN == "%DATASTYP") DL_CHARFIELD(r.type);
        else DL_SKIPFIELD();
    }
    DL_REPOBJECT(1, "DATASTOR", r.name.view());
    if (found("DSTORES", r.ref)) {
        replace(r);
        DL_REPSTATUS(OUTCOME_OVERWRITTEN);
    } else if (g.outcome == OUTCOME_CREATED) {
        store("DATASTOR", r);
        DL_REPSTATUS(OUTCOME_CREATED);
    } else {
        DL_REPSTATUS(OUTCOME_NOTINDATABASE);
        return;
    }
    linkEntities(o);
}

// ---- External sources and flows.

// "$EXSOURCE": an external source or sink, known system-wide by its name.
void loadSource(const DfdGroup& g) {
    SourceRecord r;
    setInitial(r);
    skipOwnersAndDetails();
    while (!DL_ISLINE("$$")) {
        if (DL_TOKEN == "%EXNAME") DL_UNQUOTEDFIELD(r.name);
        else if (DL_TOKEN == "%EXDESC") DL_UNQUOTEDFIELD(r.description);
        else DL_SKIPFIELD();
    }
    DL_REPOBJECT(1, "EXSOURCE", r.name.view());
    int outcome = OUTCOME_NOTINDATABASE;
    if (found("SOURCES", r.name)) {
        replace(r);
        outcome = OUTCOME_OVERWRITTEN;
    } else if (g.outcome == OUTCOME_CREATED) {
        store("EXSOURCE", r);
        outcome = OUTCOME_CREATED;
    }
    DL_REPSTATUS(outcome);
}

// "$IOFLOW": a flow, known by its name. A stored flow keeps its reference
// number, a new one takes the next; the file's "%IOREF" is never stored.
void loadFlow(const DfdGroup& g) {
    FlowRecord r;
    setInitial(r);
    skipOwnersAndDetails();
    while (!DL_ISLINE("$$")) {
        if (DL_TOKEN == "%IOREF") DL_UNQUOTEDFIELD(r.ref);
        else if (DL_TOKEN == "%IONAME") DL_UNQUOTEDFIELD(r.name);
        else if (DL_TOKEN == "%IODSREF") DL_UNQUOTEDFIELD(r.storeRef);
        else if (DL_TOKEN == "%IOTYPE") DL_CHARFIELD(r.type);
        else DL_SKIPFIELD();
    }
    DL_REPOBJECT(1, "IOFLOW", r.name.view());
    int outcome = OUTCOME_NOTINDATABASE;
    if (found("FLOWS", r.name)) {
        base::DBCHECK(DML_GETFIELD("IOREF", dmlBuffer(r.ref)), DB_OK);
        replace(r);
        outcome = OUTCOME_OVERWRITTEN;
    } else if (g.outcome == OUTCOME_CREATED) {
        base::CO_NEXTREF("FLOWREFS", "IOREF", r.ref);
        store("IOFLOW", r);
        outcome = OUTCOME_CREATED;
    }
    DL_REPSTATUS(outcome);
}

// ---- Flow instances and the placeholders of their ends.

// What an end of a flow instance is, and the set it is found in.
enum FlowEnd : uint8_t { END_PROCESS, END_FLOW, END_STORE, END_SOURCE };
constexpr std::string_view END_SET[] = {"DFDPROCS", "FLOWS", "DSTORES", "SOURCES"};

// The minimal record of an end that is not in the database, made from the
// name in the path; a later object of the group that describes it replaces it.
void storePlaceholder(FlowEnd end, const PathPart& name) {
    switch (end) {
    case END_PROCESS: {
        ProcessRecord r;
        setInitial(r);
        r.ref.ref().cut(name.view());
        store("DFDPROC", r);
        break;
    }
    case END_FLOW: {
        FlowRecord r;
        setInitial(r);
        base::CO_NEXTREF("FLOWREFS", "IOREF", r.ref);
        r.name.ref().cut(name.view());
        store("IOFLOW", r);
        break;
    }
    case END_STORE: {
        DataStoreRecord r;
        setInitial(r);
        r.ref.ref().cut(name.view());
        store("DATASTOR", r);
        break;
    }
    case END_SOURCE: {
        SourceRecord r;
        setInitial(r);
        r.name.ref().cut(name.view());
        store("EXSOURCE", r);
        break;
    }
    }
}

// The width of the key each end is found by: the name as its record holds it.
constexpr size_t END_KEY_WIDTH[] = {sizeof(ProcessRecord::ref) - 1, sizeof(FlowRecord::name) - 1,
                                    sizeof(DataStoreRecord::ref) - 1, sizeof(SourceRecord::name) - 1};

// Finds the end by name, or makes its placeholder; either way it is then the
// current member of its set. The name is looked up cut to the key, as a
// placeholder made from it holds it: a name longer than the key finds the
// record it made before instead of making another of the same key.
void findOrMake(FlowEnd end, const PathPart& name) {
    PathPart key;
    key.ref().cut(name.view().substr(0, END_KEY_WIDTH[end]));
    if (found(END_SET[end], key)) {
        DL_REPSTATUS(OUTCOME_LINKED);
        return;
    }
    storePlaceholder(end, key);
    DL_REPSTATUS(OUTCOME_CREATED);
}

// The qualifier of an origin or destination says what it is.
struct QualifiedEnd {
    std::string_view qualifier;
    FlowEnd end;
};
constexpr QualifiedEnd QUALIFIED_ENDS[] = {
    {"DDPREF", END_PROCESS}, {"DATASREF", END_STORE}, {"EXNAME", END_SOURCE}};

// The origin (FLOWFROM) or destination (FLOWTO) of a flow instance becomes the
// owner of its set. A qualifier that names no kind of end ends the load.
void flowEnd(std::string_view set, const Path& path) {
    PathPart qualifier, name;
    DL_QUALNAME(path.view(), 2, qualifier, name);
    DL_REPLINK(set, qualifier.view(), name.view());
    for (const QualifiedEnd& q : QUALIFIED_ENDS) {
        if (qualifier.view() != q.qualifier) continue;
        findOrMake(q.end, name);
        ownerFrom(set, END_SET[q.end]);
        return;
    }
    DL_LOADFATAL(3, qualifier.view());
}

// The process at which a flow instance is shown (FLOWON) or the flow it is an
// instance of (DFINSTS), by component 2 of its path, becomes the owner of the set.
void flowOwner(std::string_view set, std::string_view linkSet, FlowEnd end, const Path& path) {
    PathPart qualifier, name;
    DL_QUALNAME(path.view(), 2, qualifier, name);
    DL_REPLINK(linkSet, "", name.view());
    findOrMake(end, name);
    ownerFrom(set, END_SET[end]);
}

// "$FLOWINST": one use of a flow between two ends at a process. Only a new set
// takes flow instances; over a stored set the object is read and nothing more.
void loadFlowInstance(const DfdGroup& g) {
    static constexpr std::string_view words[] = {"FLOWON", "IOFLOW", "FLOWFROM", "FLOWTO"};
    Path paths[4];
    readOwnerPaths(words, paths, 4);
    while (!DL_ISLINE("$$")) DL_SKIPFIELD();
    if (g.outcome != OUTCOME_CREATED) return;
    DL_REPOBJECT(1, "FLOWINST", "");
    DL_REPSTATUS(OUTCOME_CREATED);
    flowOwner("FLOWON", "FLOWON", END_PROCESS, paths[0]);
    flowOwner("DFINSTS", "FLOWS", END_FLOW, paths[1]);
    flowEnd("FLOWFROM", paths[2]);
    flowEnd("FLOWTO", paths[3]);
    FlowInstanceRecord r{0};
    store("FLOWINST", r);
}

// ---- The group.

// The group decision: true when the group is read, as a new set (outcome 3)
// or over the stored one (outcome 4); otherwise the outcome it is passed over with.
bool decideGroup(const CountedString<80>& groupName, DfdGroup& g) {
    int16_t position = 0;
    if (!DL_SELECTED(groupName.view(), DFD_KIND, position)) {
        g.outcome = OUTCOME_NOTINLOAD;
        return false;
    }
    g.name.ref().cut(groupName.view());
    const bool stored = found("DFDSETS", g.name);
    const char* pair = KIND_TABLE[DFD_KIND].pair;
    g.outcome = OUTCOME_MODENOTSUPPORTED;
    if (pair[0] == 'M' && !stored) g.outcome = OUTCOME_CREATED;
    if ((pair[0] == 'D' || pair[0] == 'M') && pair[1] == 'F' && stored) g.outcome = OUTCOME_OVERWRITTEN;
    if (g.outcome == OUTCOME_OVERWRITTEN) {
        // The stored set owns its sets at once, whatever object comes first.
        ownSets();
        g.headInPlace = true;
    }
    return g.outcome == OUTCOME_CREATED || g.outcome == OUTCOME_OVERWRITTEN;
}

// The objects of a group besides its head, by type line.
struct ObjectLoader {
    std::string_view type;
    void (*load)(const DfdGroup&);
};
constexpr ObjectLoader OBJECT_LOADERS[] = {
    {"$DDPRNAME", loadProcessName}, {"$DFDPROC", loadProcess}, {"$DATASTOR", loadDataStore},
    {"$EXSOURCE", loadSource},      {"$IOFLOW", loadFlow},     {"$FLOWINST", loadFlowInstance}};

// An object of a type the loader does not take files nothing, so it needs no
// set: a group of such objects only stores none.
void loadObject(DfdGroup& g) {
    if (DL_ISLINE("$DFDSET")) {
        loadHead(g);
        return;
    }
    for (const ObjectLoader& o : OBJECT_LOADERS) {
        if (!DL_ISLINE(o.type)) continue;
        guardHead(g);
        o.load(g);
        return;
    }
    DL_SKIPOBJECT(OUTCOME_NOTRECOGNISED);
}

}  // namespace

void DL_LOADDFDSET(const CountedString<80>& groupName) {
    DfdGroup g;
    if (!decideGroup(groupName, g)) {
        DL_SKIPGROUP(g.outcome);
        return;
    }
    while (DL_TOKEN != "$GROUPEND") loadObject(g);
}
