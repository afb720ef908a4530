// The derivation and entity links of the data analysis loader: RLNFROM and
// RLNTO links with placeholder relations, the ENTDERIV link to an entity of a
// logical data structure diagram, and the relation's description.
#include "loader/r83rlnlk.h"

#include <cstring>

#include "designdb/dml.h"
#include "loader/LOADREP.h"
#include "loader/LineText.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"

namespace {

// A relation for a link name the group has not loaded: the link's type and
// name, the next reference number, nothing else; its own object, when it comes
// later in the group, overwrites it.
void startPlaceholder(RLN_GROUP& g, const RLN_LINK& link) {
    RLN_RECORD& r = g.record;
    r = RLN_RECORD{};
    r.name = link.name;
    r.normalLevel = 0;
    r.type = link.type;
    r.filler = ' ';
    std::memcpy(r.amendDate, "01/01/1980", 10);
}

// Makes the relation a link names the current record: found through its node,
// or created as a placeholder (under a new name when the database holds one of
// that type and name from before the group).
void reachLinked(RLN_GROUP& g, const RLN_LINK& link) {
    DL_KEYTYPE = link.type;
    DL_KEYNAME = link.name;
    if (DL_TREESEARCH(DL_TREEROOT)) {
        const TREE_NODE& node = *DL_TREELAST;
        DL_RLNNODEKEY(node, g.key);
        base::DBCHECKX(FMSK(RLNTYPE.view(), dmlBuffer(g.key)), DB_OK, node.hasName2 ? 17 : 18);
        return;
    }
    TREE_NODE* parent = DL_TREELAST;
    startPlaceholder(g, link);
    DL_RLNCREATE(g, parent, NODE_PLACEHOLDER, RLN_CREATECODES{19, 20, 22, 0, 0});
}

}  // namespace

void DL_RLNDERIVLINKS(RLN_GROUP& g) {
    base::DBCHECKX(DML_RESTOREOWNER(RLNFROM.view(), &g.relationSlot), DB_OKNOTFOUND, 24);
    base::DBCHECKX(DML_RESTOREOWNER(RLNTO.view(), &g.relationSlot), DB_OKNOTFOUND, 27);
    for (int i = 0; i < g.linkCount; ++i) {
        const RLN_LINK link = g.links[i];
        const bool from = link.set == LINK_RLNFROM;
        DL_REPLINK(from ? "RLNFROM" : "RLNTO", DL_RLNTYPEWORD(link.type), link.name.view());
        reachLinked(g, link);
        const DML_NAME set = from ? DML_NAME(RLNFROM.view()) : DML_NAME(RLNTO.view());
        base::DBCHECKX(DML_CONNECTCURRENT(set), DB_OKLINKED, from ? 26 : 29);
        DL_REPSTATUS(OUTCOME_LINKED);
    }
}

void DL_RLNENTITYLINK(RLN_GROUP& g) {
    if (g.hasEntity) {
        DL_REPOBJECT(2, "ENTITY", g.entityName.view());
        NamePair sets(ENTITIES, LDSDIAGS);
        if (base::DBCHECKX(FMSK(LDSDIAGS.view(), dmlBuffer(g.ldsName)), DB_OKNOTFOUND, 30) == DBS_OK &&
            base::DBCHECKX(SOM(DML_NAME(sets.view())), DB_OKNOTFOUND, 31) == DBS_OK &&
            base::DBCHECKX(FMSK(ENTITIES.view(), dmlBuffer(g.entityName)), DB_OKNOTFOUND, 32) == DBS_OK) {
            base::DBCHECKX(DML_SETMEMBER(ENTDERIV.view()), DB_OKNOTFOUND, 34);
            base::DBCHECKX(DML_RESTORECURRENT(&g.relationSlot), DB_OK, 35);
            base::DBCHECKX(DML_CONNECTMEMBER(ENTDERIV.view()), DB_OKLINKED, 36);
            DL_REPSTATUS(OUTCOME_LINKED);
        }
    }
    base::DBCHECKX(DML_RESTOREOWNER(DESCRIPS.view(), &g.relationSlot), DB_OKNOTFOUND, 38);
    DL_DESCSTORE(g.description);
}
