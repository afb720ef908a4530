// The interchange volume files: reading with look-ahead across volumes, the
// diskette prompts on A, the end line, the writer's budget and field writers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/CountedString.h"
#include "base/MSX000.h"
#include "loader/div000.h"
#include "loader_support.h"
#include "pc/dos/dos.h"
#include "pc/testmachine.h"
#include "tests/support/Command.h"

using namespace loadertest;

namespace {

class Volumes : public ::testing::Test {
protected:
    TempDir dir;
    std::string screens = dir.file(".screens");
    std::unique_ptr<pc::TestMachine> machine;

    // A machine with the temporary directory as drive `drive` and a key script.
    void start(char drive, const std::string& keys, std::vector<std::string> more = {}) {
        std::vector<std::string> options = {std::string("--drive=") + drive + ":" + dir.path(),
                                            "--keys=" + keys, "--screen=" + screens};
        options.insert(options.end(), more.begin(), more.end());
        machine = std::make_unique<pc::TestMachine>(options);
        DV_INIT();
        DV_SETVOLUMELIMIT(0);
    }
    // Reads every line up to "$END"; stops at the first non-zero result.
    int16_t readAll(char drive, std::vector<std::string>& lines) {
        base::CountedString<255> line;
        int16_t result = DV_BEGINREAD(drive, line);
        if (result != 0) return result;
        lines.push_back(line.str());
        while (!DV_ATEND()) {
            result = DV_READLINE(line);
            lines.push_back(line.str());
            if (result != 0) return result;
        }
        return 0;
    }
    std::string screenFile() { return readFile(screens); }
};

const std::vector<std::string> kSevenLines = {"V3.2", "AAAAAAAA", "BBBBBBBB", "CCCCCCCC",
                                              "DDDDDDDD", "EEEEEEEE", "$END"};

TEST_F(Volumes, SetWrittenOnDiskettesIsReadOnCWithoutPrompts) {
    // Budget 30: the 8-character lines cost 10, so three fit exactly (the third
    // takes the budget down to 0) and "V3.2" (6) with two more fills volume 1.
    ASSERT_EQ(difwrite(dir.path(), kSevenLines, 30), 0);
    EXPECT_EQ(readFile(dir.file("VESKDIF.001")), crlf({"V3.2", "AAAAAAAA", "BBBBBBBB"}));
    EXPECT_EQ(readFile(dir.file("VESKDIF.002")), crlf({"CCCCCCCC", "DDDDDDDD", "EEEEEEEE"}));
    EXPECT_EQ(readFile(dir.file("VESKDIF.003")), crlf({"$END"}));

    start('C', "");  // no key may be asked for
    std::vector<std::string> lines;
    EXPECT_EQ(readAll('C', lines), 0);
    EXPECT_EQ(lines, std::vector<std::string>(kSevenLines.begin(), kSevenLines.end() - 1));
    EXPECT_EQ(DV_CURRENTVOLUME(), 3);
    EXPECT_EQ(DV_CLOSE(), 0);
}

TEST_F(Volumes, DisketteReadAsksForEachVolume) {
    ASSERT_EQ(difwrite(dir.path(), {"V3.2", "ONE", "TWO", "$END"}, 12), 0);
    ASSERT_TRUE(fileExists(dir.file("VESKDIF.002")));
    start('A', "x{F1}{ENTER}{ENTER}");
    std::vector<std::string> lines;
    EXPECT_EQ(readAll('A', lines), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"V3.2", "ONE", "TWO"}));
    std::string shown = screenFile();
    EXPECT_EQ(countOf(shown, "Please insert diskette 1  (\u25C4\u2518 - continue / Esc - quit)"), 3);
    EXPECT_EQ(countOf(shown, "Please insert diskette 2  (\u25C4\u2518 - continue / Esc - quit)"), 1);
    DV_CLOSE();
}

TEST_F(Volumes, PromptNumberHasOneBlankBeforeOneOrTwoDigits) {
    // One line a volume: 124 volumes, the last holding "$END".
    std::vector<std::string> lines = {"V3.2"};
    for (int i = 2; i <= 123; ++i) lines.push_back("L" + std::to_string(1000 + i));
    lines.push_back("$END");
    ASSERT_EQ(difwrite(dir.path(), lines, 7), 0);
    ASSERT_TRUE(fileExists(dir.file("VESKDIF.124")));
    std::string keys;
    for (int i = 0; i < 124; ++i) keys += "{ENTER}";
    start('A', keys);
    std::vector<std::string> read;
    EXPECT_EQ(readAll('A', read), 0);
    EXPECT_EQ(read.size(), 123u);
    std::string shown = screenFile();
    EXPECT_EQ(countOf(shown, "Please insert diskette 7  ("), 1);
    EXPECT_EQ(countOf(shown, "Please insert diskette 10  ("), 1);
    EXPECT_EQ(countOf(shown, "Please insert diskette 12  ("), 1);
    EXPECT_EQ(countOf(shown, "Please insert diskette123  ("), 1);
    DV_CLOSE();
}

TEST_F(Volumes, EscAtSecondPromptGivesMinusOneWithTheLine) {
    ASSERT_EQ(difwrite(dir.path(), {"V3.2", "ONE", "TWO", "$END"}, 12), 0);
    start('A', "{ENTER}{ESC}");
    base::CountedString<255> line;
    ASSERT_EQ(DV_BEGINREAD('A', line), 0);
    EXPECT_EQ(line, "V3.2");
    // "ONE" is the last line of volume 1: handing it out asks for volume 2.
    EXPECT_EQ(DV_READLINE(line), -1);
    EXPECT_EQ(line, "ONE");
    EXPECT_EQ(DV_CLOSE(), 0);
    EXPECT_TRUE(DV_ATEND());
}

TEST_F(Volumes, EscAtFirstPromptLeavesTheFileClosed) {
    start('A', "{ESC}{ENTER}");
    base::CountedString<255> line;
    EXPECT_EQ(DV_BEGINREAD('A', line), -1);
    EXPECT_TRUE(DV_ATEND());
    // Closed: a new begin is allowed (and now fails to find volume 1 and asks again).
    EXPECT_EQ(DV_BEGINWRITE('A', "V3.2"), 0);
    DV_CLOSE();
}

TEST_F(Volumes, DisketteThatCannotBeUsedIsAskedForAgain) {
    // A volume missing from its diskette (325) and a drive that is not ready
    // (324): the message waits for a key, then the same diskette is asked for
    // again, as often as needed, until Esc.
    struct Case {
        const char* name;
        bool driveReady;
        const char* keys;
        int16_t volume;  // the volume asked for again
        const char* message;
    };
    const std::vector<Case> cases = {
        {"volume missing", true, "{ENTER}{ENTER}x{ENTER}x{ESC}", 2,
         "The interchange volume cannot be opened. Press any key."},
        {"drive not ready", false, "{ENTER}x{ENTER}x{ESC}", 1,
         "The drive is not ready or does not exist. Press any key."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("VESKDIF.001"), crlf({"V3.2", "ONE"}));  // no "$END", no volume 2
        std::filesystem::remove(screens);
        machine = std::make_unique<pc::TestMachine>(std::vector<std::string>{
            "--drive=A:" + (c.driveReady ? dir.path() : dir.file("gone")), std::string("--keys=") + c.keys,
            "--screen=" + screens, sysDriveOption()});
        base::MS_OPEN(sysDir());
        DV_INIT();
        base::CountedString<255> line;
        int16_t result = DV_BEGINREAD('A', line);
        if (c.driveReady) {
            ASSERT_EQ(result, 0);
            result = DV_READLINE(line);  // "ONE" is volume 1's last line
            EXPECT_EQ(line, "ONE");
        }
        EXPECT_EQ(result, -1);
        std::string shown = screenFile();
        // Each message waits for its key; the prompt comes back after each.
        EXPECT_EQ(countOf(shown, c.message), 2) << shown;
        std::string prompt = "Please insert diskette " + std::to_string(c.volume) + "  (";
        EXPECT_EQ(countOf(shown, prompt), 3) << shown;
        DV_CLOSE();
        base::MS_CLOSE();  // the message unit's handle must not outlive this machine
        machine.reset();
    }
}

TEST_F(Volumes, MissingNextVolumeOnCIsAFileError) {
    writeFile(dir.file("VESKDIF.001"), crlf({"V3.2", "ONE"}));
    start('C', "");
    base::CountedString<255> line;
    ASSERT_EQ(DV_BEGINREAD('C', line), 0);
    EXPECT_EQ(DV_READLINE(line), pc::dos::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(line, "ONE");
    DV_CLOSE();
}

TEST_F(Volumes, MissingFirstVolumeOnC) {
    start('C', "");
    base::CountedString<255> line;
    EXPECT_EQ(DV_BEGINREAD('C', line), pc::dos::ERR_FILE_NOT_FOUND);
    EXPECT_TRUE(DV_ATEND());
}

TEST_F(Volumes, OnlyEndLineOrEmptyFirstVolumeIsFatal) {
    for (std::string content : {crlf({"$END"}), std::string()}) {
        writeFile(dir.file("VESKDIF.001"), content);
        start('C', "x{ENTER}");
        base::CountedString<255> line;
        Ending e = runToEnd([&] { DV_BEGINREAD('C', line); });
        EXPECT_TRUE(e.ended);
        std::string shown = screenText();
        EXPECT_NE(shown.find("DIF: Attempt to read beyond end of file"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Kiro-Vane error"), std::string::npos) << shown;
        EXPECT_NE(shown.find("5014"), std::string::npos) << shown;
        machine.reset();
    }
}

TEST_F(Volumes, LongLinesAreCutAndEndLineMustBeExact) {
    std::string longLine(300, 'x');
    longLine[254] = 'y';
    writeFile(dir.file("VESKDIF.001"),
              crlf({"V3.2", longLine, "$END ", "$end", "LAST", "$END", "AFTER"}));
    start('C', "");
    std::vector<std::string> lines;
    EXPECT_EQ(readAll('C', lines), 0);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], longLine.substr(0, 255));
    EXPECT_EQ(lines[2], "$END ");
    EXPECT_EQ(lines[3], "$end");
    EXPECT_EQ(lines[4], "LAST");
    DV_CLOSE();
}

TEST_F(Volumes, WrongStateIsFatal) {
    writeFile(dir.file("VESKDIF.001"), crlf({"V3.2", "$END"}));
    start('C', "{ENTER}{ENTER}");
    base::CountedString<255> line;
    Ending e = runToEnd([&] { DV_READLINE(line); });
    EXPECT_TRUE(e.ended);
    EXPECT_NE(screenText().find("DIF: File status error"), std::string::npos);
    machine.reset();
    start('C', "{ENTER}");
    ASSERT_EQ(DV_BEGINREAD('C', line), 0);
    e = runToEnd([&] { DV_BEGINWRITE('C', "V3.2"); });
    EXPECT_TRUE(e.ended);
    EXPECT_NE(screenText().find("DIF: File status error"), std::string::npos);
}

TEST_F(Volumes, FieldWritersComposeTheirLines) {
    start('C', "", {"--date-order=dmy"});
    ASSERT_EQ(DV_BEGINWRITE('C', "V3.2"), 0);
    EXPECT_TRUE(DV_ATEND());  // writing, not reading
    EXPECT_EQ(DV_WRITETEXT("%TEXT", "a b  c"), 0);
    EXPECT_EQ(DV_WRITEQUOTED("%QUOTED", "it's"), 0);
    EXPECT_EQ(DV_WRITEQUOTED("%NONE", ""), 0);
    EXPECT_EQ(DV_WRITECHAR("%CHAR", 'Y'), 0);
    EXPECT_EQ(DV_WRITECHAR("%NONE", ' '), 0);
    EXPECT_EQ(DV_WRITENUMBER("%NUMBER", -5), 0);
    EXPECT_EQ(DV_WRITENUMBER("%NUMBER", 32767), 0);
    EXPECT_EQ(DV_WRITENUMBER("%NONE", 0), 0);
    EXPECT_EQ(DV_WRITEYESNO("%NONE", 'N'), 0);
    EXPECT_EQ(DV_WRITEYESNO("%YESNO", 'Y'), 0);
    EXPECT_EQ(DV_WRITEDATE("%DATE", "05/03/1987"), 0);
    EXPECT_EQ(DV_WRITETEXT("%LONG", std::string(300, 'z')), 0);
    EXPECT_EQ(DV_WRITELINE("$END"), 0);
    EXPECT_EQ(DV_CLOSE(), 0);
    EXPECT_EQ(readFile(dir.file("VESKDIF.001")),
              crlf({"V3.2", "%TEXT a b  c", "%QUOTED 'it's'", "%CHAR Y", "%NUMBER     -5",
                    "%NUMBER  32767", "%YESNO Y", "%DATE 19870305",
                    "%LONG " + std::string(249, 'z'), "$END"}));
}

TEST_F(Volumes, BudgetIsFreeSpaceLessTwoClusters) {
    start('C', "");
    pc::dos::DiskFree f = pc::dos::diskFree(3);
    ASSERT_EQ(f.err, 0);
    ASSERT_EQ(DV_BEGINWRITE('C', "V3.2"), 0);
    int32_t expected = (int32_t(f.freeClusters) - 2) * int32_t(f.sectorsPerCluster * f.bytesPerSector);
    // The free space may move a little while the test runs.
    EXPECT_NEAR(double(DV_REMAINING() + 6), double(expected), 64.0 * 1024 * 1024);
    DV_CLOSE();
}

TEST_F(Volumes, FullBudgetOnCReturnsEightAndKeepsTheVolume) {
    start('C', "");
    DV_SETVOLUMELIMIT(20);
    ASSERT_EQ(DV_BEGINWRITE('C', "V3.2"), 0);     // costs 6: 14 left
    EXPECT_EQ(DV_WRITELINE("0123456789ABC"), 8);  // costs 15: not written
    EXPECT_EQ(DV_REMAINING(), 14);
    EXPECT_EQ(DV_WRITELINE("0123456789AB"), 0);   // costs exactly what is left
    EXPECT_EQ(DV_REMAINING(), 0);
    EXPECT_EQ(DV_WRITELINE(""), 8);
    EXPECT_EQ(DV_CURRENTVOLUME(), 1);
    DV_CLOSE();
    EXPECT_EQ(readFile(dir.file("VESKDIF.001")), crlf({"V3.2", "0123456789AB"}));
}

TEST_F(Volumes, DisketteWriterAsksForTheNextDisketteAndClearsAnOldVolume) {
    writeFile(dir.file("VESKDIF.007"), "old volume\r\n");
    start('A', "{ENTER}{ENTER}");
    DV_SETVOLUMELIMIT(12);
    ASSERT_EQ(DV_BEGINWRITE('A', "V3.2"), 0);  // the old VESKDIF.007 goes first
    EXPECT_FALSE(fileExists(dir.file("VESKDIF.007")));
    EXPECT_EQ(DV_WRITELINE("ONE"), 0);     // 6 + 5 = 11
    EXPECT_EQ(DV_CURRENTVOLUME(), 1);
    EXPECT_EQ(DV_WRITELINE("TWO"), 0);     // does not fit: diskette 2
    EXPECT_EQ(DV_CURRENTVOLUME(), 2);
    EXPECT_EQ(DV_REMAINING(), 7);
    DV_CLOSE();
    // On the stand-in both "diskettes" are the same directory: the second
    // diskette's old volume file was VESKDIF.001.
    EXPECT_FALSE(fileExists(dir.file("VESKDIF.001")));
    EXPECT_EQ(readFile(dir.file("VESKDIF.002")), crlf({"TWO"}));
    std::string shown = screenFile();
    EXPECT_EQ(countOf(shown, "Please insert diskette 1  ("), 1);
    EXPECT_EQ(countOf(shown, "Please insert diskette 2  ("), 1);
}

}  // namespace

namespace {

int shell(const std::string& cmd) { return testsupport::runCommand(cmd).status; }

TEST(Difwrite, HelpAndRefusals) {
    TempDir dir;
    std::string tool = std::string(WB_BIN_DIR) + "/difwrite";
    std::string out = dir.file("out.txt");
    EXPECT_EQ(shell(tool + " --help > " + out), 0);
    EXPECT_NE(readFile(out).find("LINES DRIVE [--capacity=BYTES]"), std::string::npos);
    writeFile(dir.file("lines.txt"), "V3.2\nAAAAAAAA\n$END\n");
    EXPECT_EQ(shell(tool + " --drive=C:" + dir.path() + " --keys= " + dir.file("lines.txt") +
                    " 7 2> " + out),
              1);
    EXPECT_NE(readFile(out).find("DRIVE is a drive letter"), std::string::npos);
    // On C a single volume: a line beyond the budget is a write error (8).
    EXPECT_EQ(shell(tool + " --drive=C:" + dir.path() + " --keys= " + dir.file("lines.txt") +
                    " C --capacity=10 2> " + out),
              1);
    EXPECT_NE(readFile(out).find("status 8"), std::string::npos) << readFile(out);
    EXPECT_FALSE(fileExists(dir.file("VESKDIF.001")));   // no half volume left behind
    // Esc at the second diskette's prompt: neither volume is kept.
    std::string disk = dir.file("A");
    std::filesystem::create_directory(disk);
    EXPECT_EQ(shell(tool + " --drive=A:" + disk + " '--keys={ENTER}{ESC}' " + dir.file("lines.txt") +
                    " A --capacity=12 2> " + out),
              2);
    EXPECT_NE(readFile(out).find("quit at the diskette prompt"), std::string::npos) << readFile(out);
    EXPECT_TRUE(std::filesystem::is_empty(disk));
    EXPECT_EQ(shell(tool + " --drive=C:" + dir.path() + " --keys= " + dir.file("lines.txt") +
                    " C 2> " + out),
              0);
    EXPECT_EQ(readFile(dir.file("VESKDIF.001")), crlf({"V3.2", "AAAAAAAA", "$END"}));
}

}  // namespace
