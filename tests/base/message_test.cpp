// The message file: the index, screen commands, texts, the prompt and MS_CHOICE,
// and what an unsound message file does.
#include <gtest/gtest.h>

#include "base/DSX000.h"
#include "base/DSX003.h"
#include "base/DSX999.h"
#include "base/KBX001.h"
#include "base/MSX000.h"
#include "base/SYX000.h"
#include "basefixture.h"
#include "pc/bios/video.h"
#include "pc/testmachine.h"

using namespace base;
using basefixture::attrAt;
using basefixture::MessageFile;
using basefixture::screenText;

namespace {

using Cmd = MessageFile::Command;

// Builds message files byte by byte, opens them with MS_OPEN and checks the screen, cursor, bells
// and exit codes that MS_SHOW and MS_CHOICE produce. The Messages fixture holds a scratch
// directory, a machine that sees it as a drive, and the file under construction. Records and index
// entries must be in place before show(), which writes and opens the file; later messages can go
// straight to MS_SHOW. Tests needing another file or key script per case start their own machine.
// The last test reads the sample file's raw bytes instead.
struct Messages : ::testing::Test {
    // Declared before the machine because members are initialised in this order and the machine's
    // drive option uses the directory's path. Destruction runs the other way, so the machine goes
    // first.
    basefixture::TempDir dir;
    pc::TestMachine machine{std::vector<std::string>{basefixture::driveOption(dir.path())}};
    MessageFile file;

    void SetUp() override {
        // Gives colour index i the attribute 0x10 + i, so an attribute read from the screen tells
        // which index was used: 0x14 means colour 4.
        for (int16_t i = 0; i < COLOUR_COUNT; ++i) DS_SETCOLOUR(uint8_t(0x10 + i), i);
        DS_VIDEOINIT();
        DS_CLEARSCREEN(0x07);
    }
    // Writes the file, opens it and shows message n.
    void show(int n) {
        // Saves the bytes as they stand now. Records or entries added to the file object
        // afterwards do not reach the disk until it is written again.
        dir.write("MSFILE.QX", file.bytes);
        MS_OPEN(basefixture::DRIVE);
        MS_SHOW(int16_t(n));
    }
    int message(int n, const std::vector<std::vector<uint8_t>>& records) {
        // Zero can mark "none yet" because record numbers start at 1. The entry then spans the
        // first to the last record added, which works because they are added one after another.
        int first = 0, last = 0;
        for (const auto& r : records) {
            last = file.add(r);
            if (!first) first = last;
        }
        file.setEntry(n, first, last);
        return first;
    }
};

TEST_F(Messages, TextRecordsWriteInTheirColourAndWrap) {
    std::string forty;
    // Forty letters running through the alphabet make the two halves differ: the first twenty are
    // A to T, the rest U to Z and then A to N. A wrap that repeated or skipped text would show.
    for (int i = 0; i < 40; ++i) forty += char('A' + i % 26);
    message(5, {MessageFile::text(3, 7, 4, "Hello"), MessageFile::text(24, 60, 6, forty)});
    show(5);
    EXPECT_EQ(screenText(3, 7, 5), "Hello");
    EXPECT_EQ(attrAt(3, 7), 0x14);
    EXPECT_EQ(screenText(24, 60, 20), forty.substr(0, 20));
    EXPECT_EQ(screenText(0, 0, 20), forty.substr(20)) << "the last 20 characters on row 0";
    EXPECT_EQ(attrAt(0, 19), 0x16);
}

TEST_F(Messages, EmptyEntriesAndUnsoundNumbersShowNothing) {
    int r = file.add(MessageFile::text(1, 1, 0, "never"));
    file.setEntry(7, 100, 99);   // last below first
    file.setEntry(8, r + 5, r + 6);  // records beyond the end of the file
    file.setEntry(9, 0, 0);      // record 0 does not exist
    show(7);
    MS_SHOW(8);
    MS_SHOW(9);
    // Message numbers run from 1 to 900, so 0, 901 and -3 test just below, just above and a
    // negative number.
    MS_SHOW(0);
    MS_SHOW(901);
    MS_SHOW(-3);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(screenText(row), std::string(80, ' ')) << row;
}

// The message file is outside input: a file shorter than its index, a record
// cut short by the end of the file and an entry whose last record lies far
// beyond the end show what the file holds and nothing more.
TEST(UnsoundMessageFile, ShortFilesShowWhatTheyHold) {
    auto textRecord = [](const std::string& t) { return MessageFile::text(2, 0, 0, t); };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int message;
        std::string shown;  // on row 2 from column 0
    } cases[] = {
        {"an empty file", {}, 1, ""},
        {"index cut after 10 records", [&] {
             MessageFile f;
             // Leaves nine index records of 52 bytes, so the text added below becomes record 10,
             // where a full index would still be going on. Entry 1 lies in the first index record
             // and can still be found.
             f.bytes.resize(9 * 52);
             f.setEntry(1, 10, 10);
             f.add(textRecord("short file"));
             return f.bytes;
         }(), 1, "short file"},
        {"entry in an index record the file does not hold", [&] {
             MessageFile f;
             // Entry 900 belongs in index record 82, while this file ends after record 10, so
             // there is no entry to read.
             f.bytes.resize(10 * 52);
             return f.bytes;
         }(), 900, ""},
        {"last record cut short", [&] {
             MessageFile f;
             int r = f.add(textRecord("whole"));
             f.add(MessageFile::text(2, 10, 0, "cut"));
             // The second text record keeps 42 of its 52 bytes. Its three letters are still within
             // them, yet nothing of it may appear: an incomplete record is dropped whole.
             f.bytes.resize(f.bytes.size() - 10);
             f.setEntry(3, r, r + 1);
             return f.bytes;
         }(), 3, "whole"},
        {"last record 65535", [&] {
             MessageFile f;
             int r = f.add(textRecord("one"));
             f.add(MessageFile::text(2, 3, 0, "two"));
             // Both texts must show, so the last record number has to be read as unsigned. As a
             // signed word 0xFFFF would be -1, below the first record, and the entry would count
             // as empty.
             f.setEntry(4, r, 0xFFFF);
             return f.bytes;
         }(), 4, "onetwo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        basefixture::TempDir dir;
        pc::TestMachine machine({basefixture::driveOption(dir.path())});
        dir.write("MSFILE.QX", c.bytes);
        DS_VIDEOINIT();
        DS_CLEARSCREEN(0x07);
        MS_OPEN(basefixture::DRIVE);
        MS_SHOW(int16_t(c.message));
        // Padded to the full row so that stray characters after the expected text fail as well.
        std::string expected = c.shown + std::string(80 - c.shown.size(), ' ');
        EXPECT_EQ(screenText(2), expected);
        for (int row = 0; row < 25; ++row) {
            if (row == 2) continue;
            EXPECT_EQ(screenText(row), std::string(80, ' ')) << row;
        }
    }
}

TEST_F(Messages, LastIndexRecordCarriesEntries892To900) {
    int r = file.add(MessageFile::text(2, 0, 0, "eight nine two"));
    int s = file.add(MessageFile::text(3, 0, 0, "nine hundred"));
    file.setEntry(892, r, r);
    file.setEntry(900, s, s);
    // Entry 892 sits in the first slot of record 82, from byte 2 on.
    EXPECT_EQ(file.bytes[81 * 52 + 2], uint8_t(r));
    // Entry 900 is the ninth of eleven in its index record: (900 - 1) % 11 = 8. An entry takes
    // four bytes, hence byte 2 + 4 * 8 = 34 of the record.
    EXPECT_EQ(file.bytes[81 * 52 + 2 + 4 * 8], uint8_t(s));
    show(892);
    MS_SHOW(900);
    EXPECT_EQ(screenText(2, 0, 14), "eight nine two");
    EXPECT_EQ(screenText(3, 0, 12), "nine hundred");
}

TEST_F(Messages, CommandCounts) {
    // The screen is filled first so that a cleared row can be told from one no command touched.
    basefixture::fillScreen();
    message(10, {MessageFile::screen({{1, 2, 0, 0, 0, 1}, {1, 3, 0, 0, 0, 1}, {1, 4, 0, 0, 0, 1},
                                      {1, 5, 0, 0, 0, 1}}, 0)});
    message(11, {MessageFile::screen({{1, 2, 0, 0, 0, 1}, {1, 3, 0, 0, 0, 2}, {1, 4, 0, 0, 0, 3},
                                      {1, 5, 0, 0, 0, 4}})});
    // A count of 9 must stop at four. Commands are 12 bytes long and start at byte 4, so a fifth
    // would begin at 4 + 48 = 52, in the next record.
    message(12, {MessageFile::screen({{1, 7, 0, 0, 0, 1}, {1, 8, 0, 0, 0, 2}, {1, 9, 0, 0, 0, 3},
                                      {1, 10, 0, 0, 0, 4}}, 9)});
    // 255 is the byte pattern of -1, which the count is taken as, so even the one command present
    // must not run.
    message(13, {MessageFile::screen({{1, 12, 0, 0, 0, 1}}, -1 & 0xFF)});
    show(10);
    EXPECT_NE(screenText(2), std::string(80, ' ')) << "count 0 does nothing";
    MS_SHOW(11);
    for (int row = 2; row <= 5; ++row) {
        EXPECT_EQ(screenText(row), std::string(80, ' ')) << row;
        // Row r was cleared with colour r - 1, so row 2 must carry 0x11 and row 5 must carry 0x14.
        // This shows that each command used its own colour.
        EXPECT_EQ(attrAt(row, 40), 0x10 + row - 1) << row;
    }
    MS_SHOW(12);
    for (int row = 7; row <= 10; ++row) EXPECT_EQ(screenText(row), std::string(80, ' ')) << "count 9 runs four";
    MS_SHOW(13);
    EXPECT_NE(screenText(12), std::string(80, ' ')) << "a negative count runs none";
}

TEST_F(Messages, ScreenCommands) {
    struct Case {
        const char* what;
        Cmd cmd;
        // cells (row, column) expected cleared, and one expected untouched
        int clearedRow, clearedFrom, clearedTo, keptRow, keptCol;
    };
    // Each case pairs a cleared stretch with a neighbouring cell just outside it, which catches
    // limits that are off by one. The window spans rows 4 to 6 and columns 10 to 20, both ends
    // included, so column 21 must stay. Command 11 has zero operands because its area is fixed. A
    // kept row of -1 means no cell is left to compare.
    const Case cases[] = {
        {"0 window", {0, 4, 10, 6, 20, 3}, 5, 10, 20, 5, 21},
        {"1 line", {1, 9, 0, 0, 0, 3}, 9, 0, 79, 8, 79},
        {"2 to end of row", {2, 11, 30, 0, 0, 3}, 11, 30, 79, 11, 29},
        {"3 to end of screen", {3, 20, 70, 0, 0, 3}, 24, 0, 79, 20, 69},
        {"4 whole screen", {4, 0, 0, 0, 0, 3}, 0, 0, 79, -1, -1},
        {"11 prompt area of row 23", {11, 0, 0, 0, 0, 3}, 23, 0, 37, 23, 38},
    };
    int n = 20;
    for (const auto& c : cases) message(n++, {MessageFile::screen({c.cmd})});
    dir.write("MSFILE.QX", file.bytes);
    MS_OPEN(basefixture::DRIVE);
    // Goes back to the first number so that cases and messages pair up again: the six cases are
    // messages 20 to 25, in table order.
    n = 20;
    for (const auto& c : cases) {
        // Refilled before each message, or cells cleared by the previous case could pass for the
        // work of this one.
        basefixture::fillScreen();
        MS_SHOW(int16_t(n++));
        for (int col = c.clearedFrom; col <= c.clearedTo; ++col) {
            EXPECT_EQ(pc::video::cellAt(c.clearedRow, col).ch, ' ') << c.what << " col " << col;
            EXPECT_EQ(attrAt(c.clearedRow, col), 0x13) << c.what;
        }
        if (c.keptRow >= 0) {
            EXPECT_NE(attrAt(c.keptRow, c.keptCol), 0x13) << c.what;
        }
    }
}

TEST_F(Messages, CursorCommandsAndBell) {
    // Command 8 puts the cursor at 4,5, command 9 remembers it, the second 8 moves it to 20,21 and
    // command 10, in the next record, brings it back. The remembered place therefore has to
    // outlast a record. Command 13 is past the last known number, 12, and must change nothing.
    message(30, {MessageFile::screen({{8, 4, 5, 0, 0, 0}, {9, 0, 0, 0, 0, 0}, {8, 20, 21, 0, 0, 0},
                                      {7, 0, 0, 0, 0, 0}}),
                 MessageFile::screen({{10, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 0},
                                      {13, 1, 1, 1, 1, 1}})});
    uint32_t bells = bellsSounded();
    show(30);
    auto cur = pc::video::getCursor();
    EXPECT_EQ(cur.row, 4);
    EXPECT_EQ(cur.col, 5);
    EXPECT_EQ(bellsSounded() - bells, 1u);
    EXPECT_TRUE(DS_VIDEOSTATE.visible);
}

TEST_F(Messages, ColourIndexesOutsideTheTableGiveAttributeZeroAndLongTextsAreCut) {
    // The colour table ends at index 17, so 18 is the first one outside it and 0xFFFF the far end.
    // The text record claims 200 characters while its field holds 40.
    message(40, {MessageFile::screen({{1, 6, 0, 0, 0, 18}, {1, 7, 0, 0, 0, 0xFFFF}}),
                 MessageFile::text(8, 0, 0, std::string(40, 'x'), 200)});
    basefixture::fillScreen();
    show(40);
    EXPECT_EQ(attrAt(6, 0), 0);
    EXPECT_EQ(attrAt(7, 79), 0);
    EXPECT_EQ(screenText(8, 0, 40), std::string(40, 'x'));
    // The fill pattern puts 'A' + (row + column) % 26 in a cell, so row 8, column 40 must still
    // hold the letter for 48 % 26 = 22, a W.
    EXPECT_EQ(screenText(8, 40, 1)[0], char('A' + (8 + 40) % 26)) << "nothing beyond 40 characters";
    // The cursor rests on the last character written, column 39, not on the one after it.
    EXPECT_EQ(pc::video::getCursor().col, 39);
}

TEST(MessageChoice, LettersOfThePromptAndEsc) {
    // With three choices the accepted keys are A, B, C and Esc: "dXb" has D and X refused with a
    // bell each, then gives B. A count of 40 is held to the 26 letters, while 0 and -5 leave Esc
    // alone.
    const struct {
        const char* what;
        int choices;
        std::string keys;
        uint8_t result;
        int beeps;
    } cases[] = {
        {"three letters, small typed", 3, "dXb", 'B', 2},
        {"three letters, capital", 3, "C", 'C', 0},
        {"three letters, esc", 3, "{ESC}", 27, 0},
        {"no letters: esc only", 0, "aA{ESC}", 27, 2},
        {"more than 26 is 26", 40, "z", 'Z', 0},
        {"a negative count: esc only", -5, "a{ESC}", 27, 1},
    };
    for (const auto& c : cases) {
        basefixture::TempDir dir;
        pc::TestMachine machine({"--keys=" + c.keys, basefixture::driveOption(dir.path())});
        SY_BREAKOFF();
        KB_LOWERSET = CharSet::range('a', 'z');
        // Upper-case mode is off beforehand, so a typed b that comes back as B was folded through
        // MS_CHOICE and not by a mode left on.
        KB_UPPEROFF();
        DS_VIDEOINIT();
        MessageFile file;
        // Command 12 carries the prompt's row, column and number of choices. It comes in the
        // record before the text, and the entry covers both.
        int r = file.add(MessageFile::screen({{12, 22, 1, 0, 0, c.choices}}));
        file.add(MessageFile::text(22, 0, 6, "Choose"));
        file.setEntry(50, r, r + 1);
        dir.write("MSFILE.QX", file.bytes);
        MS_OPEN(basefixture::DRIVE);
        uint32_t bells = bellsSounded();
        uint8_t ch = 0;
        MS_CHOICE(50, ch);
        EXPECT_EQ(ch, c.result) << c.what;
        EXPECT_EQ(int(bellsSounded() - bells), c.beeps) << c.what;
        EXPECT_EQ(PROMPT_DESC[0], 22) << c.what;
        EXPECT_EQ(PROMPT_DESC[1], 1) << c.what;
        // The descriptor keeps the count as the file gave it, 40 or -5 included; the limits apply
        // to the accepted letters, not to the stored value.
        EXPECT_EQ(PROMPT_DESC[4], c.choices) << c.what;
        EXPECT_EQ(screenText(22, 0, 6), "Choose") << c.what;
        EXPECT_TRUE(DS_VIDEOSTATE.visible) << "the cursor is on again afterwards";
    }
}

TEST(MessageFileMissing, StopsWithTheErrorReport) {
    basefixture::TempDir dir;
    pc::TestMachine machine({basefixture::driveOption(dir.path())});
    ::testing::internal::CaptureStdout();
    // A value no expected exit uses, so an MS_OPEN that simply returns fails the comparison below.
    int code = -1;
    try {
        MS_OPEN(basefixture::DRIVE);
    } catch (const pc::ProgramExit& e) {
        code = e.code;
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "\n? Error: Message file missing\n  Error Code 5000\n"
                   "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\n");
}

TEST(MessageFileMissing, DirectoryTooLongIsAStringOverflow) {
    pc::TestMachine machine;
    ::testing::internal::CaptureStdout();
    int code = -1;
    try {
        MS_OPEN(std::string(72, 'D'));  // with "\MSFILE.QX" 82 characters
    } catch (const pc::ProgramExit& e) {
        code = e.code;
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    // Just the start of the report is checked, so its wording can change without breaking this
    // test.
    EXPECT_NE(out.find("? Error: "), std::string::npos);
}

}  // namespace

// The sample message file carries every message the loader shows, each laid
// out on the screen: texts within one row (no wrap), sound colour indexes and
// commands, message-line texts on row 22 only, and the dialog's field cells
// left free for the fields drawn over them.
TEST(SampleMessages, EveryLoaderMessageIsThereAndFitsItsScreen) {
    std::string bytes = basefixture::readFile(std::string(WB_BUILD_DIR) + "/sys/MSFILE.QX");
    // The index alone takes 82 * 52 = 4264 bytes. This has to stop the test, since the helpers
    // below index the bytes without a range check.
    ASSERT_GE(bytes.size(), 82u * 52u) << "the sample system directory is built";
    auto byte = [&](size_t at) { return uint8_t(bytes[at]); };
    // Words are stored low byte first and read as signed, so FF FF gives -1. Record numbers are
    // masked back to unsigned further down, and colour indexes are compared as unsigned so that a
    // negative one fails the upper limit.
    auto word = [&](size_t at) { return int(int16_t(uint16_t(byte(at) | (byte(at + 1) << 8)))); };
    struct Cell { int row, column; };
    std::vector<Cell> nameField, driveField{{3, 50}}, kindFields{{3, 45}};
    for (int c = 18; c < 48; ++c) nameField.push_back({20, c});
    // The left column has a cell in rows 9 to 20, the right one in rows 9 to 19 only. With the
    // cell at 3,45 that makes 12 + 11 + 1 = 24 cells.
    for (int row = 9; row <= 20; ++row) {
        kindFields.push_back({row, 36});
        if (row < 20) kindFields.push_back({row, 56});
    }
    const int MESSAGE_LINE = 22, ANY = -1;
    const struct {
        int number;
        int onlyRow;
        std::vector<Cell> free;
    } messages[] = {
        {20, 20, nameField}, {30, MESSAGE_LINE, {}}, {31, MESSAGE_LINE, {}}, {32, MESSAGE_LINE, {}},
        {33, MESSAGE_LINE, {}}, {129, MESSAGE_LINE, {}}, {310, MESSAGE_LINE, {}}, {323, MESSAGE_LINE, {}},
        {324, MESSAGE_LINE, {}}, {325, MESSAGE_LINE, {}}, {326, ANY, driveField}, {327, ANY, {}},
        {328, ANY, kindFields}, {329, ANY, {}}, {420, MESSAGE_LINE, {}}, {421, MESSAGE_LINE, {}},
        {422, MESSAGE_LINE, {}}, {423, MESSAGE_LINE, {}}, {424, MESSAGE_LINE, {}},
    };
    for (const auto& m : messages) {
        SCOPED_TRACE("message " + std::to_string(m.number));
        // Index records hold eleven entries of four bytes after a two-byte start. Message 326 has
        // 325 / 11 = 29 and 325 % 11 = 6, so its entry is at 29 * 52 + 2 + 24 = 1534.
        size_t entry = size_t((m.number - 1) / 11) * 52 + 2 + 4 * size_t((m.number - 1) % 11);
        int first = word(entry) & 0xFFFF, last = word(entry + 2) & 0xFFFF;
        // Records 1 to 82 are the index, so a message has to start at 83 or later. These three
        // checks end the test on failure because the loop below reads bytes by these numbers.
        ASSERT_GT(first, 82);
        ASSERT_GE(last, first);
        ASSERT_LE(size_t(last) * 52, bytes.size());
        int texts = 0;
        for (int r = first; r <= last; ++r) {
            size_t at = size_t(r - 1) * 52;
            // The first byte of a record tells its kind: 0 holds screen commands, 1 holds a text.
            if (byte(at) == 0) {
                int count = byte(at + 2);
                EXPECT_LE(count, 4);
                // The limit of four is repeated here because EXPECT_LE does not stop the test, and
                // a larger count would read on into the next record.
                for (int k = 0; k < count && k < 4; ++k) {
                    size_t cmd = at + 4 + 12 * size_t(k);
                    EXPECT_LE(byte(cmd), 12);
                    // The last word of command 12 is the number of choices, not a colour, so the
                    // colour limit does not apply to it.
                    if (byte(cmd) != 12) {
                        EXPECT_LE(unsigned(word(cmd + 10)), 17u);
                    }
                    if (byte(cmd) == 1 && m.onlyRow != ANY) {
                        EXPECT_EQ(word(cmd + 2), m.onlyRow) << "a message-line message clears its own row";
                    }
                }
                continue;
            }
            ASSERT_EQ(byte(at), 1) << "record " << r;
            ++texts;
            int row = word(at + 2), column = word(at + 4), length = byte(at + 8);
            std::string text = bytes.substr(at + 9, size_t(length));
            SCOPED_TRACE(text);
            EXPECT_LE(unsigned(word(at + 6)), 17u);
            EXPECT_GE(length, 1);
            EXPECT_LE(length, 40);
            EXPECT_GE(row, 0);
            EXPECT_LE(row, 24);
            EXPECT_GE(column, 0);
            // A text may end exactly at the edge: column 60 with 20 characters gives 80 and fills
            // up to column 79.
            EXPECT_LE(column + length, 80) << "no text wraps";
            if (m.onlyRow != ANY) {
                EXPECT_EQ(row, m.onlyRow);
            }
            for (const Cell& c : m.free) {
                // The text covers column up to, but not including, column + length. A text of 6 at
                // column 30 leaves cell 36 free, one of 7 covers it.
                EXPECT_FALSE(row == c.row && c.column >= column && c.column < column + length)
                    << "field cell " << c.row << "," << c.column;
            }
        }
        // A message made up of commands alone would pass the checks above while showing the user
        // no words.
        EXPECT_GT(texts, 0);
    }
}
