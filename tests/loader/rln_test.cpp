// The data analysis loader's own routines: the components of the paths of a
// relation's "$OWNER RLN" and "$DETAIL ENTITY" lines, and the free names that
// a relation takes when its own is taken, on a design database held by the
// resident manager of the test machine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbms/resident.h"
#include "designdb/dml.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "loader/r83rln.h"
#include "loader_support.h"
#include "pc/testmachine.h"

using namespace loadertest;

namespace {

struct PathCase {
    const char* path;
    const char* first;
    const char* second;
    const char* third;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class PathParts : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathParts, Components) {
    const PathCase& c = GetParam();
    const char* expected[3] = {c.first, c.second, c.third};
    for (int part = 1; part <= 3; ++part) {
        base::CountedString<31> result("stale");
        DL_RLNPATHPART(part, 31, result, c.path);
        EXPECT_EQ(result.str(), expected[part - 1]) << "component " << part;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathParts,
    ::testing::Values(
        // Set, type and name; later dots belong to the name.
        PathCase{"RLNTO:CUR.CUSTOMER", "RLNTO", "CUR", "CUSTOMER"},
        PathCase{"RLNTO:CUR.A.B", "RLNTO", "CUR", "A.B"},
        // Two names, no third component.
        PathCase{"SALES.CUSTOMER", "SALES", "CUSTOMER", ""},
        PathCase{"SALES.CUST.X", "SALES", "CUST.X", ""},
        // All empty: the dot last, a colon or dot first, nothing between them,
        // the dot before the colon, no dot, no separator at all.
        PathCase{"RLNFROM:RAW.", "", "", ""},
        PathCase{":RAW.NAME", "", "", ""},
        PathCase{".CUSTOMER", "", "", ""},
        PathCase{"RLNTO:.NAME", "", "", ""},
        PathCase{"SALES.", "", "", ""},
        PathCase{"RLNTO.X:CUR.Y", "", "", ""},
        PathCase{"RLNTO:CUR", "", "", ""},
        PathCase{"SALES", "", "", ""},
        PathCase{"", "", "", ""}),
    [](const ::testing::TestParamInfo<PathCase>& i) { return "Case" + std::to_string(i.index); });

TEST(PathCuts, AComponentIsCutToItsMaximum) {
    base::CountedString<8> set;
    DL_RLNPATHPART(1, 8, set, "RLNFROMXYZ:RAW.NAME");
    EXPECT_EQ(set, "RLNFROMX");
    base::CountedString<31> name;
    DL_RLNPATHPART(3, 31, name, "RLNTO:CUR." + std::string(40, 'N'));
    EXPECT_EQ(name, std::string(31, 'N'));
}

// ---- Free names.

class NewNames : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<pc::TestMachine> machine;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadertest::startResidentLoader(machine, std::vector<std::string>{
            "--drive=C:" + dir.path(), "--db=" + dir.file("VESK.DES"), "--keys=x{ENTER}"}));
    }
    // A RAW relation of that name in the database.
    static void relation(const std::string& name) {
        RLN_RECORD r{};
        r.name = name;
        r.reference = "    1";
        r.type = 'R';
        r.filler = ' ';
        std::memcpy(r.amendDate, "01/01/1980", 10);
        ASSERT_EQ(DML_STORERECORD("RLN", dmlBuffer(r)), 0);
    }
    // DL_RLNNEWNAME for a RAW relation of the wanted name, the next reference
    // number being `next`.
    static RLN_GROUP newName(const std::string& wanted, int32_t next) {
        RLN_GROUP g;
        g.nextReference = next;
        g.record.type = 'R';
        g.record.name = wanted;
        g.key = RLN_KEY{'R', ' ', RelationName(wanted)};
        DL_RLNNEWNAME(g);
        return g;
    }
};

TEST_F(NewNames, ANameCutSoThatTheNumberFitsIn30Characters) {
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    relation(thirty);
    RLN_GROUP g = newName(thirty, 123);
    EXPECT_EQ(g.record.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_123");
    EXPECT_EQ(g.key.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_123");
    EXPECT_EQ(g.record.reference, "  123");
    EXPECT_EQ(g.nextReference, 124);
    // A 31-character name, and five digits: cut to 24.
    g = newName(thirty + "5", 10000);
    EXPECT_EQ(g.record.name, "ABCDEFGHIJKLMNOPQRSTUVWX_10000");
    EXPECT_EQ(g.record.reference, "10000");
}

TEST_F(NewNames, EveryTrialUsesUpANumber) {
    relation("CUSTOMER");
    relation("CUSTOMER_17");
    relation("CUSTOMER_18");
    RLN_GROUP g = newName("CUSTOMER", 17);
    EXPECT_EQ(g.record.name, "CUSTOMER_19");
    EXPECT_EQ(g.record.reference, "   19");
    EXPECT_EQ(g.nextReference, 20);
}

}  // namespace
