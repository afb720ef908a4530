// The report printer: the bytes it sends to the printer (captured from the
// LPT1 target), page control, attributes and the printer-failure dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LPX000.h"
#include "basefixture.h"
#include "pc/testmachine.h"

using namespace base;

namespace {

// A scratch directory with the printer's pointer and parameter files and the
// LPT1 capture file; the programs see it as a drive of its own.
class LpTest : public ::testing::Test {
protected:
    // A pointer file MATRIX.PTR naming this directory, and its PARAMS.DAT.
    std::string pointerPrinter(const std::string& params, const std::string& heading = "HEADING") {
        dir.write("MATRIX.PTR", basefixture::DRIVE + "\r\nunused\r\n" + heading + "\r\n");
        dir.write("PARAMS.DAT", params);
        return basefixture::DRIVE + "\\MATRIX";
    }
    std::string noPrinterFile() { return basefixture::DRIVE + "\\NONE"; }
    std::string printed() { return basefixture::readFile(lpt); }
    std::string screens() { return basefixture::readFile(dir.path() + "/screens.txt"); }
    std::vector<std::string> machineWords(const std::string& keys = "") {
        std::vector<std::string> w{"--lpt1=" + lpt, "--date=1987-03-05", "--date-order=dmy",
                                   basefixture::driveOption(dir.path())};
        if (!keys.empty()) w.push_back("--keys=" + keys);
        return w;
    }
    // A printer that fails as the fault spec says, Enter or Esc answered by the
    // key script, and the screens the program waited on kept.
    std::vector<std::string> failingPrinter(const std::string& fault, const std::string& keys) {
        return {"--lpt1=fault:" + fault + ":" + lpt, "--keys=" + keys, "--screen=" + dir.path() + "/screens.txt",
                basefixture::driveOption(dir.path())};
    }
    static std::string screenRow(int row) { return basefixture::screenText(row); }

    basefixture::TempDir dir;
    std::string lpt = dir.path() + "/lpt1.out";
};

const std::string INIT = std::string("\x1B@") + "\x1B" "C" + char(66) + "\x1BP";

TEST_F(LpTest, BuiltInCodesWithoutPointerFile) {
    {
        pc::TestMachine m(machineWords());
        LP_SETUP(noPrinterFile());
        const PRINT_CODES& c = LP_CODES();
        EXPECT_EQ(c.pageWidth, 80);
        EXPECT_EQ(c.pageLength, 66);
        EXPECT_EQ(std::string(c.date, 10), "05/03/1987");
        EXPECT_TRUE(c.heading.empty());
        LP_BEGINREPORT();
        LP_PUTTEXT("AB");
        LP_NEWLINE();
        LP_PUTTEXT("C");
        LP_ENDREPORT();
    }
    EXPECT_EQ(printed(), INIT + "AB\r\nC\f");
}

TEST_F(LpTest, DeviceNameIsNoPointerFile) {
    // "PRN.PTR" opens the printer device whatever the extension.
    pc::TestMachine m(machineWords());
    LP_SETUP("PRN");
    EXPECT_EQ(LP_CODES().pageLength, 66);
    EXPECT_EQ(LP_CODES().init, std::string_view("\x1B@"));
}

TEST_F(LpTest, MissingParameterFileStopsTheProgram) {
    dir.write("LOST.PTR", basefixture::DRIVE + "\\nowhere\r\n\r\n\r\n");
    pc::TestMachine m(machineWords());
    try {
        LP_SETUP(basefixture::DRIVE + "\\LOST");
        ADD_FAILURE() << "set-up went on without its parameter file";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += basefixture::screenText(r);
    EXPECT_NE(screen.find("? Error: File not found: " + basefixture::DRIVE + "\\nowhere\\PARAMS.DAT"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("  Error Code    3"), std::string::npos);  // path not found
}

TEST_F(LpTest, AttributesDroppedBeforeAddedInOrder) {
    {
        pc::TestMachine m(machineWords());
        LP_SETUP(noPrinterFile());
        LP_BEGINREPORT();
        LP_PRINTAT(3, "b", PRINT_ATTRS{2, 5});   // bold on
        LP_PRINTAT(5, "d", PRINT_ATTRS{3, 4});   // bold and 5 off, double strike and underline on
        LP_PRINTAT(6, "n", PRINT_ATTRS{5});      // back to the whole-report attribute
        LP_SETATTRS(PRINT_ATTRS{0, 1, 5});       // condensed and expanded
        LP_ENDREPORT();
    }
    std::string expected = INIT + "  " + "\x1B" "E" + "b" + " " + "\x1B" "F" + "\x1BG" +
                           std::string("\x1B-\x01", 3) + "d" + "\x1BH" + std::string("\x1B-\x00", 3) +
                           "\x1BP" + "n" + "\x0F" + std::string("\x1BW\x01", 3) + "\f";
    EXPECT_EQ(printed(), expected);
}

// The load report's way of printing: a heading at the top of every page that
// LP_NEEDLINES starts.
void heading() {
    LP_PRINTAT(1, "HEAD", PRINT_ATTRS{5});
    LP_NEWLINE();
}
void reportLine(const std::string& text) {
    if (LP_NEEDLINES(1)) heading();
    LP_PRINTAT(1, text, PRINT_ATTRS{5});
    LP_NEWLINE();
}

TEST_F(LpTest, PageBreaksRepeatTheHeadingAndOneFormFeedEnds) {
    std::string printer = pointerPrinter("PI 027 064\r\nNL 013 010\r\nTF 012\r\nPC 080\r\nPL 003\r\n");
    {
        pc::TestMachine m(machineWords());
        LP_SETUP(printer);
        EXPECT_EQ(LP_CODES().heading, "HEADING");
        LP_BEGINREPORT();
        heading();
        for (const char* t : {"1", "2", "3", "4", "5"}) reportLine(t);
        LP_ENDREPORT();
        EXPECT_EQ(LP_STATUS().page, 4);
    }
    // Three lines a page; no new-line sequence after the last line of a page.
    EXPECT_EQ(printed(), std::string("\x1B@") + "HEAD\r\n1\r\n2" + "\f" + "HEAD\r\n3\r\n4" + "\f" +
                             "HEAD\r\n5\r\n" + "\f");
}

TEST_F(LpTest, PointerFileCodesOnly) {
    std::string printer = pointerPrinter(
        "S1 031 063 023 112 007 030 027 079 078\r\n"
        "PI 027 064 027 050\r\nNL 013 010\r\nTF 012\r\nBO 027 069\r\nBX 027 070\r\n"
        "NT 027 080\r\nPC 080\r\nPL 066\r\nPT Y\r\n");
    {
        pc::TestMachine m(machineWords());
        LP_SETUP(printer);
        LP_BEGINREPORT();
        LP_PRINTAT(1, "x", PRINT_ATTRS{4, 5});  // underline has no code here
        LP_PRINTAT(2, "y", PRINT_ATTRS{2, 5});
        LP_NEWLINE();
        LP_ENDREPORT();
    }
    EXPECT_EQ(printed(), std::string("\x1B@\x1B" "2") + "\x1B" "C" + char(66) + "\x1BP" + "x" +
                             "\x1B" "E" + "y" + "\r\n" + "\f");
}

TEST_F(LpTest, ParameterLines) {
    struct Case {
        const char* params;
        std::string init;
        std::string bold;
        int16_t width, length;
        bool sendLength;
    };
    const Case cases[] = {
        {"PI 027 064\r\n", "\x1B@", "", 0, 0, false},
        {"PI 027 064\r\nPI\r\n", "", "", 0, 0, false},  // the later line wins; no numbers: empty
        {"PIX 027\r\n", std::string(1, char((100 * (' ' - '0') + 2) & 0xFF)), "", 0, 0, false},
        {"BO 001 002 003 004 005 006 007 008 009 010 011 012\r\n", "", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 0, 0, false},
        {"PC 132\r\nPL 072\r\nPT Y\r\n", "", "", 132, 72, true},
        {"PC 1\r\nPT y\r\npl 066\r\n", "", "", 100, 0, false},   // missing digits count as '0'
        {"PI 300\r\n", std::string(1, char(300 & 0xFF)), "", 0, 0, false},
    };
    for (const Case& c : cases) {
        std::string printer = pointerPrinter(c.params);
        pc::TestMachine m(machineWords());
        LP_SETUP(printer);
        const PRINT_CODES& codes = LP_CODES();
        SCOPED_TRACE(c.params);
        EXPECT_EQ(codes.init.str(), c.init);
        EXPECT_EQ(codes.attrOn[2].str(), c.bold);
        EXPECT_EQ(codes.pageWidth, c.width);
        EXPECT_EQ(codes.pageLength, c.length);
        EXPECT_EQ(codes.sendLength, c.sendLength);
        EXPECT_TRUE(codes.newLine.empty());
        EXPECT_TRUE(codes.attrOn[5].empty());
    }
}

TEST_F(LpTest, NoPageLengthPrintsNothingButTopOfForm) {
    std::string printer = pointerPrinter("TF 012\r\nNL 013 010\r\n");
    {
        pc::TestMachine m(machineWords());
        LP_SETUP(printer);
        LP_BEGINREPORT();
        LP_PUTTEXT("lost");
        LP_PUTFIELD("lost too", 10, 0);
        LP_NEWLINE();
        EXPECT_TRUE(LP_NEEDLINES(1));
        LP_PUTTEXT("lost");
        LP_NEWPAGE();
        LP_ENDREPORT();
    }
    EXPECT_EQ(printed(), "");  // line 1 > 0 lines a page: no text, column stays 1, no new page
}

TEST_F(LpTest, FieldsAreCutAtThePageEdge) {
    {
        pc::TestMachine m(machineWords());
        LP_SETUP(noPrinterFile());
        LP_BEGINREPORT();
        LP_TOCOLUMN(78);
        LP_PUTFIELD("ABCDEFGHIJ", 6, 0);
        EXPECT_EQ(LP_STATUS().column, 81);
        LP_PUTFIELD("more", 5, 0);  // beyond the edge: width 0
        LP_NEWLINE();
        LP_PUTFIELD("ab", 6, 1);
        LP_PUTFIELD("cd", 7, 2);
        LP_PUTFIELD("ef", 4, 3);  // no such mode
        LP_PUTINT(-42, 5);
        LP_PUTINT(12345, 4);      // does not fit
        LP_PUTREPEAT('*', 3);
        LP_PUTREPEAT('*', -1);
        LP_ENDREPORT();
    }
    EXPECT_EQ(printed(), INIT + std::string(77, ' ') + "ABC" + "\r\n" + "    ab" + "  cd   " +
                             "  -42" + "***" + "\f");
}

TEST_F(LpTest, LinesAfterThePageFootAreSuppressed) {
    std::string printer = pointerPrinter("NL 013 010\r\nTF 012\r\nPC 080\r\nPL 002\r\n");
    {
        pc::TestMachine m(machineWords());
        LP_SETUP(printer);
        LP_BEGINREPORT();
        LP_PUTTEXT("1");
        LP_NEWLINE();
        LP_PUTTEXT("2");
        LP_NEWLINE();  // foot of the page: no new-line sequence
        LP_PUTTEXT("3");
        LP_NEWLINE();
        EXPECT_FALSE(LP_NEEDLINES(0));
        EXPECT_TRUE(LP_NEEDLINES(1));
        LP_PUTTEXT("4");
        EXPECT_FALSE(LP_NEEDLINES(2));
        EXPECT_TRUE(LP_NEEDLINES(3));
        LP_ENDREPORT();
    }
    EXPECT_EQ(printed(), "1\r\n2\f4\f");
}

TEST_F(LpTest, FailedPrinterRetriesOnEnter) {
    {
        pc::TestMachine m(failingPrinter("offline,at=6,times=1", "{ENTER}"));
        LP_SETUP(noPrinterFile());
        LP_BEGINREPORT();
        LP_PUTTEXT("ABCD");
        EXPECT_TRUE(LP_STATUS().toPrinter);
        LP_ENDREPORT();
        EXPECT_EQ(screenRow(22), std::string(80, ' '));
    }
    EXPECT_EQ(printed(), INIT + "ABCD\f");
    EXPECT_NE(screens().find("Please check the printer  (◄┘ - Continue/Esc - Output to screen) "),
              std::string::npos);
}

TEST_F(LpTest, EscRedirectsTheReportToTheScreen) {
    {
        pc::TestMachine m(failingPrinter("paperout,at=8", "{ESC}{ENTER}"));
        LP_SETUP(noPrinterFile());
        LP_BEGINREPORT();
        LP_PUTTEXT("ABCD");  // fails at its second character: the whole text is shown
        LP_STATE st = LP_STATUS();
        EXPECT_FALSE(st.toPrinter);
        EXPECT_EQ(st.linesPerPage, 20);
        EXPECT_EQ(st.column, 5);
        EXPECT_EQ(screenRow(0).substr(0, 33), " OUTPUT REDIRECTED FROM PRINTER  ");
        EXPECT_EQ(screenRow(2).substr(0, 5), "ABCD ");
        LP_NEWLINE();
        LP_TOCOLUMN(78);
        LP_PUTTEXT("WXYZ");  // past column 80
        EXPECT_EQ(screenRow(3).substr(76), " WX\x10");
        LP_PUTTEXT("Q");     // column 82
        EXPECT_EQ(screenRow(3).substr(79), "\x10");
        LP_ENDREPORT();      // waits at the page prompt, then restores the screen
        EXPECT_FALSE(LP_CHECKCANCEL());
        EXPECT_EQ(screenRow(0), std::string(80, ' '));
    }
    EXPECT_EQ(printed(), INIT + "A");
    EXPECT_NE(screens().find(" ◄┘ to continue "), std::string::npos);
}

TEST_F(LpTest, EscAtThePagePromptCancels) {
    std::vector<std::string> w{"--lpt1=fault:offline", "--keys={ESC}{ESC}", basefixture::driveOption(dir.path())};
    pc::TestMachine m(w);
    LP_SETUP(noPrinterFile());
    LP_BEGINREPORT();  // the first byte fails: Esc sends the report to the screen
    LP_PUTTEXT("x");
    LP_NEWPAGE();      // Esc at the page prompt
    EXPECT_TRUE(LP_STATUS().cancelled);
    EXPECT_TRUE(LP_CHECKCANCEL());
    EXPECT_EQ(LP_STATUS().page, 2);
}

TEST_F(LpTest, CancellationNotice) {
    {
        pc::TestMachine m(machineWords());
        LP_SETUP(noPrinterFile());
        LP_BEGINREPORT();
        LP_CANCELLED();
    }
    std::string stars(80, '*');
    EXPECT_EQ(printed(), INIT + "\r\n\r\n" + stars + "\r\n" + std::string(24, '*') + "    Report cancelled by user    " +
                             std::string(24, '*') + "\r\n" + stars + "\r\n\f");
}

}  // namespace
