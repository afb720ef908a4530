// Loads of data items through R83: the design database (as the designdb tool
// dumps it) and the printed report after each sequence of loads, in every mode
// pair, from a fresh database and over loads made before.
#include <gtest/gtest.h>

#include "r83_support.h"

using r83test::LoadCase;
using r83test::Step;
using r83test::WorkDir;

namespace {

const char* const SAMPLE = "sample/dif/VESKDIF.001";
const char* const BASE = "sample/dif/base/VESKDIF.001";
const char* const EDGES = "tests/r83/data/EDGES.001";

// Kinds-screen keys for the data item mode (field 2).
const char* const MODE_MF = "{F9}{F9}";
const char* const MODE_MD = "{F9}{TAB}C{F9}";
const char* const MODE_DF = "{F9}{TAB}O{F9}";
const char* const NOT_SELECTED = "{F9}N{F9}";

class Loads : public ::testing::TestWithParam<LoadCase> {};

// Runs the loads in order; the report compared is the last load's.
TEST_P(Loads, DatabaseAndReport) { r83test::expectLoads(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    DataItems, Loads,
    ::testing::Values(
        LoadCase{"base", {{BASE, MODE_MF}}},
        // Over the base: exact (overwrite / left), file has more (overwrite and
        // add / add / overwrite), ambiguous, too many synonyms, new items.
        LoadCase{"sample_MF", {{BASE, MODE_MF}, {SAMPLE, MODE_MF}}},
        LoadCase{"sample_MD", {{BASE, MODE_MF}, {SAMPLE, MODE_MD}}},
        LoadCase{"sample_DF", {{BASE, MODE_MF}, {SAMPLE, MODE_DF}}},
        // The same file loaded again over itself.
        LoadCase{"reload_MF", {{SAMPLE, MODE_MF}, {SAMPLE, MODE_MF}}},
        LoadCase{"reload_MD", {{SAMPLE, MODE_MF}, {SAMPLE, MODE_MD}}},
        LoadCase{"reload_DF", {{SAMPLE, MODE_MF}, {SAMPLE, MODE_DF}}},
        // Overwrite only into an empty database stores nothing.
        LoadCase{"fresh_DF", {{SAMPLE, MODE_DF}}},
        // Data items not selected: every object is read, nothing stored.
        LoadCase{"not_selected", {{BASE, MODE_MF}, {SAMPLE, NOT_SELECTED}}},
        LoadCase{"edges", {{EDGES, MODE_MF}}}),
    r83test::loadCaseName);

TEST(Load, FinishedLoadKeepsTheParameterFile) {
    WorkDir w;
    w.load(SAMPLE, MODE_DF);
    EXPECT_EQ(w.read("DIFPRM.XMT"), "C,AO,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,\r\n");
}

}  // namespace
