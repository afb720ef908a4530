// The derivation walk and the end-of-group sweep of the data analysis loader:
// the walk down RLNTO from the group's RAW relations with its save slots, the
// RAWSYN and RLNSYN links of the fields' synonyms, data items made for unknown
// synonyms, leaf SUP relations becoming CUR, and the deletion of the group's
// relations that the walk did not reach.
#include "loader/r83rlnwk.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "designdb/dml.h"
#include "loader/LOADREP.h"
#include "loader/LineText.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "loader/r83dtinv.h"

using base::CountedString;

namespace {

constexpr uint16_t LAST_SLOT = 255;
const base::StatusSet SLOT_TESTED{0, 25};

// A set of synonyms, looked up by the text of a counted string.
using Synonyms = std::set<std::string, std::less<>>;

// What the finished walks of one relation of this group have left. A walk of
// a relation reads the name stack only where a SUP or CUR relation of at most
// one source, the relation or one below it, tests whether a field's synonym is
// on it (a RAW relation pushes a synonym only when it is not there, which
// leaves the same synonyms on the stack either way). The walk therefore
// depends on the database and on which of those tested synonyms are on the
// stack, and nothing else; and a finished walk leaves every link, data item and
// new type and name it makes in the database, so that a second walk with the
// same tested synonyms on the stack finds all of them there and changes
// nothing. It is passed over: relations that share derivations are walked
// once for each such set of synonyms rather than once for each path.
//
// A second walk would claim save slots too, as many levels deep as the first
// one (or fewer, as the OPT relations that the first linked are not walked
// again), and end the load when they run out. It is passed over only when the
// slots that the first walk went down to are free from the level it would
// begin at.
struct WalkedRelation {
    Synonyms tested;                         // the synonyms its walks and those below test
    std::unordered_set<std::string> stacks;  // the tested synonyms on the stack, one per finished walk
    int32_t height = 0;                      // the save slots that a walk of it claims, at most
};
// By relation: its type letter and stored name (the RLNTYPE key, unique).
std::unordered_map<std::string, WalkedRelation> walkedRelations;
bool walkEveryPath = false;
// The save slots of the walk: the number of levels holding one, and the slot
// that the first of them holds (0 before any is claimed); the levels claim
// the slots above it in turn.
int32_t slotLevels = 0;
int32_t firstSlot = 0;

DBMS_STATUS check(DBMS_STATUS status, const base::StatusSet& accepted, int16_t code) {
    return base::DBCHECKX(status, accepted, code);
}

// Creates the data item and the synonym for a synonym that the database lacks;
// the synonym is the current record afterwards.
void DL_RLNNEWITEM(RelationName& synonym) {
    DITEM_RECORD item;
    DL_DITEMINIT(item);
    base::CO_NEXTREF(DIREFS.view(), DIREF.view(), item.diref);
    check(DML_STORERECORD("DITEM", dmlBuffer(item)), DB_OK, 300);
    check(DML_SETOWNER(DSLINKS.view()), DB_OKNOTFOUND, 310);
    check(DML_STORERECORD("DSYNONYM", dmlBuffer(synonym)), DB_OK, 320);
    check(DML_CONNECTCURRENT(DSLINKS.view()), DB_OK, 330);
    DL_REPOBJECT(2, "DITEM", item.diref.view());
    DL_REPSTATUS(OUTCOME_CREATED);
}

// What one walk level knows of its relation.
struct Level {
    char type;              // its type letter (C once it has ended a path as SUP)
    RelationName name;      // its stored name (the new one when it was renamed)
    int32_t sources = 0;    // members of its RLNFROM occurrence
    Synonyms tested;        // the synonyms this level and those below test
    int32_t height = 0;     // the save slots this level and those below claim, at most
};
// The level that called the current walk (none for a RAW relation's walk).
Level* levelAbove = nullptr;

std::string relationKey(const Level& level) {
    std::string key(1, level.type);
    key += level.name.view();
    return key;
}

// The synonyms of `tested` that are on the name stack, in byte order, each
// with its length in front.
std::string stackPart(const Synonyms& tested) {
    std::vector<std::string_view> names;
    for (const STACK_NODE* n = DL_STACKTOP; n != DL_TREENIL; n = n->below)
        if (tested.count(n->name.view())) names.push_back(n->name.view());
    std::sort(names.begin(), names.end());
    std::string text;
    for (std::string_view name : names) {
        text += char(name.size());
        text += name;
    }
    return text;
}

// What a walk hands to the level that called it: the synonyms it tests and
// the save slots it claims.
void tellAbove(const Synonyms& tested, int32_t height) {
    if (!levelAbove) return;
    levelAbove->tested.insert(tested.begin(), tested.end());
    if (height > levelAbove->height - 1) levelAbove->height = height + 1;
}

// True when a finished walk of the relation had the same tested synonyms on
// the stack and the slots it claimed are free from this level on.
bool walkedBefore(const Level& level) {
    if (walkEveryPath) return false;
    auto it = walkedRelations.find(relationKey(level));
    if (it == walkedRelations.end()) return false;
    const WalkedRelation& walked = it->second;
    if (walked.height > 0 && (firstSlot == 0 || firstSlot + slotLevels + walked.height - 1 > LAST_SLOT))
        return false;
    if (!walked.stacks.count(stackPart(walked.tested))) return false;
    tellAbove(walked.tested, walked.height);
    return true;
}

// Keeps the finished walk of the level's relation (under its type and name as
// they are now) and tells the level above.
void walkFinished(const Level& level) {
    auto [it, first] = walkedRelations.try_emplace(relationKey(level));
    WalkedRelation& walked = it->second;
    walked.tested.insert(level.tested.begin(), level.tested.end());
    walked.stacks.insert(stackPart(walked.tested));
    if (first || level.height < walked.height) walked.height = level.height;
    tellAbove(walked.tested, walked.height);
}

// Links the synonym of one field entry to the relation R (the current owner of
// RLNTO, the current member of RLNREFS).
void linkField(RLN_GROUP& g, Level& level) {
    RelationName synonym, role;
    DL_SPLITROLE(g.entry.name, synonym, role);
    if (synonym.empty()) return;  // "{..." names no synonym
    const bool several = level.type == 'O' || level.sources >= 2;
    if (!several && level.type != 'R') level.tested.emplace(synonym.view());
    const bool onStack = DL_NAMEONSTACK(synonym);
    const bool linked = level.type == 'R' || several || !onStack;
    if (linked) {
        if (check(FMSK(DSNAMES.view(), dmlBuffer(synonym)), DB_OKNOTFOUND, 5035) == DBS_NOTFOUND) {
            DL_RLNNEWITEM(synonym);
            DL_REPOBJECT(2, "DSYNONYM", synonym.view());
            DL_REPSTATUS(OUTCOME_CREATED);
        } else {
            DL_REPOBJECT(2, "DSYNONYM", synonym.view());
        }
        const DML_NAME set = several ? DML_NAME(RLNSYN.view()) : DML_NAME(RAWSYN.view());
        check(DML_SETOWNER(set), DB_OKNOTFOUND, several ? 5036 : 5037);
        DL_REPLINK(several ? "RLNSYN" : "RAWSYN", synonym.view(), level.name.view());
    }
    check(DML_SELECTMEMBER(RLNREFS.view()), DB_OK, 5038);
    if (several) {
        check(DML_CONNECTCURRENT(RLNSYN.view()), DB_OKLINKED, 5039);
    } else if (level.type == 'R') {
        check(DML_CONNECTCURRENT(RAWSYN.view()), DB_OKLINKED, 5040);
        if (!onStack) DL_NAMEPUSH(synonym);
    } else if (!onStack) {
        check(DML_CONNECTCURRENT(RAWSYN.view()), DB_OKLINKED, 5041);
        DL_NAMEPUSH(synonym);
    }
}

// The fields of R, when its entry list holds entries.
void linkFields(RLN_GROUP& g, Level& level) {
    check(DBMS_STATUS(DL_RFEMOVE(RFE_FIRST, g.entry)), DB_OK, 5034);
    NamePair sets(RLNFROM.view(), RLNTO.view());
    check(DML_OWNERFROMOWNER(sets.view()), DB_OKNOTFOUND, 5044);
    check(DML_COUNTMEMBERS(RLNFROM.view(), &level.sources), DB_OK, 5043);
    do {
        linkField(g, level);
    } while (check(DBMS_STATUS(DL_RFEMOVE(RFE_NEXT, g.entry)), DB_OKNOTFOUND, 5042) == DBS_OK);
}

// Walks each of the `derived` relations of R in turn, R being kept in a save
// slot of this level meanwhile. After each walk the derived relation, the
// owner of RLNTO again, is held as the owner of RLNFROM while R is restored,
// and made R's current member of RLNTO from there: the next one is then one
// step away, however many came before it.
void walkDerived(RLN_GROUP& g, int32_t derived) {
    check(FFM(RLNTO.view()), DB_OK, 5070);
    uint16_t slot = DL_SLOTCLAIM();
    if (firstSlot == 0) firstSlot = slot;
    ++slotLevels;
    check(DML_SAVEOWNER(RLNTO.view(), &slot), DB_OK, 5200);
    NamePair down(RLNTO.view(), RLNTO.view());
    NamePair hold(RLNFROM.view(), RLNTO.view());
    NamePair back(RLNTO.view(), RLNFROM.view());
    for (int32_t i = 1; i <= derived; ++i) {
        check(SOM(down.view()), DB_OKNOTFOUND, 5080);
        DL_RLNWALK(g);
        check(DML_OWNERFROMOWNER(hold.view()), DB_OKNOTFOUND, 5210);
        check(DML_RESTOREOWNER(RLNTO.view(), &slot), DB_OK, 5220);
        check(SMO(back.view()), DB_OK, 5230);
        check(FNM(RLNTO.view()), DB_OKNOTFOUND, 5100);
    }
    DL_SLOTRELEASE(slot);
    --slotLevels;
}

// R ends a derivation path: a SUP relation becomes CUR, under a new name when
// a CUR relation of its name exists. Its node is the one it was stored under,
// found by its reference number, whatever name it was stored under. The level
// takes R's new type and name.
void endOfPath(RLN_GROUP& g, Level& level) {
    NamePair typeOfOwner(RLNSET.view(), RLNTO.view());
    check(GFO(typeOfOwner.view(), dmlBuffer(DL_KEYTYPE)), DB_OK, 5250);
    if (DL_KEYTYPE != 'S') return;
    RLN_RECORD& r = g.record;
    check(DML_GETOWNER(RLNTO.view(), dmlBuffer(r)), DB_OK, 5270);
    DL_RLNCHECKRECORD(r, 5270);
    DL_KEYNAME = r.name;
    int32_t reference = 0;
    TREE_NODE* node = DL_RLNREFVALUE(r.reference, reference) ? DL_TREEINDEXED(reference) : DL_TREENIL;
    if (node != DL_TREENIL) node->lookupType = 'C';
    DL_KEYTYPE = 'C';
    level.type = 'C';
    if (check(DML_PUTOWNERFIELD(typeOfOwner.view(), dmlBuffer(DL_KEYTYPE)), DB_OKDUPLICATE, 5260) !=
        DBS_DUPLICATE)
        return;
    g.key.type = 'C';
    g.key.filler = ' ';
    g.key.name = r.name;
    DL_RLNNEWNAME(g);
    r.type = 'C';
    check(DML_PUTOWNER(RLNTO.view(), dmlBuffer(r)), DB_OK, 5280);
    level.name = r.name;
    if (node == DL_TREENIL) return;
    node->name2 = r.name;
    node->hasName2 = true;
    if (DL_RLNREFVALUE(r.reference, reference)) DL_TREEINDEX(reference, node);
}

// Deletes the relation that is the current member of RLNTYPE with its
// description lines, element comments and field entries.
void deleteRelation(RLN_GROUP& g) {
    NamePair descriptions(DESCRIPS.view(), RLNTYPE.view());
    DBMS_STATUS st = check(SOM(descriptions.view()), DB_OKNOTFOUND, 520);
    while (st == DBS_OK) st = check(DML_ERASEMEMBER(DESCRIPS.view()), DB_OKNOTFOUND, 530);
    NamePair comments(RFCOMS.view(), RLNTYPE.view());
    st = check(SOM(comments.view()), DB_OKNOTFOUND, 540);
    while (st == DBS_OK) st = check(DML_ERASEMEMBER(RFCOMS.view()), DB_OKNOTFOUND, 550);
    NamePair refs(RLNREFS.view(), RLNTYPE.view());
    check(SMM(refs.view()), DB_OK, 560);
    check(DBMS_STATUS(DL_RFEOPEN()), DB_OKNOTFOUND, 570);
    st = check(DBMS_STATUS(DL_RFEMOVE(RFE_FIRST, g.entry)), DB_OKNOTFOUND, 580);
    while (st == DBS_OK) {
        check(DBMS_STATUS(DL_RFEDELETE()), DB_OK, 590);
        st = check(DBMS_STATUS(DL_RFEMOVE(RFE_FIRST, g.entry)), DB_OKNOTFOUND, 600);
    }
    check(DML_ERASEMEMBER(RLNREFS.view()), DB_OKNOTFOUND, 610);
    DL_REPOBJECT(1, "RLN", g.key.name.view());
    DL_REPSTATUS(OUTCOME_DELETED);
}

// One node of the sweep: its relation is deleted when the walk did not reach it.
void sweepNode(RLN_GROUP& g, const TREE_NODE& node) {
    DL_RLNNODEKEY(node, g.key);
    check(FMSK(RLNTYPE.view(), dmlBuffer(g.key)), DB_OK, 500);
    NamePair back(RLNBACK.view(), RLNTYPE.view());
    if (check(SMM(back.view()), DB_OKNOTFOUND, 510) == DBS_NOTFOUND) deleteRelation(g);
}

}  // namespace

void setWalkEveryPath(bool on) { walkEveryPath = on; }

void DL_RLNWALKRAW(RLN_GROUP& g) {
    walkedRelations.clear();
    levelAbove = nullptr;
    slotLevels = 0;
    firstSlot = 0;
    DBMS_STATUS st = check(FFM(RLNBACK.view()), DB_OKNOTFOUND, 400);
    while (st == DBS_OK) st = check(DML_REMOVEMEMBER(RLNBACK.view()), DB_OKNOTFOUND, 410);
    for (TREE_NODE* node = DL_RAWCHAIN; node != DL_TREENIL; node = node->rawNext) {
        DL_RLNNODEKEY(*node, g.key);
        check(FMSK(RLNTYPE.view(), dmlBuffer(g.key)), DB_OK, 420);
        check(DML_SETOWNER(RLNTO.view()), DB_OKNOTFOUND, 430);
        DL_RLNWALK(g);
    }
    std::unordered_map<std::string, WalkedRelation>().swap(walkedRelations);
}

void DL_RLNWALK(RLN_GROUP& g) {
    NamePair mark(RLNREFS.view(), RLNTO.view());
    check(SMO(mark.view()), DB_OK, 5000);
    check(DML_SELECTMEMBER(RLNREFS.view()), DB_OK, 5010);
    check(DML_CONNECTCURRENT(RLNBACK.view()), DB_OKLINKED, 5020);
    NamePair typeOfOwner(RLNSET.view(), RLNTO.view());
    NamePair nameOfOwner(RLNAME.view(), RLNTO.view());
    check(GFO(typeOfOwner.view(), dmlBuffer(DL_KEYTYPE)), DB_OK, 5030);
    check(GFO(nameOfOwner.view(), dmlBuffer(DL_KEYNAME)), DB_OK, 5030);
    Level level;
    level.type = DL_KEYTYPE;
    level.name = DL_KEYNAME;
    if (walkedBefore(level)) return;
    if (level.type == 'O') {
        NamePair synonymOwner(RLNSYN.view(), RLNTO.view());
        if (check(SMO(synonymOwner.view()), DB_OKNOTFOUND, 5031) == DBS_OK) return;
    }
    const bool hasEntries = check(DBMS_STATUS(DL_RFEOPEN()), DB_OKNOTFOUND, 5033) == DBS_OK;
    STACK_NODE* const stackMark = DL_STACKTOP;
    if (hasEntries) linkFields(g, level);
    int32_t derived = 0;
    check(DML_COUNTMEMBERS(RLNTO.view(), &derived), DB_OK, 5050);
    if (derived > 0) {
        Level* const above = levelAbove;
        levelAbove = &level;
        level.height = 1;
        walkDerived(g, derived);
        levelAbove = above;
    } else {
        endOfPath(g, level);
    }
    if (DL_STACKTOP != stackMark) DL_NAMEPOPTO(stackMark);
    walkFinished(level);
}

void DL_SPLITROLE(const RelationName& name, RelationName& synonym, RelationName& role) {
    std::string_view text = name.view();
    const size_t p = text.find('{');
    role.len = 0;
    if (p == std::string_view::npos) {
        synonym = name;
        return;
    }
    std::string_view before = text.substr(0, p);
    while (!before.empty() && before.back() == '_') before.remove_suffix(1);
    synonym = before;
    std::string_view inside = text.substr(p + 1);
    if (!inside.empty()) inside.remove_suffix(1);
    while (!inside.empty() && inside.front() == '_') inside.remove_prefix(1);
    while (!inside.empty() && inside.back() == '_') inside.remove_suffix(1);
    role = inside;
}

uint16_t DL_SLOTCLAIM() {
    for (uint16_t n = 1; n <= LAST_SLOT; ++n) {
        if (base::DBCHECK(DML_TESTSLOT(&n), SLOT_TESTED) != DBS_SLOTFREE) continue;
        base::DBCHECK(DML_SETSLOTLEVEL(&n), DB_OK);
        return n;
    }
    DL_LOADFATAL(5, "");
}

void DL_SLOTRELEASE(uint16_t slot) {
    uint16_t level = uint16_t(slot - 1);
    base::DBCHECK(DML_SETSLOTLEVEL(&level), DB_OK);
}

void DL_RLNSWEEP(RLN_GROUP& g, TREE_NODE* node) {
    // Pre-order without a stack: before going down a node's lesser subtree,
    // the last node of that subtree is threaded back to the node (through its
    // empty greater link), and the thread is taken away when it is met again.
    while (node != DL_TREENIL) {
        if (node->lesser == DL_TREENIL) {
            sweepNode(g, *node);
            node = node->greater;
            continue;
        }
        TREE_NODE* last = node->lesser;
        while (last->greater != DL_TREENIL && last->greater != node) last = last->greater;
        if (last->greater == DL_TREENIL) {
            sweepNode(g, *node);
            last->greater = node;
            node = node->lesser;
        } else {
            last->greater = DL_TREENIL;
            node = node->greater;
        }
    }
}
