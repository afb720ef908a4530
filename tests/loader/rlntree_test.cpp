// The relation name tree and the name stack: keys of type letter and name, the
// RAW chain, second names, the reference index, a tree as deep as its nodes
// (names in sorted order) on a small stack, and every block given back to the
// heap after many groups.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "loader/r83names.h"
#include "loader_support.h"
#include "pc/testmachine.h"
#include "pc/mem.h"

using namespace loadertest;

namespace {

class NameTree : public ::testing::Test {
protected:
    std::unique_ptr<pc::TestMachine> machine;
    void SetUp() override {
        machine = std::make_unique<pc::TestMachine>(std::vector<std::string>{"--keys="});
        DL_TREEINIT();
    }
    void TearDown() override {
        if (DL_TREEROOT != DL_TREENIL) DL_TREEFREE(DL_TREEROOT);
        DL_NAMEPOPTO(DL_TREENIL);
    }
    // Searches for the key and inserts it when absent; the node.
    static TREE_NODE* add(char type, const std::string& name, uint8_t state = 2, const char* name2 = nullptr) {
        DL_KEYTYPE = type;
        DL_KEYNAME = name;
        if (DL_TREESEARCH(DL_TREEROOT)) return DL_TREELAST;
        DL_KEYSTATE = state;
        DL_KEYHASNAME2 = name2 != nullptr;
        if (name2) DL_KEYNAME2 = name2;
        DL_TREEINSERT(DL_TREELAST);
        return DL_TREELAST;
    }
    static TREE_NODE* find(char type, const std::string& name) {
        DL_KEYTYPE = type;
        DL_KEYNAME = name;
        return DL_TREESEARCH(DL_TREEROOT) ? DL_TREELAST : nullptr;
    }
};

TEST_F(NameTree, EmptyTreeThenTheRoot) {
    DL_KEYTYPE = 'R';
    DL_KEYNAME = "A";
    EXPECT_FALSE(DL_TREESEARCH(DL_TREEROOT));
    EXPECT_EQ(DL_TREELAST, DL_TREENIL);
    DL_KEYSTATE = 2;
    DL_KEYHASNAME2 = false;
    DL_TREEINSERT(DL_TREELAST);
    ASSERT_NE(DL_TREEROOT, DL_TREENIL);
    EXPECT_EQ(DL_TREELAST, DL_TREEROOT);
    EXPECT_EQ(DL_TREEROOT->name, "A");
    EXPECT_EQ(DL_TREEROOT->lookupType, 'R');
    EXPECT_EQ(DL_TREEDEPTH(), 1);
}

TEST_F(NameTree, OneNameUnderThreeTypesIsThreeKeys) {
    TREE_NODE* raw = add('R', "CUSTOMER");
    TREE_NODE* sup = add('S', "CUSTOMER", 1, "CUSTOMER_7");
    TREE_NODE* cur = add('C', "CUSTOMER");
    EXPECT_NE(raw, sup);
    EXPECT_NE(sup, cur);
    EXPECT_EQ(find('R', "CUSTOMER"), raw);
    EXPECT_EQ(find('S', "CUSTOMER"), sup);
    EXPECT_EQ(find('C', "CUSTOMER"), cur);
    EXPECT_EQ(find('O', "CUSTOMER"), nullptr);
    // Ordered by their type letters: C before R before S.
    EXPECT_EQ(DL_TREEROOT, raw);
    EXPECT_EQ(raw->lesser, cur);
    EXPECT_EQ(raw->greater, sup);
    EXPECT_TRUE(sup->hasName2);
    EXPECT_EQ(sup->name2, "CUSTOMER_7");
    EXPECT_EQ(sup->state, 1);
    EXPECT_FALSE(cur->hasName2);
    EXPECT_EQ(cur->name2, "");
    // The second name is no key: the file's name finds the node.
    EXPECT_EQ(find('S', "CUSTOMER_7"), nullptr);
}

TEST_F(NameTree, APrefixSortsFirstAndCaseCounts) {
    TREE_NODE* abc = add('R', "ABC");
    TREE_NODE* ab = add('R', "AB");
    TREE_NODE* lower = add('R', "ab");
    EXPECT_EQ(abc->lesser, ab);
    EXPECT_EQ(abc->greater, lower);
    EXPECT_EQ(find('R', "AB"), ab);
    EXPECT_EQ(find('R', "Ab"), nullptr);
}

TEST_F(NameTree, TheRawChainListsRawRelationsNewestFirst) {
    TREE_NODE* first = add('R', "M");
    add('S', "A");
    TREE_NODE* second = add('R', "Z");
    add('O', "B");
    EXPECT_EQ(DL_RAWCHAIN, second);
    EXPECT_EQ(second->rawNext, first);
    EXPECT_EQ(first->rawNext, DL_TREENIL);
    EXPECT_EQ(find('S', "A")->rawNext, DL_TREENIL);
}

TEST_F(NameTree, TheReferenceIndexFindsANodeByIdentity) {
    TREE_NODE* a = add('S', "A");
    TREE_NODE* b = add('S', "B");
    DL_TREEINDEX(1, a);
    DL_TREEINDEX(99999, b);
    DL_TREEINDEX(100000, a);  // beyond the reference numbers: not kept
    EXPECT_EQ(DL_TREEINDEXED(1), a);
    EXPECT_EQ(DL_TREEINDEXED(99999), b);
    EXPECT_EQ(DL_TREEINDEXED(2), DL_TREENIL);
    EXPECT_EQ(DL_TREEINDEXED(5000), DL_TREENIL);
    EXPECT_EQ(DL_TREEINDEXED(100000), DL_TREENIL);
    EXPECT_EQ(DL_TREEINDEXED(0), DL_TREENIL);
    DL_TREEFREE(DL_TREEROOT);
    EXPECT_EQ(DL_TREEINDEXED(1), DL_TREENIL);
    EXPECT_EQ(DL_RAWCHAIN, DL_TREENIL);
}

TEST_F(NameTree, TheNameStack) {
    RelationName a("A"), b("B");
    EXPECT_FALSE(DL_NAMEONSTACK(a));
    DL_NAMEPOPTO(DL_TREENIL);  // nothing on an empty stack
    DL_NAMEPUSH(a);
    STACK_NODE* mark = DL_STACKTOP;
    DL_NAMEPUSH(b);
    EXPECT_TRUE(DL_NAMEONSTACK(a));
    EXPECT_TRUE(DL_NAMEONSTACK(b));
    EXPECT_FALSE(DL_NAMEONSTACK(RelationName("AB")));
    DL_NAMEPOPTO(mark);
    EXPECT_TRUE(DL_NAMEONSTACK(a));
    EXPECT_FALSE(DL_NAMEONSTACK(b));
    EXPECT_EQ(DL_STACKTOP, mark);
}

// Runs the body on a thread with a small stack, where a walk of the tree that
// recursed once per level would not fit.
void onSmallStack(const std::function<void()>& body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST_F(NameTree, TwoThousandNamesInOrderMakeATreeAsDeepOnASmallStack) {
    for (bool ascending : {true, false}) {
        bool allFound = true;
        onSmallStack([&] {
            DL_TREEINIT();
            for (int i = 0; i < 2000; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "REL%05d", ascending ? i : 1999 - i);
                add('S', name);
            }
            for (int i = 0; i < 2000; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "REL%05d", i);
                allFound = allFound && find('S', name) != nullptr;
            }
            DL_TREEFREE(DL_TREEROOT);
        });
        EXPECT_TRUE(allFound) << ascending;
        EXPECT_EQ(DL_TREEDEPTH(), 2000) << ascending;
        EXPECT_EQ(DL_TREEROOT, DL_TREENIL);
    }
}

TEST_F(NameTree, FiftyGroupsGiveEveryBlockBack) {
    const uint32_t before = pc::mem::freeBytes();
    for (int group = 0; group < 50; ++group) {
        DL_TREEINIT();
        for (int i = 0; i < 200; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "N%03d", (i * 37) % 200);
            TREE_NODE* node = add(i % 3 == 0 ? 'R' : 'S', name);
            DL_TREEINDEX(group * 200 + i + 1, node);
        }
        STACK_NODE* bottom = DL_STACKTOP;
        for (int i = 0; i < 20; ++i) DL_NAMEPUSH(RelationName("SYN" + std::to_string(i)));
        DL_NAMEPOPTO(bottom);
        DL_TREEFREE(DL_TREEROOT);
        ASSERT_EQ(pc::mem::freeBytes(), before) << "group " << group;
    }
}

TEST(NameTreeMemory, AGroupThatEndedItsProgramLeavesNoIndexToTheNext) {
    // A group stopped by an error leaves its tree and index on the heap of a
    // program that has ended; the next program's first group starts empty and
    // never writes into the old index.
    TREE_NODE* old = nullptr;
    {
        pc::TestMachine first({"--keys="});
        DL_TREEINIT();
        DL_KEYTYPE = 'R';
        DL_KEYNAME = "OLD";
        DL_TREESEARCH(DL_TREEROOT);
        DL_TREEINSERT(DL_TREELAST);
        old = DL_TREELAST;
        DL_TREEINDEX(7, old);
    }
    pc::TestMachine second({"--keys="});
    DL_TREEINIT();
    EXPECT_EQ(DL_TREEINDEXED(7), DL_TREENIL);
    DL_KEYTYPE = 'R';
    DL_KEYNAME = "NEW";
    DL_TREESEARCH(DL_TREEROOT);
    DL_TREEINSERT(DL_TREELAST);
    DL_TREEINDEX(7, DL_TREELAST);
    EXPECT_EQ(DL_TREEINDEXED(7), DL_TREELAST);
    DL_TREEFREE(DL_TREEROOT);
    EXPECT_EQ(DL_TREEINDEXED(7), DL_TREENIL);
}

TEST(NameTreeMemory, ANodeThatCannotBeHadEndsTheProgram) {
    pc::TestMachine machine({"--keys=", "--memory=2K"});
    DL_TREEINIT();
    Ending end = runToEnd([] {
        for (int i = 0; i < 1000; ++i) {
            DL_KEYTYPE = 'R';
            DL_KEYNAME = "R" + std::to_string(i);
            DL_TREESEARCH(DL_TREEROOT);
            DL_KEYSTATE = 2;
            DL_KEYHASNAME2 = false;
            DL_TREEINSERT(DL_TREELAST);
        }
    });
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.code, 1);
    EXPECT_NE(screenText().find("No memory left for the relation name tree"), std::string::npos);
    DL_TREEFREE(DL_TREEROOT);
}

}  // namespace
