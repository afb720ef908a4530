// Loads of data analysis information (relations) through R83: the design
// database as the designdb tool dumps it and the printed report after each
// sequence of loads, and the loads that end with a fatal error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
        LoadCase{"rln_not_selected", {{"tests/r83/data/RLN_NAMES1.001", RLN_NOT_SELECTED}}},
        // Field elements: numbers, counts, flags, roles, comments, elements that
        // are not stored, a relation met again with and without entries.
        LoadCase{"rln_elements", {{"tests/r83/data/RLN_ELEMENTS.001", ALL}}},
        // Derivation links over relations from before the group: placeholders
        // (created, renamed, overwritten), a link given twice, a missing entity,
        // descriptions replaced.
        LoadCase{"rln_links",
                {{"tests/r83/data/RLN_LINKS1.001", ALL}, {"tests/r83/data/RLN_LINKS2.001", ALL}}},
        // The walk: RAWSYN links, RLNSYN links of a relation with two sources and
        // of an OPT relation, a new synonym's data item, leaf SUP relations made
        // CUR (one renamed on a clash), a diamond, and the sweep deleting the
        // relations no RAW relation reaches.
        LoadCase{"rln_walk", {{"tests/r83/data/RLN_WALK.001", ALL}}},
        // The synonyms on the path: an OPT relation linked through RLNSYN by a
        // first walk is not walked again (the relation below it keeps only the
        // RAWSYN link of that first path); a SUP relation's new synonym keeps
        // the relation below it from linking it; a sibling, on a path of its
        // own, links it; one relation derived into two RLNFROM occurrences.
        LoadCase{"rln_paths", {{"tests/r83/data/RLN_PATHS.001", ALL}}},
        // Leaf SUP relations whose names the database held before the group: one
        // renamed when it is stored, one when it becomes CUR.
        LoadCase{"rln_prior",
                {{"tests/r83/data/RLN_PRIOR1.001", ALL}, {"tests/r83/data/RLN_PRIOR2.001", ALL}}}),
    r83test::loadCaseName);

// Runs R83 on `file` over the database in `w` and expects the load to end with
// the message and the number on the console, the load parameter file gone and
// the database as it was; returns the console output.
std::string expectFatalLoad(WorkDir& w, const std::string& file, const std::string& keys,
                     const std::string& message, const std::string& number) {
    const std::string before = w.dump();
    w.copySource(file, "VESKDIF.001");
    r83test::Result r = w.r83(keys);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("? Error: " + message), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error Code" + number), std::string::npos) << r.out;
    EXPECT_FALSE(w.exists("DIFPRM.XMT"));
    EXPECT_EQ(w.dump(), before);
    return r.out;
}

// Over a database whose last relation's RLREF is set to `lastReference`
// (through the sqlite3 shell), the next relation stored ends the load with
// "Reference number overflow" (after the fatal-error screen).
void expectOverflow(const std::string& lastReference) {
    WorkDir w;
    w.load("tests/r83/data/RLN_RAW.001");
    r83test::Result edited = r83test::runCommand("sqlite3 " + (w / "VESK.DES").string() +
                                                 " \"update RLN set RLREF='" + lastReference + "'\"");
    if (edited.status != 0) GTEST_SKIP() << "no sqlite3 shell: " << edited.out;
    std::string shown =
        expectFatalLoad(w, "tests/r83/data/RLN_RAW.001", "{F9}{F9}{ENTER}", "Kiro-Vane error", " 5010");
    EXPECT_NE(shown.find("Reference number overflow"), std::string::npos) << shown;
}

// How often `what` stands in `text`.
int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(RelationWalk, ACycleOfDerivationsEndsTheLoad) {
    WorkDir w;
    w.load("tests/r83/data/RLN_RAW.001");
    expectFatalLoad(w, "tests/r83/data/RLN_CYCLE.001", ALL, "RLN derivation tree is too deep", "    5");
}

// 2,000 relations in name order make a name tree as deep: the walk, the sweep
// and the freeing of the tree go through it without running out of stack.
TEST(RelationWalk, TwoThousandRelationsInNameOrder) {
    WorkDir w;
    std::string file = "V3.2\r\n$GROUP RLN SORTED\r\n";
    for (int i = 0; i < 1000; ++i) {
        char n[8];
        std::snprintf(n, sizeof n, "%05d", i);
        file += std::string("$RLN RAW\r\n$OWNER RLN RLNTO:SUP.S") + n + "\r\n%RLNAME R" + n + "\r\n$$\r\n";
        file += std::string("$RFE\r\n$OWNER DSYNONYM F") + n + "\r\n$$\r\n";
        // Every other SUP relation is reached; the others only name their source.
        if (i % 2 == 0) file += std::string("$RLN SUP\r\n%RLNAME S") + n + "\r\n%RLSTATE 1NF\r\n%RLNORMLV 1\r\n$$\r\n";
        else file += std::string("$RLN SUP\r\n$OWNER RLN RLNFROM:RAW.R") + n + "\r\n%RLNAME T" + n +
                     "\r\n%RLSTATE 1NF\r\n%RLNORMLV 1\r\n$$\r\n";
    }
    file += "$GROUPEND\r\n$END\r\n";
    w.write("VESKDIF.001", file);
    r83test::Result r = w.r83(ALL, {"--memory=1M"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string dump = w.dump();
    auto count = [&](const std::string& what) { return occurrences(dump, what); };
    // The RAW relations and the S relations; the T relations, which no RAW
    // relation reaches, are gone.
    EXPECT_EQ(count("record RLN "), 2000);
    EXPECT_EQ(count("  RLNSET \"C\""), 1000);  // every S relation ends a path
    EXPECT_EQ(count("  RLNAME \"T"), 0);
    EXPECT_EQ(count("record DITEM "), 1000);
    EXPECT_EQ(count("set RLNBACK"), 0);
}

// A ladder of 60 levels: TOP derives L1A and L1B, and each of LkA and LkB
// derives both L(k+1)A and L(k+1)B (RLNTO links), one field each. The 2^60
// paths through it are not walked one by one: the load ends (within the
// runner's time limit) with each relation's synonym linked to it.
TEST(RelationWalk, ALadderOfSixtyLevelsLoads) {
    WorkDir w;
    const int levels = 60;
    auto relation = [&](const std::string& type, const std::string& name, int below) {
        std::string r = "$RLN " + type + "\r\n";
        if (below <= levels)
            for (const char* side : {"A", "B"})
                r += "$OWNER RLN RLNTO:SUP.L" + std::to_string(below) + side + "\r\n";
        r += "%RLNAME " + name + "\r\n";
        if (type == "SUP") r += "%RLSTATE 1NF\r\n%RLNORMLV 1\r\n";
        return r + "$$\r\n$RFE\r\n$OWNER DSYNONYM F_" + name + "\r\n$$\r\n";
    };
    std::string file = "V3.2\r\n$GROUP RLN LADDER\r\n" + relation("RAW", "TOP", 1);
    for (int k = 1; k <= levels; ++k)
        for (const char* side : {"A", "B"}) file += relation("SUP", "L" + std::to_string(k) + side, k + 1);
    w.write("VESKDIF.001", file + "$GROUPEND\r\n$END\r\n");
    r83test::Result r = w.r83(ALL);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string dump = w.dump();
    auto count = [&](const std::string& what) { return occurrences(dump, what); };
    EXPECT_EQ(count("record RLN "), 2 * levels + 1);
    EXPECT_EQ(count("record DITEM "), 2 * levels + 1);
    // No relation has an RLNFROM source, so each is linked to its synonym
    // through RAWSYN: the synonym is never on the stack of a path above it.
    EXPECT_EQ(count("set RAWSYN owner"), 2 * levels + 1);
    EXPECT_EQ(count("set RLNSYN owner"), 0);
    EXPECT_EQ(count("  RLNSET \"C\""), 2);  // L60A and L60B end the paths
    EXPECT_EQ(count("set RLNBACK"), 0);
}

TEST(RelationReferences, ANextNumberAbove99999EndsTheLoad) { expectOverflow("99999"); }

TEST(RelationReferences, ALastNumberThatIsNoNumberEndsTheLoad) { expectOverflow("  1x2"); }

}  // namespace
