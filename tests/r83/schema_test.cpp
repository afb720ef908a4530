// Loads of physical schemas through R83: the design database (as the designdb
// tool dumps it) and the printed report after each sequence of loads: a new
// schema with every kind of object and link exception, a reload that replaces
// it, the limits of extension lines and links, groups that do not begin with
// their schema, an area shared by two schemas through the name index, and
// empty owner paths.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "r83_support.h"
#include "tests/support/Files.h"

using r83test::LoadCase;
using r83test::Step;
using r83test::WorkDir;

namespace {

const char* const NEW_SCHEMA = "tests/r83/data/SCHEMA.001";
const char* const RELOAD = "tests/r83/data/SCHEMA2.001";
const char* const LIMITS = "tests/r83/data/SCHEMAX.001";
const char* const HEADS = "tests/r83/data/SCHEMAHD.001";
const char* const SHARED_AREA = "tests/r83/data/SCHEMAAR.001";
const char* const EMPTY_PATHS = "tests/r83/data/SCHEMAEP.001";
const char* const LINKS_FIRST = "tests/r83/data/SCHEMALK.001";

// Kinds-screen keys for the schema mode (field 8).
const char* const MODE_M = "{F9}{F9}";
const char* const MODE_C = "{F9}{TAB}{TAB}{TAB}{TAB}{TAB}{TAB}{TAB}C{F9}";
const char* const MODE_O = "{F9}{TAB}{TAB}{TAB}{TAB}{TAB}{TAB}{TAB}O{F9}";

class Schemas : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Schemas, DatabaseAndReport) { r83test::expectLoads(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    PhysicalSchemas, Schemas,
    ::testing::Values(
        // Two areas in the schema (one also in the name index) and one in
        // neither; record types with an area (by a plain, dotted and qualified
        // path), without one and with a missing one; groups and a group whose
        // record type is missing; a set with two record types on each side, a
        // path given twice and a missing one; key usages found and missing
        // (record type, group, set); extension lines and descriptions on every
        // kind of object; an object type the loader does not take.
        LoadCase{"schema_new", {{NEW_SCHEMA, MODE_M}}},
        // The same schema again: extension lines and descriptions the file no
        // longer gives go; the overwritten record type's groups and the
        // overwritten set's key usages are replaced by the file's; areas,
        // record types and sets the schema does not hold are not created.
        LoadCase{"schema_reload", {{NEW_SCHEMA, MODE_M}, {RELOAD, MODE_M}}},
        // 61 extra field lines (one ignored, "$OWNER" and "$DETAIL" lines after
        // a field among them) and 22 owning record type paths (two ignored).
        LoadCase{"schema_limits", {{LIMITS, MODE_M}}},
        // A new and an existing schema whose groups begin with a record type,
        // and a group with two schema objects.
        LoadCase{"schema_heads", {{HEADS, MODE_M}}},
        // An area in the name index loaded into a second schema without being
        // one of its areas: the second schema's later areas and links stay its own.
        LoadCase{"schema_shared_area", {{SHARED_AREA, MODE_M}}},
        // Empty "$OWNER" paths beside an area and a record type without a
        // name: an empty area path links no area, an empty owning or member
        // path is a link exception; the member path that names one is linked.
        LoadCase{"schema_empty_paths", {{EMPTY_PATHS, MODE_M}}},
        // A set with 22 owning and 21 member record type paths, then 62 extra
        // field lines: the three link lines passed over, read first, are
        // reported first, and then the two extension lines ignored.
        LoadCase{"schema_links_first", {{LINKS_FIRST, MODE_M}}}),
    r83test::loadCaseName);

// Overwrite only loads an existing schema as create-and-overwrite does.
TEST(SchemaModes, OverwriteOnlyReloadsLikeCreateAndOverwrite) {
    WorkDir m, o;
    std::string reportM, reportO;
    const std::string dumpM = r83test::loadSteps(m, {{NEW_SCHEMA, MODE_M}, {RELOAD, MODE_M}}, reportM);
    const std::string dumpO = r83test::loadSteps(o, {{NEW_SCHEMA, MODE_M}, {RELOAD, MODE_O}}, reportO);
    EXPECT_EQ(dumpO, dumpM);
    EXPECT_EQ(reportO, reportM);
}

// The groups the mode does not allow are passed over whole: an existing schema
// under create only, a new one under overwrite only.
TEST(SchemaModes, ModeNotSupportedPassesTheGroupOver) {
    WorkDir w;
    std::string report;
    const std::string loaded = r83test::loadSteps(w, {{NEW_SCHEMA, MODE_M}}, report);
    EXPECT_EQ(r83test::loadSteps(w, {{RELOAD, MODE_C}}, report), loaded);
    EXPECT_EQ(report, "");

    WorkDir empty;
    const std::string dump = r83test::loadSteps(empty, {{NEW_SCHEMA, MODE_O}}, report);
    EXPECT_EQ(dump.find("record pd"), std::string::npos) << dump;
    EXPECT_EQ(report, "");
}

}  // namespace

namespace {

// A database whose schema lacks the set of extension lines: the first step that
// names it ends the load with its own error code, and nothing is kept.
TEST(SchemaErrors, AStatusNoStepAcceptsEndsTheLoadWithTheStepsCode) {
    WorkDir w;
    std::string ddl;
    std::istringstream full(testsupport::readFile(std::string(WB_SOURCE_DIR) + "/dbms/design.ddl"));
    for (std::string line; std::getline(full, line);)
        if (line.rfind("SET pdextens", 0) != 0) ddl += line + "\n";
    w.write("NOEXT.DDL", ddl);
    r83test::Result made = r83test::runCommand(std::string(WB_BIN_DIR) + "/designdb create --ddl " +
                                               (w / "NOEXT.DDL").string() + " " + (w / "VESK.DES").string());
    ASSERT_EQ(made.status, 0) << made.out;
    const std::string before = w.dump();
    w.copySource(NEW_SCHEMA, "VESKDIF.001");
    r83test::Result r = w.r83("{F9}{F9}{ENTER}");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Kiro-Vane error"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("5090"), std::string::npos) << r.out;  // SOM "pdextens,pdsnames"
    EXPECT_FALSE(w.exists("DIFPRM.XMT"));
    EXPECT_EQ(w.dump(), before);
}

}  // namespace
