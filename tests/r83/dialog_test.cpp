// The selection dialog and the load parameter file, driven through R83's
// screens with key scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "r83_support.h"

using r83test::WorkDir;

namespace {

const char* const SAMPLE = "sample/dif/VESKDIF.001";

std::string paramLine(const std::string& kinds) { return kinds + "\r\n"; }

const std::string ALL_AM = "C,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,";

// A run that ended normally without a load: no parameter file, no report.
void expectNoLoad(const WorkDir& w, const r83test::Result& r) {
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(w.exists("DIFPRM.XMT"));
    EXPECT_FALSE(w.exists("REPORT.TXT"));
}

TEST(Dialog, F9TwiceWritesTheDefaults) {
    WorkDir w;
    w.load(SAMPLE);
    EXPECT_EQ(w.read("DIFPRM.XMT"), paramLine(ALL_AM));
}

TEST(Dialog, EscOnTheDriveScreenEndsWithoutParameterFile) {
    WorkDir w;
    w.write("DIFPRM.XMT", "old\r\n");
    w.copySource(SAMPLE, "VESKDIF.001");
    expectNoLoad(w, w.r83("{ESC}"));
}

TEST(Dialog, EscOnTheKindsScreenGoesBackToTheDriveScreen) {
    WorkDir w;
    w.copySource(SAMPLE, "VESKDIF.001");
    r83test::Result r = w.r83("{F9}{ESC}{ESC}");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(w.exists("DIFPRM.XMT"));
    // The same keys without the last Esc wait on the drive screen: the script
    // runs out there.
    EXPECT_EQ(w.r83("{F9}{ESC}").status, 124);
}

// Key scripts on the kinds screen and the line they leave in the file.
struct KindKeys {
    const char* name;
    const char* keys;
    const char* line;
};

class KindsScreen : public ::testing::TestWithParam<KindKeys> {};

TEST_P(KindsScreen, ChangesReachTheParameterFile) {
    WorkDir w;
    w.load(SAMPLE, GetParam().keys);
    EXPECT_EQ(w.read("DIFPRM.XMT"), paramLine(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KindsScreen,
    ::testing::Values(
        KindKeys{"ModeOfDataItems", "{F9}{TAB}o{F9}", "C,AO,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,"},
        KindKeys{"CreateOnlyWithEnter", "{ENTER}{ENTER}C{F9}", "C,AC,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,"},
        // Up on field 1 reaches field 23, the selection of kind 11.
        KindKeys{"UpWrapsToTheLastField", "{F9}{UP}N{F9}", "C,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,NM,"},
        // Down on field 23 comes back to field 1.
        KindKeys{"DownWrapsToTheFirstField", "{F9}{UP}{DOWN}N{F9}", "C,NM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,"},
        // Tab from field 22 (mode of kind 10) goes to field 23.
        KindKeys{"TabFromField22ToField23", "{F9}{UP}{SHIFT-TAB}O{TAB}N{F9}",
                 "C,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AO,NM,"},
        // Letters other than the field's values are not taken; F1 shows the
        // help page until Esc and the edit goes on.
        KindKeys{"OnlyValueKeysAndHelp", "{F9}XZ{F1}Q{ESC}n{TAB}{TAB}X{F9}",
                 "C,NM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,"},
        // Back to the drive screen and forward again keeps what was chosen.
        KindKeys{"EscKeepsTheChoices", "{F9}{TAB}C{TAB}{ESC}{F9}{F9}", "C,AC,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,"},
        // Esc drops the edit of the field it ends.
        KindKeys{"EscDropsTheCurrentEdit", "{F9}{TAB}C{TAB}N{ESC}{F9}{F9}",
                 "C,AC,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,"}),
    [](const ::testing::TestParamInfo<KindKeys>& i) { return std::string(i.param.name); });

TEST(Dialog, LowerCaseDriveIsStoredAsCapital) {
    WorkDir w;
    w.copySource(SAMPLE, "DISK/VESKDIF.001");
    r83test::Result r = w.r83("d{ENTER}{F9}", {"--drive=D:" + (w / "DISK").string()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(w.read("DIFPRM.XMT"), paramLine("D,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,"));
}

TEST(Dialog, UnusableDriveShowsMessage310AndStaysInTheField) {
    WorkDir w;
    w.copySource(SAMPLE, "VESKDIF.001");
    // Q is not mapped: message 310 waits for a key, then C is typed.
    r83test::Result r = w.r83("Q{ENTER}xC{ENTER}{F9}", {"--screen=SCREENS.TXT"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(w.read("SCREENS.TXT").find("That drive cannot be used."), std::string::npos);
    EXPECT_EQ(w.read("DIFPRM.XMT"), paramLine(ALL_AM));
}

TEST(Dialog, MissingFirstVolumeShowsMessage325AndEndsNormally) {
    WorkDir w;
    expectNoLoad(w, w.r83("{F9}{F9}x", {"--screen=SCREENS.TXT"}));
    EXPECT_NE(w.read("SCREENS.TXT").find("The interchange volume cannot be"), std::string::npos);
}

TEST(Dialog, EscAtTheDiskettePromptEndsWithoutReport) {
    WorkDir w;
    w.copySource(SAMPLE, "FLOPPY/VESKDIF.001");
    expectNoLoad(w, w.r83("A{ENTER}{F9}{ESC}", {"--drive=A:" + (w / "FLOPPY").string()}));
}

TEST(MainFlow, EmptyTailIsAskedForOnTheConsole) {
    WorkDir w;
    w.copySource(SAMPLE, "VESKDIF.001");
    r83test::Result r = w.r83(std::string("SYS ") + r83test::PRINTER + "{ENTER}{F9}{F9}", {}, {});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("PROGRAM_TAIL: "), std::string::npos) << r.out;
    EXPECT_EQ(w.read("DIFPRM.XMT"), paramLine(ALL_AM));
}

// The first item is stored before the file ends inside the second.
const std::string CUT_INSIDE_AN_ITEM = "V3.2\r\n$GROUP DTINV CUT\r\n$DITEM\r\n$DETAIL DSYNONYM A\r\n$$\r\n"
                                       "$DITEM\r\n$DETAIL DSYNONYM B\r\n$END\r\n";

TEST(MainFlow, FatalLoadErrorEndsWithStatus1AndNoParameterFile) {
    WorkDir w;
    w.write("VESKDIF.001", CUT_INSIDE_AN_ITEM);
    r83test::Result r = w.r83("{F9}{F9}");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Unexpected end of file"), std::string::npos) << r.out;
    EXPECT_FALSE(w.exists("DIFPRM.XMT"));
    // The database is as it was: nothing of the broken load is kept.
    EXPECT_EQ(w.dump().find("record DITEM"), std::string::npos);
}

// The files of a work directory, by name.
std::string listing(const WorkDir& w) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(w.path())) names.insert(e.path().filename());
    std::string list;
    for (const std::string& n : names) list += n + "\n";
    return list;
}

// The error report of a broken load goes to a full disk, or to a pipe whose
// reader has gone (as after `| head -c1`): the loader still ends as it does
// when its output is read (status 1, the load rolled back, nothing else left
// behind) and says on stderr how much of its output was lost and why.
TEST(MainFlow, AnErrorReportThatCannotReachStdoutIsSaidAndTheRunEndsAsUsual) {
    const std::string r83 = WB_BIN_DIR "/r83 --keys={F9}{F9} --date=1987-03-10 --db=VESK.DES "
                            "--lpt1=REPORT.TXT -- SYS NOPTR </dev/null";
    WorkDir read;
    read.write("VESKDIF.001", CUT_INSIDE_AN_ITEM);
    ASSERT_EQ(r83test::runCommand("cd " + read.path().string() + " && " + r83 + " >OUT.TXT").status, 1);
    const std::string bytes = std::to_string(read.read("OUT.TXT").size());
    std::filesystem::remove(read / "OUT.TXT");
    struct Case { std::string run, cause; };
    for (const Case& c : {Case{"{ " + r83 + " >/dev/full; echo rc=$?; }", "No space left on device"},
                          Case{"sh " WB_SOURCE_DIR "/tests/pc/closedpipe.sh " + r83, "Broken pipe"}}) {
        SCOPED_TRACE(c.cause);
        WorkDir w;
        w.write("VESKDIF.001", CUT_INSIDE_AN_ITEM);
        r83test::Result r = r83test::runCommand("cd " + w.path().string() + " && " + c.run);
        EXPECT_EQ(r.out, "r83: stdout: " + bytes + " bytes could not be written (" + c.cause + ")\nrc=1\n");
        EXPECT_EQ(listing(w), listing(read));
        EXPECT_EQ(w.dump().find("record DITEM"), std::string::npos);
    }
    // The help alike.
    const std::string help = std::to_string(r83test::runCommand(WB_BIN_DIR "/r83 --help").out.size());
    for (const Case& c : {Case{"{ " WB_BIN_DIR "/r83 --help >/dev/full; echo rc=$?; }", "No space left on device"},
                          Case{"sh " WB_SOURCE_DIR "/tests/pc/closedpipe.sh " WB_BIN_DIR "/r83 --help", "Broken pipe"}})
        EXPECT_EQ(r83test::runCommand(c.run).out,
                  "r83: stdout: " + help + " bytes could not be written (" + c.cause + ")\nrc=1\n");
}

TEST(MainFlow, FatalDatabaseErrorDuringTheLoadDeletesTheParameterFile) {
    WorkDir w;
    const std::string oneItem = "V3.2\r\n$GROUP DTINV G\r\n$DITEM\r\n$DETAIL DSYNONYM ONE\r\n$$\r\n$GROUPEND\r\n$END\r\n";
    w.write("VESKDIF.001", oneItem);
    ASSERT_EQ(w.r83("{F9}{F9}").status, 0);
    // The stored item is given the last reference number, so that the next
    // item created ends the load with "Reference number overflow".
    r83test::Result edited = r83test::runCommand("sqlite3 " + (w / "VESK.DES").string() +
                                                 " \"update DITEM set DIREF='99999'\"");
    if (edited.status != 0) GTEST_SKIP() << "no sqlite3 shell: " << edited.out;
    const std::string before = w.dump();
    w.write("VESKDIF.001", oneItem.substr(0, oneItem.find("ONE")) + "TWO" +
                               oneItem.substr(oneItem.find("ONE") + 3));
    r83test::Result r = w.r83("{F9}{F9}{ENTER}");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Kiro-Vane error"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("5010"), std::string::npos) << r.out;
    EXPECT_FALSE(w.exists("DIFPRM.XMT"));
    EXPECT_EQ(w.dump(), before);  // rolled back: no load took place
}

TEST(MainFlow, LoadAbandonedAtTheSecondDisketteCommits) {
    WorkDir w;
    w.write("FLOPPY/VESKDIF.001",
            "V3.2\r\n$GROUP DTINV A\r\n$DITEM\r\n$DETAIL DSYNONYM ONE\r\n$$\r\n$DITEM\r\n$DETAIL DSYNONYM TWO\r\n");
    // Esc at the prompt for volume 2, then Enter at "Load Abandoned".
    r83test::Result r = w.r83("A{ENTER}{F9}{ENTER}{ESC}x{ENTER}",
                              {"--drive=A:" + (w / "FLOPPY").string(), "--screen=SCREENS.TXT"});
    expectNoLoad(w, r);
    EXPECT_NE(w.read("SCREENS.TXT").find("Load Abandoned"), std::string::npos);
    EXPECT_NE(w.dump().find("\"ONE\""), std::string::npos);
}

TEST(MainFlow, NoDatabaseManagerShowsTheFatalErrorScreenFirst) {
    WorkDir w;
    r83test::Result r = w.r83("{ENTER}", {"--no-db", "--screen=SCREENS.TXT"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("DBCHECK - Unexpected database status code"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Kiro-Vane error"), std::string::npos);
    EXPECT_EQ(w.read("SCREENS.TXT").find("DESIGN INTERCHANGE LOAD"), std::string::npos);
}

}  // namespace
