// Loads of logical data structures through R83: the design database (as the
// designdb tool dumps it) and the printed report after loads of new diagrams,
// of the same groups again in each mode, and of an update of an existing
// diagram; and the key and composite rules of an entity's item order, one
// item sequence at a time.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "r83_support.h"
#include "tests/support/Files.h"

using r83test::LoadCase;
using r83test::WorkDir;

namespace {

const char* const LDS = "tests/r83/data/LDS.001";
const char* const UPDATE = "tests/r83/data/LDSUPD.001";

// Kinds-screen keys for the mode of logical data structures (field 4).
const char* const MODE_MF = "{F9}{F9}";
const char* const MODE_MD = "{F9}{TAB}{TAB}{TAB}C{F9}";
const char* const MODE_DF = "{F9}{TAB}{TAB}{TAB}O{F9}";
const char* const NOT_SELECTED = "{F9}{TAB}{TAB}N{F9}";

class LdsLoads : public ::testing::TestWithParam<LoadCase> {};

// Runs the loads in order; the report compared is the last load's.
TEST_P(LdsLoads, DatabaseAndReport) { r83test::expectLoads(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Diagrams, LdsLoads,
    ::testing::Values(
        // New diagrams: placeholder entities for relationship ends and item
        // uses, placeholder data items for missing synonyms, a relationship
        // found again by name, a group whose head comes after an entity, a
        // second head, names longer than the records hold, an empty group.
        LoadCase{"lds_new", {{LDS, MODE_MF}}},
        // The same groups again: overwritten in (M,F) and (D,F) (entities lose
        // their item uses and get them again; placeholders not carried as
        // entities keep theirs), skipped in (M,D).
        LoadCase{"lds_reload_MF", {{LDS, MODE_MF}, {LDS, MODE_MF}}},
        LoadCase{"lds_reload_MD", {{LDS, MODE_MF}, {LDS, MODE_MD}}},
        LoadCase{"lds_reload_DF", {{LDS, MODE_MF}, {LDS, MODE_DF}}},
        // Overwrite only into a database without the diagrams stores none.
        LoadCase{"lds_fresh_DF", {{LDS, MODE_DF}}},
        // Diagrams not selected: their groups are passed over.
        LoadCase{"lds_not_selected", {{LDS, NOT_SELECTED}}},
        // An update of existing diagrams: objects before the head, a new
        // entity and its item use not in the database, an unknown
        // relationship, a known one whose paths name other entities.
        LoadCase{"lds_update", {{LDS, MODE_MF}, {UPDATE, MODE_MF}}}),
    r83test::loadCaseName);

TEST(LdsLoad, CreateOnlyOverExistingDiagramsChangesNothing) {
    WorkDir w;
    w.load(LDS, MODE_MF);
    const std::string before = w.dump();
    w.load(LDS, MODE_MD);
    EXPECT_EQ(w.dump(), before);
}

// A database whose schema lacks the set that numbers an entity's item uses:
// the first item use ends the load with error code 5, and nothing of the load
// is kept, neither the data items nor the half-loaded diagram.
TEST(LdsLoad, AStatusNoStepAcceptsEndsTheLoadAndKeepsNothing) {
    WorkDir w;
    std::string ddl;
    std::istringstream full(testsupport::readFile(std::string(WB_SOURCE_DIR) + "/dbms/design.ddl"));
    for (std::string line; std::getline(full, line);)
        if (line.rfind("SET EDINUM", 0) != 0) ddl += line + "\n";
    w.write("NOEDINUM.DDL", ddl);
    r83test::Result made = r83test::runCommand(std::string(WB_BIN_DIR) + "/designdb create --ddl " +
                                               (w / "NOEDINUM.DDL").string() + " " + (w / "VESK.DES").string());
    ASSERT_EQ(made.status, 0) << made.out;
    const std::string before = w.dump();
    w.copySource(LDS, "VESKDIF.001");
    r83test::Result r = w.r83(std::string(MODE_MF) + "{ENTER}");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Kiro-Vane error"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error Code 5005, Status  0002"), std::string::npos) << r.out;
    EXPECT_FALSE(w.exists("DIFPRM.XMT"));
    EXPECT_EQ(w.dump(), before);
}

// ---- The key and composite rules, one entity at a time.

// The printed report without its printer control codes (Esc and one letter).
std::string plainReport(const std::string& report) {
    return std::regex_replace(report, std::regex("\x1b."), "");
}

// One exception block of the rules: the rule and the item it names.
struct Block {
    int rule;
    int item;  // 1-based position in the item order
    bool operator==(const Block& o) const { return rule == o.rule && item == o.item; }
};

std::ostream& operator<<(std::ostream& out, const Block& b) {
    return out << "rule " << b.rule << " on item " << b.item;
}

// The blocks of the report in order, by their "Data Item" line and text.
std::vector<Block> reportBlocks(const std::string& report) {
    static const char* const texts[] = {
        "** Key flag suppressed as not at beginning **",
        "** Composite suppressed as part key, part non-key **",
        "** Composite suppressed as only one item **",
        "** Composite suppressed as not co-located **",
    };
    std::vector<Block> blocks;
    std::istringstream in(plainReport(report));
    std::string line;
    int item = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (std::regex_match(line, m, std::regex("Data Item  ITEM_(\\d+)"))) item = std::stoi(m[1]);
        for (int r = 0; r < 4; ++r)
            if (line == texts[r]) blocks.push_back({r + 1, item});
    }
    return blocks;
}

// The value of a field in each record of a type, in the dump's order.
std::vector<std::string> dumpFields(const std::string& dump, const std::string& type,
                                    const std::string& field) {
    std::vector<std::string> values;
    std::istringstream in(dump);
    std::string line;
    bool inType = false;
    while (std::getline(in, line)) {
        if (line.rfind("record ", 0) == 0 || line.rfind("set ", 0) == 0)
            inType = line.rfind("record " + type + " ", 0) == 0;
        else if (inType && line.rfind("  " + field + " ", 0) == 0)
            values.push_back(line.substr(field.size() + 3));
    }
    return values;
}

struct RuleCase {
    const char* name;
    std::vector<std::string> items;  // key flag and composite of each item, as read
    std::vector<Block> blocks;       // the exceptions reported, in order
    int enedcomp;                    // ENEDCOMP as the dump shows it (signed)
    std::vector<std::string> after;  // key flag and composite of each item, as stored
};

// A file of one diagram with one entity whose item uses carry the flags.
std::string ruleFile(const std::vector<std::string>& items) {
    std::string f = "V3.2\r\n$GROUP LDSDIAG RULES\r\n$LDSDIAG\r\n$$\r\n$ENTITY\r\n%ENNAME E\r\n$$\r\n";
    for (size_t i = 0; i < items.size(); ++i) {
        f += "$EDIXR\r\n$OWNER ENTITY RULES.E\r\n$OWNER DSYNONYM ITEM_" + std::to_string(i + 1) + "\r\n";
        f += "%EDKEY " + items[i].substr(0, 1) + "\r\n";
        if (items[i][1] != ' ') f += "%EDCOMP " + items[i].substr(1, 1) + "\r\n";
        f += "$$\r\n";
    }
    return f + "$GROUPEND\r\n$END\r\n";
}

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class ItemOrderRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ItemOrderRules, SuppressReportAndKeepTheComposites) {
    const RuleCase& c = GetParam();
    WorkDir w;
    w.write("VESKDIF.001", ruleFile(c.items));
    r83test::Result r = w.r83("{F9}{F9}");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string report = w.exists("REPORT.TXT") ? w.read("REPORT.TXT") : "";
    EXPECT_EQ(reportBlocks(report), c.blocks);
    if (c.blocks.empty()) {
        EXPECT_EQ(report, "");
    }
    const std::string dump = w.dump();
    EXPECT_EQ(dumpFields(dump, "ENTITY", "ENEDCOMP"), std::vector<std::string>{std::to_string(c.enedcomp)});
    std::vector<std::string> keys = dumpFields(dump, "EDIXR", "EDKEY");
    std::vector<std::string> composites = dumpFields(dump, "EDIXR", "EDCOMP");
    ASSERT_EQ(keys.size(), c.after.size());
    ASSERT_EQ(composites.size(), c.after.size());
    for (size_t i = 0; i < c.after.size(); ++i) {
        EXPECT_EQ(keys[i], "\"" + c.after[i].substr(0, 1) + "\"") << "item " << i + 1;
        EXPECT_EQ(composites[i], "\"" + c.after[i].substr(1, 1) + "\"") << "item " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ItemOrderRules,
    ::testing::Values(
        RuleCase{"two_runs_kept", {"Y1", "Y1", "N2", "N2"}, {}, 3, {"Y1", "Y1", "N2", "N2"}},
        RuleCase{"key_after_non_key", {"N ", "Y "}, {{1, 2}}, 0, {"N ", "N "}},
        // A flag neither Y nor N does not count as N for the item after it.
        RuleCase{"other_flag_between", {"N ", "X ", "Y "}, {}, 0, {"N ", "X ", "Y "}},
        RuleCase{"part_key_run_of_two", {"Y1", "N1"}, {{2, 1}, {3, 2}}, 0, {"Y ", "N "}},
        RuleCase{"part_key_ends_a_long_run", {"Y1", "Y1", "N1"}, {{2, 3}}, 1, {"Y1", "Y1", "N "}},
        RuleCase{"part_key_first_item", {"Y1", "N1", "N1"}, {{2, 1}}, 1, {"Y ", "N1", "N1"}},
        RuleCase{"one_item_then_not_co_located",
                 {"Y1", "Y1", "N2", "N1", "N1"}, {{3, 3}, {4, 4}, {4, 5}}, 1,
                 {"Y1", "Y1", "N ", "N ", "N "}},
        RuleCase{"single_last_item", {"N ", "N5"}, {{3, 2}}, 0, {"N ", "N "}},
        // A run of one leaves the bit clear: the number may start a run again.
        RuleCase{"number_again_after_a_single", {"N3", "N ", "N3", "N3"}, {{3, 1}}, 4,
                 {"N ", "N ", "N3", "N3"}},
        // Any character below '2' has the bit of composite 1.
        RuleCase{"zero_shares_the_bit_of_one", {"N1", "N1", "N0", "N0"}, {{4, 3}, {4, 4}}, 1,
                 {"N1", "N1", "N ", "N "}},
        RuleCase{"highest_bit", {"N@", "N@"}, {}, -32768, {"N@", "N@"}},
        // From 'A' on a composite has no bit: never kept, never not co-located.
        RuleCase{"no_bit_is_never_kept", {"NA", "NA", "N ", "NA", "NA"}, {}, 0,
                 {"NA", "NA", "N ", "NA", "NA"}},
        RuleCase{"no_items", {}, {}, 0, {}}),
    [](const ::testing::TestParamInfo<RuleCase>& i) { return std::string(i.param.name); });

}  // namespace
