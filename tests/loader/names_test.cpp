// The object-kind table, the mode pairs and the design-database names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"

namespace {

TEST(KindTable, CodesAndStatusSets) {
    DL_INITGLOBALS();
    // Listed in index order, with RLN at 11. If KIND_COUNT grew, the slots without a string here
    // would be null pointers, so the list must grow with it.
    const char* codes[KIND_COUNT] = {"DTINV", "LDSDIAG", "DFDSET", "SCHEMA", "", "", "",
                                     "",      "",        "",       "",       "RLN"};
    for (int k = 0; k < KIND_COUNT; ++k) EXPECT_EQ(KIND_TABLE[k].code, codes[k]) << k;
    EXPECT_TRUE(DB_OK.has(0));
    EXPECT_FALSE(DB_OK.has(255));
    EXPECT_TRUE(DB_OKNOTFOUND.has(0));
    EXPECT_TRUE(DB_OKNOTFOUND.has(255));
    // Status 2 shows that the wider set adds 255 and not every non-zero status.
    EXPECT_FALSE(DB_OKNOTFOUND.has(2));
    EXPECT_EQ(DL_DRIVE, 'C');
    // A second start-up changes nothing that the dialog has set since.
    DL_DRIVE = 'A';
    KIND_TABLE[0].code = "X";
    DL_INITGLOBALS();
    EXPECT_EQ(DL_DRIVE, 'A');
    EXPECT_EQ(KIND_TABLE[0].code, "X");
    // KIND_TABLE and DL_DRIVE outlive this test, so both are put back for later tests in the
    // process.
    KIND_TABLE[0].code = "DTINV";
    DL_DRIVE = 'C';
}

TEST(KindTable, ModePairs) {
    struct Case {
        char mode, first, second;
    };
    // C and M have pairs of their own; O, X and a blank share D and F.
    for (Case c : {Case{'C', 'M', 'D'}, Case{'M', 'M', 'F'}, Case{'O', 'D', 'F'}, Case{'X', 'D', 'F'},
                   Case{' ', 'D', 'F'}}) {
        // A slot that DL_DERIVEPAIR left unwritten keeps '?' and fails the comparison.
        char pair[2] = {'?', '?'};
        DL_DERIVEPAIR(c.mode, pair);
        EXPECT_EQ(pair[0], c.first) << c.mode;
        EXPECT_EQ(pair[1], c.second) << c.mode;
    }
    DL_SETKIND(KIND_SCHEMA, 'N', 'C');
    EXPECT_EQ(KIND_TABLE[KIND_SCHEMA].select, 'N');
    EXPECT_EQ(KIND_TABLE[KIND_SCHEMA].mode, 'C');
    EXPECT_EQ(KIND_TABLE[KIND_SCHEMA].pair[0], 'M');
    EXPECT_EQ(KIND_TABLE[KIND_SCHEMA].pair[1], 'D');
    DL_SETKIND(KIND_NONE, 'A', 'M');  // no such entry: nothing happens
}

TEST(DatabaseNames, FortyFiveNamesHoldThemselves) {
    // Holds only while nothing earlier in the same process has called DL_INITNAMES.
    EXPECT_TRUE(DSNAME.empty());  // until start-up
    DL_INITNAMES();
    std::set<std::string> seen;
    for (DbName* n : DB_NAMES) {
        EXPECT_GE(n->length(), 5);
        EXPECT_LE(n->length(), 8);
        seen.insert(n->str());
    }
    // The set drops duplicates, so two equal names among 45 would leave 44.
    EXPECT_EQ(seen.size(), 45u);
    EXPECT_EQ(DSNAME, "DSNAME");
    EXPECT_EQ(RLRFCOMP, "RLRFCOMP");
    EXPECT_EQ(DESCRIPS, "DESCRIPS");
    EXPECT_EQ(SYSSET, "$SYSSET");
    EXPECT_EQ(RLNTYPE, "RLNTYPE");
}

}  // namespace
