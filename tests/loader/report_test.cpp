// The load report: the bytes sent to the printer for the heading, the section,
// object and link lines, each exception block, the version messages, and the
// heading repeated after a page break. The printer's codes come from a pointer
// file whose parameter file gives readable markers for the attributes:
// bold '[' / ']', double strike '<' / '>', CR LF new lines and a form feed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/LPX000.h"
#include "base/MSX000.h"
#include "loader/LOADREP.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "loader_support.h"
#include "pc/testmachine.h"

using namespace loadertest;

namespace {

const std::string NL = "\r\n";
std::string sp(int n) { return std::string(size_t(n), ' '); }

class Report : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<pc::TestMachine> machine;

    void start(int pageLength = 66) {
        std::filesystem::remove(dir.file("lpt1.out"));  // the printer file is appended to
        std::filesystem::create_directories(dir.file("PRT"));
        writeFile(dir.file("LASER.PTR"), crlf({"C:\\PRT", "not used", "TEST HEADING"}));
        char pl[16];
        std::snprintf(pl, sizeof pl, "PL %03d", pageLength);
        writeFile(dir.file("PRT/PARAMS.DAT"),
                  crlf({"NL 013 010", "TF 012", "PC 080", pl, "BO 091", "BX 093", "DO 060",
                        "DX 062"}));
        machine = std::make_unique<pc::TestMachine>(std::vector<std::string>{
            "--drive=C:" + dir.path(), "--lpt1=" + dir.file("lpt1.out"), "--date=1987-03-05",
            "--date-order=dmy", "--keys=", sysDriveOption()});
        DL_INITGLOBALS();
        DL_INITNAMES();
        base::LP_SETUP("LASER");
        DL_REPRESET();
    }
    std::string printed() {
        DL_REPEND();
        machine.reset();
        return readFile(dir.file("lpt1.out"));
    }
    // The heading; `before` is what switching to normal attributes sends first.
    static std::string heading(const std::string& before = "") {
        std::string rule(80, '-');
        return before + rule + NL + "<" + sp(29) + "TEST HEADING" + sp(29) + NL + NL + ">" +
               sp(17) + "Design Interchange Load Report" + sp(17) + "Date" + sp(2) +
               "<05/03/1987" + NL + ">" + rule + NL + NL + NL;
    }
    // Section line of DTINV / GROUP1 and the object line of level 1, as the
    // first thing after the heading or after an earlier block.
    static std::string sectionAndObject(const std::string& before = "", bool gap = true) {
        return (gap ? NL + NL : "") + before + "DTINV" + sp(5) + "<GROUP1" + NL + sp(4) +
               ">DITEM" + sp(5) + "<   12" + NL;
    }
    void enterObject() {
        DL_REPSECTION(KIND_DTINV, "GROUP1");
        DL_REPOBJECT(1, "DITEM", "   12");
    }
};

TEST_F(Report, CleanLoadPrintsNothing) {
    start();
    enterObject();
    DL_REPSTATUS(OUTCOME_CREATED);
    EXPECT_FALSE(DL_REPBEGUN());
    EXPECT_EQ(printed(), "");
}

TEST_F(Report, SectionWithOneObject) {
    start();
    enterObject();
    DL_REPAMBIGUOUS();
    EXPECT_TRUE(DL_REPBEGUN());
    EXPECT_EQ(printed(), heading() + NL + sectionAndObject() +
                             ">[** Ambiguous correspondence - item skipped **" + NL + "\f");
}

TEST_F(Report, EachExceptionBlock) {
    struct Case {
        std::string name;
        std::function<void()> report;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"too many links", [] { DL_REPTOOMANYLINKS("EDIORDER"); },
         ">[** Too many links via set EDIORDER **" + NL},
        {"no owner", [] { DL_REPNOOWNER("DSLINKS", "DITEM", "   42"); },
         ">[* Owner DITEM via DSLINKS,    42, not in database *" + NL + "** Object ignored **" + NL},
        {"extension", [] { DL_REPEXTENSION("%DIXTRA"); },
         ">[** Extension ignored - %DIXTRA **" + NL},
        {"too many synonyms", [] { DL_REPTOOMANYSYN(); },
         ">[** Data item has too many synonyms - item ignored **" + NL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        enterObject();
        c.report();
        EXPECT_EQ(printed(), heading() + NL + sectionAndObject() + c.text + "\f");
    }
}

TEST_F(Report, LinkBlockAfterTwoObjectLevels) {
    start();
    enterObject();
    DL_REPOBJECT(2, "DSYNONYM", "CUSTOMER NAME");
    DL_REPLINK("DSLINKS", "", "CUSTNAME");
    DL_REPNOLINK();
    DL_REPLINK("EDIORD", "ORDER", "LINE");
    DL_REPNOLINK();
    std::string level2 = sp(8) + ">DSYNONYM" + sp(2) + "<CUSTOMER NAME" + NL;
    std::string text = ">[** Link object not in database **" + NL;
    // Level 2 was the last reported: the link line starts at column 13. The
    // second block begins in bold, which the section line switches off.
    EXPECT_EQ(printed(), heading() + NL + sectionAndObject() + level2 + sp(12) +
                             ">Link via DSLINKS" + sp(3) + "<CUSTNAME" + NL + text + NL +
                             sectionAndObject("]") + level2 + sp(12) + ">Link via EDIORD" + sp(4) +
                             "<ORDER LINE" + NL + text + "\f");
}

TEST_F(Report, VersionMessagesStandUnderTheHeading) {
    start();
    DL_REPVERSIONHIGH();
    DL_REPPDSIGNORED();
    EXPECT_EQ(printed(), heading() + sp(11) + "[Invalid DIF version for loading PDS." + NL + NL +
                             sp(11) + "All  PDS data in the DIF input file has been IGNORED." + NL +
                             "\f");
}

TEST_F(Report, VersionFormatLines) {
    start();
    DL_REPVERSIONFORMAT();
    DL_REPOLDDATABASE();
    EXPECT_EQ(printed(),
              heading() + sp(11) + "[The correct format for the DIF file version is:" + NL +
                  sp(11) + "Vx.y               on first line, left justified." + NL + sp(11) +
                  "                   where, x is in the range 1..9" + NL + sp(11) +
                  "                          y is in the range 0..9" + NL + sp(11) +
                  "The DIF file has been assumed to be unsuitable" + NL + sp(11) +
                  "for loading PDS data." + NL + sp(11) +
                  "Version of VESK.DES is not suitable for loading PDS data." + NL + "\f");
}

TEST_F(Report, HeadingIsRepeatedAfterEachPageBreak) {
    // 16 lines a page: the heading takes 7 lines (and leaves line 8 next), one
    // block of 3 lines with its 3 blank lines fits once per page.
    start(16);
    enterObject();
    DL_REPAMBIGUOUS();
    DL_REPAMBIGUOUS();
    DL_REPAMBIGUOUS();
    std::string text = ">[** Ambiguous correspondence - item skipped **" + NL;
    // Block 1 takes lines 8 to 13: block 2 (6 lines) does not fit on lines 14
    // to 16 and starts a page, whose heading switches bold off first. Block 2
    // takes lines 8 to 12 of its page (no opening blank line under the
    // heading): block 3 does not fit on lines 13 to 16 and starts the third.
    std::string want = heading() + NL + sectionAndObject() + text +
                       "\f" + heading("]") + sectionAndObject() + text +
                       "\f" + heading("]") + sectionAndObject() + text + "\f";
    std::string got = printed();
    EXPECT_EQ(got, want);
    EXPECT_EQ(countOf(got, "Design Interchange Load Report"), 3);
}

TEST_F(Report, EveryBlockStandsWholeOnItsPage) {
    // Each kind of block, under one and two object levels, on pages of 20 to
    // 31 lines, so that blocks meet the foot of the page at every offset: a
    // block that does not fit whole starts the next page, and none loses a line.
    struct Kind {
        std::string name;
        std::function<void()> report;
        std::string last;   // its last line
    };
    const std::vector<Kind> kinds = {
        {"no link", [] { DL_REPNOLINK(); }, "** Link object not in database **"},
        {"too many links", [] { DL_REPTOOMANYLINKS("EDIORDER"); }, "EDIORDER **"},
        {"ambiguous", [] { DL_REPAMBIGUOUS(); }, "** Ambiguous correspondence - item skipped **"},
        {"no owner", [] { DL_REPNOOWNER("DSLINKS", "DITEM", "   42"); }, "** Object ignored **"},
        {"extension", [] { DL_REPEXTENSION("%DIXTRA"); }, "** Extension ignored - %DIXTRA **"},
        {"too many synonyms", [] { DL_REPTOOMANYSYN(); }, "item ignored **"},
    };
    for (const Kind& k : kinds)
        for (int levels : {1, 2})
            for (int pageLength = 20; pageLength <= 31; ++pageLength) {
                SCOPED_TRACE(k.name + ", " + std::to_string(levels) + " levels, page of " +
                             std::to_string(pageLength));
                start(pageLength);
                enterObject();
                if (levels == 2) DL_REPOBJECT(2, "DSYNONYM", "CUSTOMER NAME");
                DL_REPLINK("DSLINKS", "", "CUSTNAME");
                const int blocks = 3 * pageLength / 6;   // three pages or more
                for (int b = 0; b < blocks; ++b) k.report();
                EXPECT_GE(expectWholeBlocks(printed(), pageLength, "GROUP1", k.last, blocks), 3);
            }
}

TEST_F(Report, FortyAmbiguousItemsOnTheSixtySixLinePage) {
    // Blocks of 6 lines from line 8: the tenth would end on line 67.
    start();
    enterObject();
    for (int b = 0; b < 40; ++b) DL_REPAMBIGUOUS();
    std::string got = printed();
    EXPECT_EQ(expectWholeBlocks(got, 66, "GROUP1", "skipped", 40), 5);
    size_t second = got.find('\f');
    EXPECT_EQ(countOf(got.substr(0, second), "skipped"), 9);
}

TEST_F(Report, LongContextValuesAreCut) {
    start();
    DL_REPSECTION(KIND_RLN, std::string(40, 'g'));
    DL_REPOBJECT(1, "RLN:RAWXYZ", std::string(50, 'n'));
    DL_REPAMBIGUOUS();
    std::string got = printed();
    EXPECT_NE(got.find("RLN" + sp(7) + "<" + std::string(31, 'g') + NL), std::string::npos) << got;
    EXPECT_NE(got.find(">RLN:RAWX" + sp(2) + "<" + std::string(41, 'n') + NL), std::string::npos)
        << got;
}

TEST_F(Report, SectionShowsTheKindsProgressMessage) {
    start();
    base::MS_OPEN(sysDir());
    DL_REPSECTION(KIND_DTINV, "G");
    EXPECT_NE(screenText().find("Loading data items and synonyms ..."), std::string::npos);
    DL_REPSECTION(KIND_NONE, "G");
    EXPECT_EQ(screenText().find("Loading data items and synonyms ..."), std::string::npos);
    EXPECT_EQ(DL_REPCOLUMN(1), 1);
    EXPECT_EQ(DL_REPCOLUMN(4), 13);
}

}  // namespace
