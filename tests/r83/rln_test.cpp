// Loads of data analysis information (relations) through R83: the design
// database as the designdb tool dumps it and the printed report after each
// sequence of loads, and the loads that end with a fatal error.
#include <gtest/gtest.h>

#include "r83_support.h"

using r83test::LoadCase;
using r83test::WorkDir;

namespace {

const char* const ALL = "{F9}{F9}";
// Kinds-screen keys: field 23 is the selection of kind 11 (Up from field 1).
const char* const RLN_NOT_SELECTED = "{F9}{UP}N{F9}";

class RelationLoads : public ::testing::TestWithParam<LoadCase> {};

// Runs the loads in order; the report compared is the last load's.
TEST_P(RelationLoads, DatabaseAndReport) { r83test::expectLoads(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Relations, RelationLoads,
    ::testing::Values(
        // A RAW relation without state and normal level into an empty database.
        LoadCase{"rln_raw", {{"tests/r83/data/RLN_RAW.001", ALL}}},
        // Names taken by relations from before the group: NAME_n with the
        // reference number n, the next trial when NAME_n is taken too, a
        // 30-character name cut; a relation met twice in a group.
        LoadCase{"rln_names",
                {{"tests/r83/data/RLN_NAMES1.001", ALL}, {"tests/r83/data/RLN_NAMES2.001", ALL}}},
        // Objects that are not loaded leave nothing in the database.
        LoadCase{"rln_invalid", {{"tests/r83/data/RLN_INVALID.001", ALL}}},
        // A group that is not selected stores nothing.
        LoadCase{"rln_not_selected", {{"tests/r83/data/RLN_NAMES1.001", RLN_NOT_SELECTED}}}),
    r83test::loadCaseName);

// Loads the file over a database whose last relation's RLREF is set to
// `lastReference` (through the sqlite3 shell); the load must end with
// "Reference number overflow" and leave the database as it was.
void expectOverflow(const std::string& lastReference) {
    WorkDir w;
    w.load("tests/r83/data/RLN_RAW.001");
    r83test::Result edited = r83test::runCommand("sqlite3 " + (w / "VESK.DES").string() +
                                                 " \"update RLN set RLREF='" + lastReference + "'\"");
    if (edited.status != 0) GTEST_SKIP() << "no sqlite3 shell: " << edited.output;
    const std::string before = w.dump();
    r83test::Result r = w.r83("{F9}{F9}{ENTER}");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Reference number overflow"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("5010"), std::string::npos) << r.output;
    EXPECT_FALSE(w.exists("DIFPRM.XMT"));
    EXPECT_EQ(w.dump(), before);
}

TEST(RelationReferences, ANextNumberAbove99999EndsTheLoad) { expectOverflow("99999"); }

TEST(RelationReferences, ALastNumberThatIsNoNumberEndsTheLoad) { expectOverflow("  1x2"); }

}  // namespace
