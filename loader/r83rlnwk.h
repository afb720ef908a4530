// The derivation walk and the end-of-group sweep of the data analysis loader.
// The walk starts at every RAW relation of the group and goes down through
// RLNTO, depth first, marking each relation it reaches in RLNBACK, linking the
// synonyms of its fields to it through RAWSYN or RLNSYN (creating a data item
// for a synonym the database lacks) and making a SUP relation that ends a path
// a CUR relation. The sweep then deletes every relation of the group that the
// walk did not reach, with its descriptions, comments and field entries.
#pragma once
#include <cstdint>

#include "loader/r83rln.h"

// The walk from each RAW relation of the group, newest first.
void DL_RLNWALKRAW(RLN_GROUP& g);
// The walk of the relation that is the current owner of RLNTO and of every
// relation derived from it; each level that has derived relations holds its
// relation in a currency save slot of its own, so a cycle of links ends the
// load with "RLN derivation tree is too deep" when the slots run out. A
// relation reached again with the same synonyms on the name stack as a walk of
// it that has finished in this group is marked and not walked again, as that
// walk would change nothing.
void DL_RLNWALK(RLN_GROUP& g);
// For tests: with `on`, every relation is walked again each time a path
// reaches it, whatever walks of it have finished. Off unless a test sets it.
void setWalkEveryPath(bool on);
// An element name split into its synonym (the text before the first "{",
// without the "_" that end it) and its role (the text within the braces
// without the "_" at its ends); a name without "{" is all synonym.
void DL_SPLITROLE(const RelationName& name, RelationName& synonym, RelationName& role);
// The first free currency save slot, claimed; released with DL_SLOTRELEASE.
uint16_t DL_SLOTCLAIM();
void DL_SLOTRELEASE(uint16_t slot);
// Deletes the relations of the subtree under `node` that the walk did not
// reach, visiting the nodes in pre-order without a stack.
void DL_RLNSWEEP(RLN_GROUP& g, TREE_NODE* node);
