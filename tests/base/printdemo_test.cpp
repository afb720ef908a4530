// End to end: printdemo run as a user would, its console output, exit status
// and printer bytes, on the sample system directory and its printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "basefixture.h"

namespace fs = std::filesystem;
using basefixture::readFile;
using basefixture::runProgram;

namespace {

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// A working directory holding a copy of the sample system directory as SYS.
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override { fs::copy(WB_BUILD_DIR "/sys", sys); }
    // The sample report of `lines` lines on `printer`, printed into report.prn.
    std::string report(const std::string& options, const std::string& printer, int lines) {
        auto r = runProgram("printdemo", "--lpt1=" + dir.path() + "/report.prn " + options + " report " +
                                             dir.path() + " SYS " + printer + " " + std::to_string(lines));
        EXPECT_EQ(r.status, 0) << r.out;
        return readFile(dir.path() + "/report.prn");
    }
    basefixture::TempDir dir;
    std::string sys = dir.path() + "/SYS";
};

TEST_F(DemoTest, MissingDatabaseManagerEndsOnTheFatalScreen) {
    auto r = runProgram("printdemo", "--no-db --keys={ENTER} " + basefixture::driveOption(sys) + " dbcheck " +
                                         basefixture::DRIVE);
    const std::string& out = r.out;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(out.find("*****     B00  KIRO-VANE FATAL ERROR      *****"), std::string::npos) << out;
    EXPECT_NE(out.find("Error code    :              5"), std::string::npos);
    EXPECT_NE(out.find("Database code :             60"), std::string::npos);
    EXPECT_NE(out.find("Description   : DBCHECK - Unexpected database status code"), std::string::npos);
    EXPECT_NE(out.find("? Error: Kiro-Vane error"), std::string::npos);
    EXPECT_NE(out.find("  Error Code 5005, Status  003C"), std::string::npos);
}

const std::string TITLE = "Design Interchange Load Report";

TEST_F(DemoTest, SampleReportOnTheBuiltInCodes) {
    std::string prn = report("--date=1987-03-05 --date-order=dmy", "NOPRINTER", 70);
    // ESC @, the page length (66), the whole-report attribute, then the heading.
    std::string start = std::string("\x1B@\x1B" "C") + char(66) + "\x1BP" + std::string(80, '-') + "\r\n" +
                        "\x1BG" + std::string(70, ' ') + "\r\n\r\n" + "\x1BH" + std::string(17, ' ') + TITLE +
                        std::string(17, ' ') + "Date" + "  " + "\x1BG" + "05/03/1987" + "\r\n" + "\x1BH" +
                        std::string(80, '-') + "\r\n\r\n\r\n";
    EXPECT_EQ(prn.substr(0, start.size()), start);
    EXPECT_EQ(count(prn, TITLE), 2u);  // 70 lines under the heading take two pages
    EXPECT_EQ(count(prn, "\f"), 2u);
    EXPECT_EQ(prn.back(), '\f');
    EXPECT_EQ(count(prn, "** exception **"), 70u);
    EXPECT_EQ(count(prn, "\x1B" "E"), 70u);  // bold on for every exception
}

TEST_F(DemoTest, SampleReportOnThePointerFilesCodes) {
    std::string prn = report("--date=1987-03-05 --date-order=mdy", "SYS/MATRIX", 70);
    std::string start = std::string("\x1B@\x1B" "2" "\x1B" "C") + char(66) + "\x1BP" + std::string(80, '-') + "\r\n" +
                        "\x1BG" + std::string(25, ' ') + "SAMPLE DESIGN OFFICE" + std::string(25, ' ') +
                        "\r\n\r\n" + "\x1BH" + std::string(17, ' ') + TITLE;
    EXPECT_EQ(prn.substr(0, start.size()), start);
    EXPECT_NE(prn.find("03/05/1987"), std::string::npos);
    EXPECT_EQ(count(prn, TITLE), 2u);
    EXPECT_EQ(count(prn, "\f"), 2u);
    EXPECT_EQ(prn.back(), '\f');
}

}  // namespace
