// End to end: basedemo on the sample system directory, driven by key scripts.
// The screens come in the colours of PARAMS.DAT's S1 and S2 lines; a missing
// parameter file gives the fatal-error screen and its report, a missing message
// file the run time's error report, both with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "basefixture.h"
#include "tests/support/Snapshots.h"

namespace {

namespace fs = std::filesystem;
using basefixture::readFile;
using basefixture::runProgram;
using basefixture::TempDir;

const std::string SYS = std::string(WB_BUILD_DIR) + "/sys";

// The program's words for the system directory `dir`, on a drive of its own.
std::string onDrive(const std::string& dir) {
    return basefixture::driveOption(dir) + " " + basefixture::DRIVE;
}

// The 18 attributes of the sample's S1 and S2 lines.
std::vector<int> sampleColours() {
    std::vector<int> table(18, 0);
    std::istringstream in(readFile(SYS + "/PARAMS.DAT"));
    std::string line;
    while (std::getline(in, line)) {
        int first = line.rfind("S1", 0) == 0 ? 0 : line.rfind("S2", 0) == 0 ? 9 : -1;
        if (first < 0) continue;
        for (int k = 0; k < 9; ++k) table[size_t(first + k)] = std::stoi(line.substr(size_t(3 + 4 * k), 3)) % 256;
    }
    return table;
}

using testsupport::Snapshot;
const auto snapshots = testsupport::readSnapshots;

int attr(const Snapshot& s, int row, int col) {
    return std::stoi(s.rows[size_t(row)].substr(size_t(2 * col), 2), nullptr, 16);
}

struct BaseDemo : ::testing::Test {
    TempDir work;
    std::vector<int> colour = sampleColours();
    std::string copySys(bool params, bool messages) const {
        std::string dir = work.path() + "/sys";
        fs::create_directories(dir);
        if (params) fs::copy_file(SYS + "/PARAMS.DAT", dir + "/PARAMS.DAT");
        if (messages) fs::copy_file(SYS + "/MSFILE.QX", dir + "/MSFILE.QX");
        return dir;
    }
};

TEST_F(BaseDemo, ScreensInTheConfiguredColours) {
    ASSERT_TRUE(fs::exists(SYS + "/MSFILE.QX")) << "the sample system directory is built";
    std::string text = work.path() + "/screen.txt", attrs = work.path() + "/attr.txt";
    auto r = runProgram("basedemo", "--keys=x{ENTER}{F1}{F9}{ESC}{ESC} --screen=" + text +
                                        " --screen-attr=" + attrs + " " + onDrive(SYS));
    EXPECT_EQ(r.status, 0) << r.out;
    auto t = snapshots(text), a = snapshots(attrs);
    ASSERT_EQ(t.size(), 7u);
    ASSERT_EQ(a.size(), 7u);

    // The drive screen, waiting in its field.
    EXPECT_EQ(t[0].header, "--- screen 1: waiting for key, cursor 3,50");
    EXPECT_NE(t[0].rows[3].find("Drive of the design interchange file : C"), std::string::npos)
        << t[0].rows[3];
    EXPECT_EQ(attr(a[0], 3, 50), colour[3]) << "input field";
    EXPECT_EQ(attr(a[0], 3, 11), colour[0]) << "text";
    EXPECT_EQ(attr(a[0], 0, 0), colour[1]) << "title bar";
    EXPECT_EQ(attr(a[0], 12, 70), colour[10]) << "background";

    // The letter typed in small shows as a capital in the field; the cursor stays.
    EXPECT_EQ(t[1].rows[3].substr(50, 1), "X");
    EXPECT_EQ(t[1].header, "--- screen 2: waiting for key, cursor 3,50");

    // The kinds screen.
    EXPECT_EQ(t[2].rows[3].substr(45, 1), "X");
    EXPECT_EQ(attr(a[2], 3, 45), colour[5]) << "highlighted drive";
    EXPECT_EQ(t[2].rows[9].substr(36, 1), "A");
    EXPECT_EQ(attr(a[2], 9, 36), colour[3]);
    EXPECT_EQ(attr(a[2], 20, 56), colour[10]) << "kind 11 has no mode field";
    EXPECT_EQ(attr(a[2], 22, 0), colour[10]) << "message line";

    // The help page over a saved screen: F9 there only beeps.
    EXPECT_NE(t[3].rows[0].find("HELP: KINDS OF DESIGN OBJECT"), std::string::npos);
    EXPECT_EQ(attr(a[3], 0, 2), colour[9]);
    EXPECT_EQ(attr(a[3], 12, 79), colour[2]);
    EXPECT_EQ(t[4].rows, t[3].rows);

    // Back on the kinds screen exactly as before.
    EXPECT_EQ(t[5].rows, t[2].rows);
    EXPECT_EQ(a[5].rows, a[2].rows);
    EXPECT_EQ(t[5].header, "--- screen 6: waiting for key, cursor 9,36");
    EXPECT_EQ(t[6].header, "--- screen 7: exit 0");
}

TEST_F(BaseDemo, MissingParameterFileGivesTheFatalErrorScreen) {
    std::string dir = copySys(false, true);
    auto r = runProgram("basedemo", "--keys=a{ESC}{ENTER} " + onDrive(dir));
    std::string expected(30, '\n');
    expected += std::string(47, '*') + "\n";
    expected += "*****     B00  KIRO-VANE FATAL ERROR      *****\n";
    expected += std::string(47, '*') + "\n\n";
    expected += "Error code    :             16\n";
    expected += "Database code :              0\n";
    expected += "Description   : System parameter file missing\n\n\n";
    expected += "\xE2\x97\x84\xE2\x94\x98 to continue ";
    expected += "\n? Error: Kiro-Vane error\n  Error Code 5016\n";
    expected += "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 1);
}

TEST_F(BaseDemo, FatalErrorWithDatabaseStatus) {
    auto r = runProgram("basedemo", "--keys=C{ENTER}{F9}{ENTER} " + onDrive(SYS));
    EXPECT_NE(r.out.find("Error code    :              5\nDatabase code :             17\n"
                         "Description   : DBCHECK - Unexpected database status code\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n? Error: Kiro-Vane error\n  Error Code 5005, Status  0011\nPC = "),
              std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
}

TEST_F(BaseDemo, MissingMessageFileStopsWithItsReport) {
    std::string dir = copySys(true, false);
    auto r = runProgram("basedemo", "--keys={ENTER} " + onDrive(dir));
    EXPECT_EQ(r.out, "\n? Error: Message file missing\n  Error Code 5000\n"
                     "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(BaseDemo, SmallMemoryCannotSaveTheScreen) {
    auto r = runProgram("basedemo", "--memory=2000 --keys=C{ENTER}{F1}{ESC}{ESC} " + onDrive(SYS));
    EXPECT_NE(r.out.find("\n? Error: No memory left to save screen\n  Error Code 5001\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.status, 1);
}

}  // namespace
