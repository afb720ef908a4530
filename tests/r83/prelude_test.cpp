// The prelude's version check, seen in the printed report and the database:
// physical schema data is ignored, with the reason, for a version line that is
// malformed or above 3.2 and for a database without the physical design sets,
// and nothing is said when the schema kind is not selected.
#include <gtest/gtest.h>

#include "r83_support.h"

using r83test::WorkDir;

namespace {

// A file with one data item, so that every load also stores something, and
// one physical schema.
std::string fileWithVersion(const std::string& version) {
    return version +
           "\r\n$GROUP DTINV V\r\n$DITEM\r\n$DETAIL DSYNONYM ONE\r\n$$\r\n$GROUPEND\r\n"
           "$GROUP SCHEMA PHYS\r\n$PDSCHEMA\r\n$$\r\n$PDRECTAB\r\n%PDRNAME REC\r\n$$\r\n$GROUPEND\r\n"
           "$END\r\n";
}

// Whether the dump holds physical schema records.
bool schemaLoaded(const std::string& dump) {
    return dump.find("PDSCNAME \"PHYS\"") != std::string::npos &&
           dump.find("PDRNAME \"REC\"") != std::string::npos;
}
bool nothingPhysical(const std::string& dump) { return dump.find("record pd") == std::string::npos; }

struct VersionCase {
    const char* name;
    const char* version;
    const char* keys;
    const char* report;  // the expected report's name; empty: nothing printed
    bool schemaLoaded;   // the schema group is loaded
};

class Prelude : public ::testing::TestWithParam<VersionCase> {};

TEST_P(Prelude, VersionLine) {
    WorkDir w;
    w.write("VESKDIF.001", fileWithVersion(GetParam().version));
    r83test::Result r = w.r83(GetParam().keys);
    EXPECT_EQ(r.status, 0) << r.out;
    std::string report = w.exists("REPORT.TXT") ? w.read("REPORT.TXT") : "";
    if (*GetParam().report) EXPECT_EQ(report, r83test::expected(GetParam().report, report));
    else EXPECT_EQ(report, "");
    const std::string dump = w.dump();
    EXPECT_NE(dump.find("ONE"), std::string::npos);
    if (GetParam().schemaLoaded) EXPECT_TRUE(schemaLoaded(dump)) << dump;
    else EXPECT_TRUE(nothingPhysical(dump)) << dump;
}

// Kind 3 is field 7 (the selection letter of row 12).
INSTANTIATE_TEST_SUITE_P(
    Versions, Prelude,
    ::testing::Values(VersionCase{"Accepted", "V3.2", "{F9}{F9}", "", true},
                      VersionCase{"LowerCaseV", "v1.0 and more", "{F9}{F9}", "", true},
                      VersionCase{"TooHigh", "V3.3", "{F9}{F9}", "version_high.report", false},
                      VersionCase{"BadFormat", "V0.9", "{F9}{F9}", "version_format.report", false},
                      VersionCase{"TwoDigitMajor", "V10.2", "{F9}{F9}", "version_format.report", false},
                      VersionCase{"ShortLine", "V3.", "{F9}{F9}", "version_format.report", false},
                      VersionCase{"SchemaNotSelected", "V0.9",
                                  "{F9}{TAB}{TAB}{TAB}{TAB}{TAB}{TAB}N{F9}", "", false}),
    [](const ::testing::TestParamInfo<VersionCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A design database made from an older schema, without the physical design
// sets: the schema group is passed over, the data items load.
TEST(Prelude, OlderDatabase) {
    WorkDir w;
    r83test::Result made = r83test::runCommand(std::string(WB_BIN_DIR) + "/designdb create --ddl " +
                                               WB_SOURCE_DIR + "/tests/dbms/older.ddl " +
                                               (w / "VESK.DES").string());
    ASSERT_EQ(made.status, 0) << made.out;
    w.write("VESKDIF.001", fileWithVersion("V3.2"));
    r83test::Result r = w.r83("{F9}{F9}");
    EXPECT_EQ(r.status, 0) << r.out;
    std::string report = w.read("REPORT.TXT");
    EXPECT_EQ(report, r83test::expected("old_database.report", report));
    const std::string dump = w.dump();
    EXPECT_NE(dump.find("ONE"), std::string::npos);
    EXPECT_TRUE(nothingPhysical(dump)) << dump;
}

}  // namespace
