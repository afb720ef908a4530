// r83names, the relation name tree and the name stack of the data analysis
// loader: an unbalanced search tree of the group's relations on the heap, the
// chain of its RAW relations, an index of its nodes by reference number and the
// stack of synonyms that the derivation walk keeps.
#include "loader/r83names.h"

#include <new>

#include "base/runtime.h"
#include "pc/mem.h"

TREE_NODE* DL_TREEROOT = DL_TREENIL;
TREE_NODE* DL_TREELAST = DL_TREENIL;
RelationName DL_KEYNAME;
RelationName DL_KEYNAME2;
uint8_t DL_KEYSTATE = 0;
STACK_NODE* DL_STACKTOP = DL_TREENIL;
TREE_NODE* DL_RAWCHAIN = DL_TREENIL;
char DL_KEYTYPE = ' ';
bool DL_KEYHASNAME2 = false;

namespace {

// The reference index: chunks of node links, allocated as references of the
// group come in and released with the tree.
constexpr int32_t INDEX_CHUNK = 1024;
constexpr int32_t LAST_REFERENCE = 99999;
constexpr int INDEX_CHUNKS = LAST_REFERENCE / INDEX_CHUNK + 1;
TREE_NODE** indexChunks[INDEX_CHUNKS] = {};

int32_t deepest = 0;       // depth of the deepest node inserted
int32_t searchDepth = 0;   // nodes on the path of the last search

[[noreturn]] void outOfMemory() {
    base::RT_ERRORSTOP("No memory left for the relation name tree", 5002, 0);
}

void* allocate(uint32_t bytes) {
    void* block = pc::mem::heapAllocate(bytes);
    if (!block) outOfMemory();
    return block;
}

// The node's key against the key variables: below 0 when the node's key is
// less, 0 when equal. The type letter comes first, then the name.
int compareWithKey(const TREE_NODE& node) {
    if (node.type != DL_KEYTYPE) return uint8_t(node.type) < uint8_t(DL_KEYTYPE) ? -1 : 1;
    return RelationName::compareBytes(node.name.view(), DL_KEYNAME.view());
}

void releaseIndex() {
    for (TREE_NODE**& chunk : indexChunks) {
        pc::mem::heapRelease(chunk);
        chunk = nullptr;
    }
}

}  // namespace

void DL_TREEINIT() {
    DL_TREEROOT = DL_TREENIL;
    DL_TREELAST = DL_TREENIL;
    DL_RAWCHAIN = DL_TREENIL;
    DL_STACKTOP = DL_TREENIL;
    deepest = 0;
    searchDepth = 0;
    // An index still held here belongs to a group that did not finish: its
    // program ended there, and the heap the index was in went with it. It is
    // forgotten, not released.
    for (TREE_NODE**& chunk : indexChunks) chunk = nullptr;
}

bool DL_TREESEARCH(TREE_NODE* node) {
    DL_TREELAST = node;
    searchDepth = 0;
    while (node != DL_TREENIL) {
        DL_TREELAST = node;
        ++searchDepth;
        int c = compareWithKey(*node);
        if (c == 0) return true;
        node = c < 0 ? node->greater : node->lesser;
    }
    return false;
}

void DL_TREEINSERT(TREE_NODE* parent) {
    auto* node = new (allocate(sizeof(TREE_NODE))) TREE_NODE{};
    node->greater = DL_TREENIL;
    node->lesser = DL_TREENIL;
    node->state = DL_KEYSTATE;
    node->name = DL_KEYNAME;
    node->type = DL_KEYTYPE;
    node->lookupType = DL_KEYTYPE;
    node->hasName2 = DL_KEYHASNAME2;
    if (DL_KEYHASNAME2) node->name2 = DL_KEYNAME2;
    else node->name2.len = 0;
    int32_t depth = 1;
    if (parent == DL_TREENIL) {
        DL_TREEROOT = node;
    } else {
        if (compareWithKey(*parent) < 0) parent->greater = node;
        else parent->lesser = node;
        depth = searchDepth + 1;
    }
    if (depth > deepest) deepest = depth;
    DL_TREELAST = node;
    if (node->type == 'R') {
        node->rawNext = DL_RAWCHAIN;
        DL_RAWCHAIN = node;
    } else {
        node->rawNext = DL_TREENIL;
    }
}

void DL_TREEFREE(TREE_NODE* node) {
    const bool wholeTree = node == DL_TREEROOT;
    // Rotates every lesser child up until the node in hand has none, then frees
    // it and goes on with its greater subtree: no stack however deep the tree.
    while (node != DL_TREENIL) {
        if (node->lesser == DL_TREENIL) {
            TREE_NODE* next = node->greater;
            pc::mem::heapRelease(node);
            node = next;
        } else {
            TREE_NODE* left = node->lesser;
            node->lesser = left->greater;
            left->greater = node;
            node = left;
        }
    }
    if (!wholeTree) return;
    DL_TREEROOT = DL_TREENIL;
    DL_TREELAST = DL_TREENIL;
    DL_RAWCHAIN = DL_TREENIL;
    releaseIndex();
}

void DL_TREEINDEX(int32_t reference, TREE_NODE* node) {
    if (reference < 1 || reference > LAST_REFERENCE) return;
    TREE_NODE**& chunk = indexChunks[reference / INDEX_CHUNK];
    if (!chunk) chunk = static_cast<TREE_NODE**>(allocate(INDEX_CHUNK * sizeof(TREE_NODE*)));
    chunk[reference % INDEX_CHUNK] = node;
}

TREE_NODE* DL_TREEINDEXED(int32_t reference) {
    if (reference < 1 || reference > LAST_REFERENCE) return DL_TREENIL;
    TREE_NODE** chunk = indexChunks[reference / INDEX_CHUNK];
    return chunk ? chunk[reference % INDEX_CHUNK] : DL_TREENIL;
}

int32_t DL_TREEDEPTH() { return deepest; }

void DL_NAMEPUSH(const RelationName& name) {
    auto* node = new (allocate(sizeof(STACK_NODE))) STACK_NODE{};
    node->name = name;
    node->below = DL_STACKTOP;
    DL_STACKTOP = node;
}

bool DL_NAMEONSTACK(const RelationName& name) {
    for (STACK_NODE* node = DL_STACKTOP; node != DL_TREENIL; node = node->below)
        if (node->name == name) return true;
    return false;
}

void DL_NAMEPOPTO(STACK_NODE* mark) {
    while (DL_STACKTOP != DL_TREENIL && DL_STACKTOP != mark) {
        STACK_NODE* top = DL_STACKTOP;
        DL_STACKTOP = top->below;
        pc::mem::heapRelease(top);
    }
}
