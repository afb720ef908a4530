// r83names, the relation name tree and the name stack: while one group of data
// analysis information loads, an unbalanced search tree on the heap holds one
// node per relation the group meets, keyed by type letter and name, with a
// chain through its RAW relations; the derivation walk keeps the synonyms of
// the path it is on in the name stack.
//
// The loader works on the public variables: it puts the key into DL_KEYTYPE
// and DL_KEYNAME, calls DL_TREESEARCH(DL_TREEROOT), reads the node found
// through DL_TREELAST and, when the key is absent, calls
// DL_TREEINSERT(DL_TREELAST) with DL_KEYSTATE, DL_KEYHASNAME2 and DL_KEYNAME2
// set. It may change a node's state, second name, has-second-name flag and
// look-up type; the type letter and the name are the node's key and stay as
// inserted while the node is in the tree.
//
// Every empty link is DL_TREENIL (no sentinel block is allocated). Nodes come
// from the machine's heap budget; when it is used up the program ends with a
// run-time error. Search, insert, free and the stack operations are loops, so a
// tree as deep as the group has relations (names in sorted order) is handled.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/CountedString.h"

using RelationName = base::CountedString<31>;

// A relation the group has met. Its key is the type letter followed by the
// name, compared as unsigned character codes (a prefix sorts first).
struct TREE_NODE {
    TREE_NODE* greater;       // keys greater than this node's
    TREE_NODE* lesser;        // keys less than this node's
    TREE_NODE* rawNext;       // the next (older) RAW relation; DL_TREENIL for other types
    uint8_t state;            // how the relation came into the group (the loader's meaning)
    RelationName name;        // the name the file gives the relation
    RelationName name2;       // the name it is stored under, when another one (empty otherwise)
    char type;                // R, S, C or O
    bool hasName2;
    // The type letter the relation is stored under: the key's letter, until a
    // SUP relation that ends a derivation path becomes CUR.
    char lookupType;
};

// One name of the stack.
struct STACK_NODE {
    STACK_NODE* below;  // DL_TREENIL at the bottom
    RelationName name;
};

// The empty link of the tree, the RAW chain and the stack.
inline constexpr std::nullptr_t DL_TREENIL = nullptr;

extern TREE_NODE* DL_TREEROOT;   // the root, DL_TREENIL when the tree is empty
extern TREE_NODE* DL_TREELAST;   // set by DL_TREESEARCH: the node found, or the one the key belongs under
extern RelationName DL_KEYNAME;  // the name part of the key to search for or insert
extern RelationName DL_KEYNAME2; // the second name a new node takes when DL_KEYHASNAME2
extern uint8_t DL_KEYSTATE;      // the state a new node takes
extern STACK_NODE* DL_STACKTOP;  // the top of the name stack, DL_TREENIL when empty
extern TREE_NODE* DL_RAWCHAIN;   // the newest node of type R, DL_TREENIL when none
extern char DL_KEYTYPE;          // the type letter of the key
extern bool DL_KEYHASNAME2;

// An empty tree, RAW chain and stack. Frees nothing: the caller frees the
// previous tree first.
void DL_TREEINIT();
// True when the subtree under `node` holds the key DL_KEYTYPE + DL_KEYNAME;
// DL_TREELAST is then that node, else the node under which the key belongs
// (DL_TREENIL after a search of an empty tree).
bool DL_TREESEARCH(TREE_NODE* node);
// A new node with the key variables under `parent` (DL_TREELAST straight after
// a search for the same key that returned false); under DL_TREENIL it becomes
// the root. A node of type R joins the front of the RAW chain. DL_TREELAST is
// the new node afterwards.
void DL_TREEINSERT(TREE_NODE* parent);
// Frees the subtree under `node`, the node included. Freeing the root empties
// the tree, the RAW chain and the reference index.
void DL_TREEFREE(TREE_NODE* node);

// The node a relation of the group was stored under, by the relation's
// reference number (1 to 99999), so that a relation can be found by identity
// whatever name or type it has taken since. DL_TREEINDEX records it.
void DL_TREEINDEX(int32_t reference, TREE_NODE* node);
TREE_NODE* DL_TREEINDEXED(int32_t reference);

// The depth of the deepest node inserted since DL_TREEINIT (1 for the root).
int32_t DL_TREEDEPTH();

void DL_NAMEPUSH(const RelationName& name);
// True when a node of the stack holds exactly this name.
bool DL_NAMEONSTACK(const RelationName& name);
// Pops and frees names until DL_STACKTOP is the mark (a value of DL_STACKTOP
// kept before pushing); nothing on an empty stack.
void DL_NAMEPOPTO(STACK_NODE* mark);
