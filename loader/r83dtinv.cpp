// The data item loader: reads each "$DITEM" object of a "DTINV" group, finds the
// data item of the design database that the object's synonyms name, and by the
// load mode of data items creates it, overwrites it, adds the synonyms it lacks,
// leaves it or skips it as ambiguous, telling each item and synonym to the load
// report. A synonym that already belongs to another item is moved over to the
// item being created, with every link that uses it.
#include "loader/r83dtinv.h"

#include <cstdint>
#include <cstddef>
#include <cstring>

#include "base/cox000.h"
#include "designdb/dml.h"
#include "loader/R83GLOBL.h"
#include "loader/LOADREP.h"
#include "loader/LOADSCAN.h"

using base::CountedString;

namespace {

constexpr int MAX_SYNONYMS = 20;
constexpr int DTINV_KIND = KIND_DTINV;

// How an object's synonyms match the data items of the database.
enum DI_CORRESPONDENCE : uint8_t {
    DI_EXACT = 0,        // they name one item, which has no other synonyms
    DI_FILEHASMORE = 1,  // they name one item; the file names further new ones
    DI_ITEMHASMORE = 3,  // they name one item that has synonyms the file lacks
    DI_SEVERAL = 4,      // they name more than one item
    DI_NONE = 5,         // none of them is in the database
};

using DitemRecord = DITEM_RECORD;
static_assert(offsetof(DitemRecord, length) == 16 && offsetof(DitemRecord, format) == 18 &&
                  offsetof(DitemRecord, picture) == 52 && offsetof(DitemRecord, minValue) == 70 &&
                  offsetof(DitemRecord, maxValue) == 88 && offsetof(DitemRecord, justification) == 106 &&
                  offsetof(DitemRecord, sign) == 112,
              "DITEM field offsets");

// One synonym (record type DSYNONYM): its name.
using SynonymName = CountedString<31>;
static_assert(sizeof(SynonymName) == 32, "DSYNONYM record layout");

// The object in hand: rebuilt for every "$DITEM" object.
struct DataItemObject {
    SynonymName synonyms[MAX_SYNONYMS];
    int16_t synonymCount = 0;
    DitemRecord record;
    TEXT_LINES description;
};

uint16_t slotOne = 1;

void setDefaults(DataItemObject& obj) {
    DL_DITEMINIT(obj.record);
    obj.description.count = 0;
}

// The "$DETAIL DSYNONYM" lines. False when the object has too many synonyms and
// has been passed over.
bool readSynonyms(DataItemObject& obj) {
    obj.synonymCount = 0;
    while (DL_ISWORD("$DETAIL")) {
        if (!(DL_TOKEN == "DSYNONYM")) {
            DL_NEXTTOKEN();
            continue;
        }
        if (obj.synonymCount == MAX_SYNONYMS) {
            DL_REPOBJECT(1, "DITEM", obj.synonyms[0].view());
            DL_REPTOOMANYSYN();
            DL_SKIPOBJECT(OUTCOME_NOTINLOAD);
            return false;
        }
        DL_RESTOFLINE(obj.synonyms[obj.synonymCount].ref());
        ++obj.synonymCount;
    }
    return true;
}

// One field line, by its keyword.
void readField(DataItemObject& obj) {
    DitemRecord& r = obj.record;
    if (DL_TOKEN == "%DIAMEND") DL_DATEFIELD(r.amendDate);
    else if (DL_TOKEN == "%DIREF") DL_REFFIELD(r.diref);
    else if (DL_TOKEN == "%DILENGTH") DL_INTFIELD(r.length);
    else if (DL_TOKEN == "%DIFORMAT") DL_UNQUOTEDFIELD(r.format.ref());
    else if (DL_TOKEN == "%DIPIC") DL_UNQUOTEDFIELD(r.picture.ref());
    else if (DL_TOKEN == "%DIMINVAL") DL_UNQUOTEDFIELD(r.minValue.ref());
    else if (DL_TOKEN == "%DIMAXVAL") DL_UNQUOTEDFIELD(r.maxValue.ref());
    else if (DL_TOKEN == "%DIJUST") DL_CHARFIELD(r.justification);
    else if (DL_TOKEN == "%DIROUND") DL_CHARFIELD(r.rounding);
    else if (DL_TOKEN == "%DIPACK") DL_CHARFIELD(r.packing);
    else if (DL_TOKEN == "%DISIGN") DL_CHARFIELD(r.sign);
    else if (DL_TOKEN == "%DESC") DL_TEXTFIELD(obj.description);
    else DL_SKIPFIELD();
}

// Reads the object after its "$DITEM" line up to and including its "$$" line.
bool DL_DIPARSE(DataItemObject& obj) {
    DL_SKIPLINES("$OWNER");
    if (!readSynonyms(obj)) return false;
    setDefaults(obj);
    while (!DL_ISLINE("$$")) readField(obj);
    DL_REPOBJECT(1, "DITEM", obj.record.diref.view());
    return true;
}

bool DL_DISELECTED(DataItemObject& obj) {
    for (int i = 0; i < obj.synonymCount; ++i) {
        int16_t position = 0;
        if (DL_SELECTED(obj.synonyms[i].view(), DTINV_KIND, position)) return true;
    }
    return false;
}

// Finds a synonym by name in DSNAMES; true when it is there.
bool findSynonym(SynonymName& name) {
    return base::DBCHECK(FMSK("DSNAMES", dmlBuffer(name)), DB_OKNOTFOUND) == DBS_OK;
}

// Compares the object's synonyms with the database. Leaves the first data item
// found as the current member of DIREFS and in save slot 1.
DI_CORRESPONDENCE DL_DICLASSIFY(DataItemObject& obj) {
    int found = 0, foreign = 0;
    int32_t itemSynonyms = 0;
    for (int i = 0; i < obj.synonymCount; ++i) {
        if (!findSynonym(obj.synonyms[i])) continue;
        ++found;
        base::DBCHECK(SMM("DSLINKS,DSNAMES"), DB_OK);
        if (found == 1) {
            base::DBCHECK(DML_SAVEOWNER("DSLINKS", &slotOne), DB_OK);
            base::DBCHECK(DML_COUNTMEMBERS("DSLINKS", &itemSynonyms), DB_OK);
            base::DBCHECK(SMO("DIREFS,DSLINKS"), DB_OK);
        } else if (base::DBCHECK(DML_SAMEASSLOT(&slotOne), DB_OKNOTFOUND) == DBS_NOTFOUND) {
            ++foreign;
        }
    }
    if (found == 0) return DI_NONE;
    if (foreign > 0) return DI_SEVERAL;
    if (found == itemSynonyms) return found == obj.synonymCount ? DI_EXACT : DI_FILEHASMORE;
    return DI_ITEMHASMORE;
}

// Moves every member of the synonym S's occurrence of `set` (S is in save slot 1)
// under the synonym S', the current member of DSLINKS. `code` is the error code
// of the first of the four steps.
void moveLinks(const char* set, uint16_t code) {
    for (;;) {
        if (base::DBCHECKX(DML_RESTOREOWNER(set, &slotOne), DB_OKNOTFOUND, code) == DBS_NOTFOUND) return;
        if (base::DBCHECKX(DML_DETACHMEMBER(set), DB_OKNOTFOUND, code + 1) == DBS_NOTFOUND) return;
        base::DBCHECKX(DML_SELECTMEMBER("DSLINKS"), DB_OK, code + 2);
        base::DBCHECKX(DML_CONNECTMEMBER(set), DB_OK, code + 3);
    }
}

// Moves the synonym S that FMSK has just found in DSNAMES, with every link that
// uses it, from its data item O to the current member N of DIREFS. O is erased,
// with its description, when it has no synonym left.
void DL_DITRANSFER() {
    SynonymName name;
    SynonymName freed("$$");
    base::DBCHECKX(DML_SAVEMEMBER("DSNAMES", &slotOne), DB_OK, 1001);
    base::DBCHECKX(GETM("DSNAMES", dmlBuffer(name)), DB_OK, 1002);
    base::DBCHECKX(DML_PUTMEMBER("DSNAMES", dmlBuffer(freed)), DB_OK, 1003);
    base::DBCHECKX(SOM("DSLINKS,DIREFS"), DB_OKNOTFOUND, 1004);
    base::DBCHECKX(DML_STORERECORD("DSYNONYM", dmlBuffer(name)), DB_OK, 1005);
    base::DBCHECKX(DML_CONNECTCURRENT("DSLINKS"), DB_OKNOTFOUND, 1006);
    moveLinks("EDISYN", 1007);
    moveLinks("RAWSYN", 1011);
    moveLinks("RLNSYN", 1015);
    base::DBCHECKX(DML_RESTOREMEMBER("DSLINKS", &slotOne), DB_OK, 1019);
    base::DBCHECKX(DML_ERASEMEMBER("DSLINKS"), DB_OKNOTFOUND, 1020);
    int32_t left = 0;
    base::DBCHECKX(DML_COUNTMEMBERS("DSLINKS", &left), DB_OK, 1021);
    if (left == 0) {
        base::DBCHECKX(DML_OWNERFROMOWNER("DESCRIPS,DSLINKS"), DB_OKNOTFOUND, 1022);
        DL_DESCERASE();
        base::DBCHECKX(DML_SELECTOWNER("DSLINKS"), DB_OK, 1024);
        base::DBCHECKX(DML_ERASECURRENT(), DB_OK, 1025);
    }
    DL_REPOBJECT(2, "DSYNONYM", name.view());
    DL_REPSTATUS(OUTCOME_TRANSFERED);
}

// Stores the object as a new data item with the next reference number, its
// description and its synonyms.
void DL_DICREATE(DataItemObject& obj) {
    base::CO_NEXTREF("DIREFS", "DIREF", obj.record.diref);
    base::DBCHECK(DML_STORERECORD("DITEM", dmlBuffer(obj.record)), DB_OK);
    base::DBCHECK(SOM("DESCRIPS,DIREFS"), DB_OKNOTFOUND);
    DL_DESCSTORE(obj.description);
    DL_REPSTATUS(OUTCOME_CREATED);
    for (int i = 0; i < obj.synonymCount; ++i) {
        if (findSynonym(obj.synonyms[i])) DL_DITRANSFER();
        else DL_DIADDSYN(obj.synonyms[i]);
    }
}

// Replaces the current member of DIREFS with the object; it keeps its own
// reference number.
void DL_DIOVERWRITE(DataItemObject& obj) {
    base::DBCHECK(GFM("DIREF,DIREFS", dmlBuffer(obj.record.diref)), DB_OK);
    base::DBCHECK(DML_PUTMEMBER("DIREFS", dmlBuffer(obj.record)), DB_OK);
    base::DBCHECK(SOM("DESCRIPS,DIREFS"), DB_OKNOTFOUND);
    DL_DESCSTORE(obj.description);
    DL_REPSTATUS(OUTCOME_OVERWRITTEN);
}

void DL_DIADDMISSING(DataItemObject& obj) {
    for (int i = 0; i < obj.synonymCount; ++i)
        if (!findSynonym(obj.synonyms[i])) DL_DIADDSYN(obj.synonyms[i]);
}

// The decision table: by the correspondence and the mode pair of data items.
void DL_DIDECIDE(DataItemObject& obj) {
    const bool make = KIND_TABLE[DTINV_KIND].pair[0] == 'M';
    const bool overwrite = KIND_TABLE[DTINV_KIND].pair[1] == 'F';
    switch (DL_DICLASSIFY(obj)) {
    case DI_EXACT:
        if (overwrite) DL_DIOVERWRITE(obj);
        else DL_REPSTATUS(OUTCOME_LEFTUNCHANGED);
        break;
    case DI_FILEHASMORE:
        if (overwrite) DL_DIOVERWRITE(obj);
        if (make) DL_DIADDMISSING(obj);
        break;
    case DI_NONE:
        if (make) DL_DICREATE(obj);
        else DL_REPSTATUS(OUTCOME_NOTINDATABASE);
        break;
    default:
        DL_REPAMBIGUOUS();
        break;
    }
}

}  // namespace

void DL_DIADDSYN(SynonymName& name) {
    base::DBCHECK(SOM("DSLINKS,DIREFS"), DB_OKNOTFOUND);
    base::DBCHECK(DML_STORERECORD("DSYNONYM", dmlBuffer(name)), DB_OK);
    base::DBCHECK(DML_CONNECTCURRENT("DSLINKS"), DB_OK);
    DL_REPOBJECT(2, "DSYNONYM", name.view());
    DL_REPSTATUS(OUTCOME_CREATED);
}

void DL_DITEMINIT(DITEM_RECORD& r) {
    std::memcpy(r.amendDate, "01/01/1980", 10);
    r.diref = "";
    r.length = 0;
    r.format = "";
    r.picture = "";
    r.minValue = "";
    r.maxValue = "";
    r.justification = ' ';
    r.rounding = ' ';
    r.packing = ' ';
    r.sign = ' ';
    r.fill1 = r.fill2 = r.fill3 = r.fill4 = 0;
}

void DL_LOADDTINV(const CountedString<80>& /*groupName*/) {
    DataItemObject obj;
    while (!(DL_TOKEN == "$GROUPEND")) {
        if (DL_ISLINE("$DITEM")) {
            if (DL_DIPARSE(obj) && DL_DISELECTED(obj)) DL_DIDECIDE(obj);
        } else {
            DL_SKIPOBJECT(OUTCOME_NOTRECOGNISED);
        }
    }
}
