// Start-up: the colour lines of PARAMS.DAT, the forms' attributes, the keyboard
// sets and the message file; the fatal-error screen and its report.
#include <gtest/gtest.h>

#include "base/DSX003.h"
#include "base/DSX999.h"
#include "base/FMX000.h"
#include "base/KBX001.h"
#include "base/SYX000.h"
#include "base/DSX000.h"
#include "basefixture.h"
#include "pc/testmachine.h"

using namespace base;

namespace {

// Reads the whole table as int, so that a failed comparison prints numbers and not characters.
std::vector<int> colours() {
    std::vector<int> v;
    for (int16_t i = 0; i < COLOUR_COUNT; ++i) {
        uint8_t a;
        DS_GETCOLOUR(i, a);
        v.push_back(a);
    }
    return v;
}

// Gives all entries one value. A value other than 0 lets a test tell an entry that was set to 0
// from one that was not touched.
void clearColours(uint8_t value = 0) {
    for (int16_t i = 0; i < COLOUR_COUNT; ++i) DS_SETCOLOUR(value, i);
}

// Runs `body`, which ends the program; gives the exit code and what went to stdout.
template <typename Body>
std::pair<int, std::string> stopped(Body body) {
    ::testing::internal::CaptureStdout();
    // Remains -1 when the body returns without ending the program, which no test here accepts.
    int code = -1;
    try {
        body();
    } catch (const pc::ProgramExit& e) {
        code = e.code;
    }
    // Capture has to end on both paths, with or without the exception, or the next capture would
    // fail.
    return {code, ::testing::internal::GetCapturedStdout()};
}

// S1 fills entries 0 to 8 and S2 entries 9 to 17. Each value is three characters, worked out as
// decimal digits and kept modulo 256: 300 gives 44, and in 0A0 the A counts as 17 (its distance
// from '0'), giving 170. A value with fewer than three characters, such as the 03 at a line's end,
// is not stored and its entry keeps the old colour.
TEST(ParameterFile, ColourLines) {
    const struct {
        const char* what;
        std::string file;
        std::vector<int> expected;  // 18 entries, from all entries 0x55 before
    } cases[] = {
        {"S1 and S2", "S1 112 007 015 079 031 014 120 112 007\r\nS2 001 002 003 004 005 006 007 008 009\r\n",
         {112, 7, 15, 79, 31, 14, 120, 112, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"TAB separators", "S1\t112\t007\t015\t079\t031\t014\t120\t112\t007\r\n",
         {112, 7, 15, 79, 31, 14, 120, 112, 7, 85, 85, 85, 85, 85, 85, 85, 85, 85}},
        {"several blanks, LF alone", "S2    010 020 030 040 050 060 070 080 090\n",
         {85, 85, 85, 85, 85, 85, 85, 85, 85, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"300 gives 44, 0A0 gives 170", "S1 300 0A0 255 256 000 999 000 000 001\r\n",
         {44, 170, 255, 0, 0, 999 % 256, 0, 0, 1, 85, 85, 85, 85, 85, 85, 85, 85, 85}},
        {"two S2 lines: the second wins",
         "S2 001 001 001 001 001 001 001 001 001\r\nXX\r\nS2 002 002 002 002 002 002 002 002 002\r\n",
         {85, 85, 85, 85, 85, 85, 85, 85, 85, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"small s1 and S1 in column 2 are no colour lines",
         "s1 001 001 001 001 001 001 001 001 001\r\n S1 001 001 001 001 001 001 001 001 001\r\n",
         std::vector<int>(18, 85)},
        {"fewer than nine values leave the rest", "S1 001 002 03\r\nS2\r\nS\r\n",
         {1, 2, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85}},
        {"other keys are skipped", "PL 066\r\nS3 001 002\r\nS1 001 002 003 004 005 006 007 008 009\r\n",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 85, 85, 85, 85, 85, 85, 85, 85, 85}},
        {"Ctrl-Z ends the file", "S1 001 001 001 001 001 001 001 001 001\r\n\x1AS2 002 002 002 002 002 002 002 002 002\r\n",
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 85, 85, 85, 85, 85, 85, 85, 85, 85}},
        {"a line beyond 255 characters is cut there",
         "S1 " + std::string(300, ' ') + "001\r\nS2 004 004 004 004 004 004 004 004 004",
         {85, 85, 85, 85, 85, 85, 85, 85, 85, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    };
    for (const auto& c : cases) {
        // A new directory for each case, declared before the machine that maps it as a drive, so
        // it outlives that machine.
        basefixture::TempDir dir;
        pc::TestMachine machine({basefixture::driveOption(dir.path())});
        dir.write("PARAMS.DAT", c.file);
        // 85 is 0x55, the mark of an untouched entry in the expected lists. It has to be set
        // before the file is read.
        clearColours(85);
        FM_READPARAMS(basefixture::DRIVE);
        EXPECT_EQ(colours(), c.expected) << c.what;
    }
}

TEST(ParameterFile, WithoutColourLinesEverythingStaysZero) {
    basefixture::TempDir dir;
    pc::TestMachine machine({basefixture::driveOption(dir.path())});
    dir.write("PARAMS.DAT", std::string("PC 080\r\n"));
    // Start from zeros here: a file with none of the two keys must leave the table as it was.
    clearColours();
    FM_READPARAMS(basefixture::DRIVE);
    EXPECT_EQ(colours(), std::vector<int>(18, 0));
}

// Holds only the directory; the tests build their own machines because some need scripted keys and
// others do not.
struct Startup : ::testing::Test {
    basefixture::TempDir dir;
    // Writes either file or leaves it out, to choose where start-up stops. Entry i of the colour
    // table gets the value i, so an attribute taken from the table tells which entry it came from.
    // The message file is 82 * 52 = 4264 zero bytes, as these tests need it to be present but look
    // at none of its text.
    void writeSystem(bool params, bool messages) {
        if (params)
            dir.write("PARAMS.DAT", std::string("S1 000 001 002 003 004 005 006 007 008\r\n"
                                                "S2 009 010 011 012 013 014 015 016 017\r\n"));
        if (messages) dir.write("MSFILE.QX", std::vector<uint8_t>(82 * 52, 0));
    }
};

TEST_F(Startup, FillsSetsAttributesAndOpensTheMessageFile) {
    pc::TestMachine machine({basefixture::driveOption(dir.path())});
    writeSystem(true, true);
    // Upper-case mode is switched on first so that the check below shows start-up switching it
    // off.
    KB_UPPERON();
    FM_STARTUP(basefixture::DRIVE);
    // As each colour equals its index, these values are the table positions: the field attribute
    // comes from entry 3, the background from entry 10.
    EXPECT_EQ(FM_FIELDATTR, 3);
    EXPECT_EQ(FM_BACKATTR, 10);
    EXPECT_EQ(FM_ATTR4, 4);
    EXPECT_EQ(FM_HIGHATTR, 5);
    EXPECT_EQ(FM_PROMPTATTR, 6);
    EXPECT_FALSE(KB_UPPERMODE);
    EXPECT_TRUE(DS_VIDEOSTATE.visible);
    // Each row has one member and one near miss of a set. The path set takes the backslash and the
    // colon but not the slash or the dot, the printable set ends at 125, and the underscore
    // belongs to the punctuation set, not to the alphanumeric one.
    const struct { const CharSet& set; int in, out; } sets[] = {
        {KB_LOWERSET, 'z', 'Z'}, {KB_UPPERSET, 'A', 'a'}, {KB_DIGITSET, '9', 'a'},
        {KB_LETTERSET, 'q', '1'}, {KB_ALNUMSET, '1', '_'}, {KB_PATHSET, '\\', '/'},
        {KB_PATHSET, ':', '.'}, {KB_PRINTSET, 125, 126}, {KB_PUNCTSET, '{', '('},
        {KB_PUNCTSET, '_', 'a'}};
    for (auto s : sets) {
        EXPECT_TRUE(s.set.has(s.in)) << s.in;
        EXPECT_FALSE(s.set.has(s.out)) << s.out;
    }
}

TEST_F(Startup, MissingParameterFileIsFatalErrorSixteenBeforeTheMessageFile) {
    // The fatal-error screen waits for Enter, so the key has to be queued beforehand.
    pc::TestMachine machine({"--keys={ENTER}", basefixture::driveOption(dir.path())});
    // Both files are absent, so the report names whichever is looked for first; the last check
    // makes sure that is the parameter file.
    writeSystem(false, false);
    auto [code, out] = stopped([&] { FM_STARTUP(basefixture::DRIVE); });
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("Error code    :             16\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Description   : System parameter file missing\n"), std::string::npos);
    // The report adds 5000 to the error code: 16 becomes 5016.
    EXPECT_NE(out.find("  Error Code 5016\n"), std::string::npos);
    EXPECT_EQ(out.find("Message file missing"), std::string::npos);
}

TEST_F(Startup, MissingMessageFileStopsAfterTheColours) {
    // No keys are queued: this stop reports directly with code 5000 and does not go through the
    // fatal-error screen.
    pc::TestMachine machine({basefixture::driveOption(dir.path())});
    writeSystem(true, false);
    // Zeroed so that the 17 found at the end can only have come from PARAMS.DAT, read before the
    // message file was missed.
    clearColours();
    auto [code, out] = stopped([&] { FM_STARTUP(basefixture::DRIVE); });
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("? Error: Message file missing\n  Error Code 5000\n"), std::string::npos) << out;
    uint8_t a;
    DS_GETCOLOUR(17, a);
    EXPECT_EQ(a, 17);
}

TEST(FatalScreen, TranscriptAndOnlyEnterContinues) {
    // Three keys that must be refused come before the Enter that is accepted.
    pc::TestMachine machine({"--keys=x{ESC}{F1}{ENTER}"});
    SY_BREAKOFF();
    // The bell counter runs on, so the test compares the difference: one bell each for x, Esc and
    // F1, none for Enter.
    uint32_t bells = bellsSounded();
    auto [code, out] = stopped([] { FM_FATAL(5, 17, "DBCHECK - Unexpected database status code"); });
    std::string expected(30, '\n');
    expected += std::string(47, '*') + "\n";
    expected += "*****     B00  KIRO-VANE FATAL ERROR      *****\n";
    expected += std::string(47, '*') + "\n\n";
    expected += "Error code    :              5\n";
    expected += "Database code :             17\n";
    expected += "Description   : DBCHECK - Unexpected database status code\n\n\n";
    expected += "\xE2\x97\x84\xE2\x94\x98 to continue ";
    // The same numbers appear twice in different forms: error 5 as 5005, and database code 17 as
    // hexadecimal 0011.
    expected += "\n? Error: Kiro-Vane error\n  Error Code 5005, Status  0011\n";
    expected += "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\n";
    EXPECT_EQ(code, 1);
    // The whole output is compared, so any extra or missing line fails, including an echo of the
    // refused keys.
    EXPECT_EQ(out, expected);
    EXPECT_EQ(bellsSounded() - bells, 3u);
}

}  // namespace
