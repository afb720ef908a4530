// The derivation and entity links of the data analysis loader: the relations
// that a relation's "$OWNER RLN" lines name are connected through RLNFROM or
// RLNTO (a placeholder relation is created for a name the group has not
// loaded yet), the entity of its "$DETAIL ENTITY" line through ENTDERIV, and
// its description replaces the one it had.
#pragma once
#include "loader/r83rln.h"

// Connects the relation in the relation save slot to the relations its links
// name, in file order.
void DL_RLNDERIVLINKS(RLN_GROUP& g);
// Links the relation to its entity when the diagram and the entity exist, then
// stores its description.
void DL_RLNENTITYLINK(RLN_GROUP& g);
