// Screen primitives, cursor and colour table, and screen save and restore.
#include <gtest/gtest.h>

#include "base/DSX000.h"
#include "base/DSX003.h"
#include "base/DSX004.h"
#include "base/DSX006.h"
#include "base/DSX999.h"
#include "basefixture.h"
#include "pc/bios/video.h"
#include "pc/testmachine.h"

using namespace base;
using basefixture::attrAt;
using basefixture::screenText;

namespace {

// gtest builds a new fixture object for each TEST_F, so the machine is constructed before the test
// body runs and is gone before the next test.
struct Screen : ::testing::Test {
    pc::TestMachine machine;
};

// A character expected at a zero-based row and column.
struct Cell { int row, col; char ch; };

// One DS_WRITESTR call with sample cells to look at afterwards; cursorRow and cursorCol name the
// cell of the last character written, not the one after it.
struct WriteCase {
    const char* what;
    int row, col;
    std::string text;
    std::vector<Cell> cells;
    int cursorRow, cursorCol;
};

TEST_F(Screen, ColourTableStartsEmptyAndIgnoresBadIndexes) {
    for (int16_t i = 0; i < COLOUR_COUNT; ++i) {
        // Preset to a value the table does not hold, so the 0 must have been stored by the call.
        uint8_t a = 99;
        DS_GETCOLOUR(i, a);
        EXPECT_EQ(a, 0) << "index " << i;
    }
    DS_SETCOLOUR(0x4F, 17);
    // The colour comes first and the index second. Valid indexes run from 0 to 17, so 18 is one
    // past the end and, like -1, must change nothing.
    DS_SETCOLOUR(0x2E, 18);
    DS_SETCOLOUR(0x2E, -1);
    uint8_t a;
    DS_GETCOLOUR(17, a);
    EXPECT_EQ(a, 0x4F);
    // The variable still holds 0x4F from index 17, so reading 0 shows that a bad index stores 0
    // and does not leave the caller's variable alone.
    DS_GETCOLOUR(18, a);
    EXPECT_EQ(a, 0);
    DS_GETCOLOUR(-1, a);
    EXPECT_EQ(a, 0);
}

TEST_F(Screen, WriteStringWrapsAndLeavesCursorOnLastCharacter) {
    std::string forty;
    // The letters run a to z and then a to n: index 19 is 't', index 20 is 'u' and index 39 is
    // 'n'.
    for (int i = 0; i < 40; ++i) forty += char('a' + i % 26);
    // Character i lands on cell (row * 80 + col + i) mod 2000, so text running off the last cell
    // goes on at the top left and nothing scrolls. From row 24 column 60, twenty characters reach
    // column 79, 'u' falls on 0,0 and the final 'n' on 0,19.
    const WriteCase cases[] = {
        {"five at the end of row 0", 0, 78, "ABCDE",
         {{0, 78, 'A'}, {0, 79, 'B'}, {1, 0, 'C'}, {1, 1, 'D'}, {1, 2, 'E'}}, 1, 2},
        {"two at the last cell", 24, 79, "XY", {{24, 79, 'X'}, {0, 0, 'Y'}}, 0, 0},
        {"two in the middle", 5, 10, "AB", {{5, 10, 'A'}, {5, 11, 'B'}}, 5, 11},
        {"forty from row 24 column 60", 24, 60, forty,
         {{24, 60, 'a'}, {24, 79, 't'}, {0, 0, 'u'}, {0, 19, 'n'}}, 0, 19},
    };
    for (const auto& c : cases) {
        // The background attribute differs from 0x1E, so a cell the write missed cannot pass the
        // attribute check.
        DS_CLEARSCREEN(0x07);
        DS_WRITESTR(int16_t(c.row), int16_t(c.col), 0x1E, c.text);
        for (const Cell& cell : c.cells) {
            EXPECT_EQ(pc::video::cellAt(cell.row, cell.col).ch, uint8_t(cell.ch)) << c.what;
            EXPECT_EQ(attrAt(cell.row, cell.col), 0x1E) << c.what;
        }
        int16_t r, col;
        DS_GETCURSOR(r, col);
        EXPECT_EQ(r, c.cursorRow) << c.what;
        EXPECT_EQ(col, c.cursorCol) << c.what;
    }
}

TEST_F(Screen, EmptyStringWritesNothingAndKeepsCursor) {
    DS_SETCURSOR(3, 4);
    // The given position is ignored as well: with no character to write, the cursor does not even
    // move to 10,10.
    DS_WRITESTR(10, 10, 0x1E, "");
    int16_t r, c;
    DS_GETCURSOR(r, c);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 4);
}

TEST_F(Screen, WriteCharAtCursorAndAttributeZeroKeepsCell) {
    DS_CLEARSCREEN(0x17);
    DS_SETCURSOR(7, 8);
    // A row of -1 means the cursor's position, and the column 50 passed with it is ignored: the Q
    // appears at 7,8.
    DS_WRITECHAR(-1, 50, 0x4E, 'Q');
    EXPECT_EQ(pc::video::cellAt(7, 8).ch, 'Q');
    EXPECT_EQ(attrAt(7, 8), 0x4E);
    // Attribute 0 is not stored as black on black; the cell keeps the 0x17 it got from the clear.
    DS_WRITECHAR(2, 3, 0, 'Z');
    EXPECT_EQ(pc::video::cellAt(2, 3).ch, 'Z');
    EXPECT_EQ(attrAt(2, 3), 0x17);
}

TEST_F(Screen, RecolourKeepsCharactersAndWraps) {
    DS_CLEARSCREEN(0x07);
    DS_WRITESTR(0, 78, 0x07, "abcd");
    // Three cells from 0,78 are 0,78, 0,79 and 1,0. The cell at 1,1 keeps 0x07, which shows that
    // the count is exact across the wrap.
    DS_RECOLOUR(0, 78, 3, 0x70);
    EXPECT_EQ(screenText(0, 78, 2) + screenText(1, 0, 2), "abcd");
    EXPECT_EQ(attrAt(0, 78), 0x70);
    EXPECT_EQ(attrAt(1, 0), 0x70);
    EXPECT_EQ(attrAt(1, 1), 0x07);
}

TEST_F(Screen, ClearToEndOfScreen) {
    struct { int row, col; } cases[] = {{10, 40}, {24, 40}};
    for (auto c : cases) {
        // The check below works both ways, so the fill must leave no cell that already is a blank
        // with attribute 0x1F.
        basefixture::fillScreen();
        DS_SETCURSOR(int16_t(c.row), int16_t(c.col));
        DS_CLEAREOS(0x1F);
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
                // Normally the cursor's row is cleared from the cursor on, and the rows below it
                // in full. The bottom row is the exception: with the cursor at 24,40 the cells
                // 24,0 to 24,39 are blanked too.
                bool cleared = (r == c.row && (col >= c.col || r == 24)) || r > c.row;
                bool blank = pc::video::cellAt(r, col).ch == ' ' && attrAt(r, col) == 0x1F;
                EXPECT_EQ(blank, cleared) << "cursor " << c.row << "," << c.col << " cell " << r << "," << col;
            }
    }
}

TEST_F(Screen, ClearLineAndEndOfLine) {
    basefixture::fillScreen();
    DS_CLEARLINE(3, 0x1F);
    EXPECT_EQ(screenText(3), std::string(80, ' '));
    // The neighbours are checked on both sides of the cleared range: here the last cell of the row
    // above, further down the cell left of the cursor and the first cell of the next row.
    EXPECT_NE(screenText(2, 79, 1), " ");
    DS_SETCURSOR(4, 70);
    DS_CLEAREOL(0x1F);
    EXPECT_EQ(screenText(4, 70, 10), std::string(10, ' '));
    EXPECT_NE(screenText(4, 69, 1), " ");
    EXPECT_NE(screenText(5, 0, 1), " ");
}

TEST(VideoMode, StartupModeAndHighestScanLine) {
    // The 40-column modes 0 and 1 move to their 80-column counterparts 2 and 3, graphics mode 4
    // falls back to 2, and modes 2, 3 and 7 stay as found.
    const struct { int found, chosen; } modes[] = {{0, 2}, {1, 3}, {2, 2}, {3, 3}, {4, 2}, {7, 7}};
    for (auto m : modes) EXPECT_EQ(startupMode(int16_t(m.found)), m.chosen) << "mode " << m.found;
    EXPECT_EQ(highestScanLine(7), 13);
    EXPECT_EQ(highestScanLine(3), 7);
    EXPECT_EQ(highestScanLine(2), 7);
}

// With 7 as the highest scan line, a shape reaching past it is replaced as a whole by 6-7: 2-8
// does not become 2-7.
TEST_F(Screen, CursorShapeClampsAndSurvivesHiding) {
    const struct { int start, end, gotStart, gotEnd; } cases[] = {
        {12, 14, 6, 7}, {3, 5, 3, 5}, {0, 7, 0, 7}, {2, 8, 6, 7}};
    for (auto c : cases) {
        DS_CURSORSHAPE(int16_t(c.start), int16_t(c.end));
        auto cur = pc::video::getCursor();
        EXPECT_EQ(cur.start, c.gotStart) << c.start << "-" << c.end;
        EXPECT_EQ(cur.end, c.gotEnd) << c.start << "-" << c.end;
        // DS_VIDEOSTATE must record the shape actually set, not the one asked for.
        EXPECT_EQ(DS_VIDEOSTATE.startLine, c.gotStart);
        EXPECT_EQ(DS_VIDEOSTATE.endLine, c.gotEnd);
    }
    DS_CURSORSHAPE(3, 5);
    DS_CURSOROFF();
    // Bit 0x20 of the start line is what hides the cursor on the adapter; the scan lines
    // themselves have to survive for DS_CURSORON.
    EXPECT_TRUE(pc::video::getCursor().start & 0x20);
    EXPECT_FALSE(DS_VIDEOSTATE.visible);
    DS_CURSORON();
    EXPECT_EQ(pc::video::getCursor().start, 3);
    EXPECT_EQ(pc::video::getCursor().end, 5);
    EXPECT_TRUE(DS_VIDEOSTATE.visible);
}

TEST_F(Screen, VideoInitInColourMode) {
    // A leftover value, so that the 0 expected below proves the initialisation resets the saved
    // position.
    DS_VIDEOSTATE.savedRow = 9;
    DS_VIDEOINIT();
    EXPECT_EQ(DS_VIDEOSTATE.mode, 3);
    EXPECT_EQ(DS_VIDEOSTATE.startLine, 6);
    EXPECT_EQ(DS_VIDEOSTATE.endLine, 7);
    EXPECT_TRUE(DS_VIDEOSTATE.visible);
    EXPECT_EQ(DS_VIDEOSTATE.savedRow, 0);
    auto cur = pc::video::getCursor();
    EXPECT_EQ(cur.start, 6);
    EXPECT_EQ(cur.end, 7);
}

TEST_F(Screen, SaveAndRestoreCursorPosition) {
    DS_SETCURSOR(12, 34);
    DS_SAVECURSOR();
    DS_SETCURSOR(1, 2);
    DS_RESTORECURSOR();
    auto cur = pc::video::getCursor();
    EXPECT_EQ(cur.row, 12);
    EXPECT_EQ(cur.col, 34);
}

// ---- Screen save and restore.

struct SavedScreen : Screen {
    // DS_SAVESCREEN blanks the screen in colour 2, so that entry needs a recognisable value before
    // any test saves.
    void SetUp() override {
        DS_VIDEOINIT();
        DS_SETCOLOUR(0x17, 2);
    }
    // Takes all 2000 cells row by row, characters and attributes, for comparison with a later
    // snapshot.
    std::vector<pc::video::Cell> cells() const {
        std::vector<pc::video::Cell> v;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) v.push_back(pc::video::cellAt(r, c));
        return v;
    }
    // Walks by the size of the first vector, so both must have the same length; two results of
    // cells() do.
    static bool same(const std::vector<pc::video::Cell>& a, const std::vector<pc::video::Cell>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
        return true;
    }
};

TEST_F(SavedScreen, SaveShowsColourTwoAndRestoreGivesEverythingBack) {
    basefixture::fillScreen();
    DS_CURSORSHAPE(3, 5);
    DS_SETCURSOR(7, 9);
    auto before = cells();
    DS_SAVESCREEN();
    EXPECT_TRUE(DS_VIDEOSTATE.screenSaved);
    EXPECT_TRUE(pc::video::getCursor().start & 0x20) << "cursor hidden while saved";
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(screenText(r), std::string(80, ' '));
        // ASSERT ends the test at the first wrong cell, where EXPECT could report up to 2000 of
        // them.
        for (int c = 0; c < 80; ++c) ASSERT_EQ(attrAt(r, c), 0x17);
    }
    DS_WRITESTR(10, 10, 0x4E, "help page");
    DS_SETCURSOR(20, 20);
    DS_SAVECURSOR();  // a help page may remember a position of its own
    DS_RESTORESCREEN();
    // The cells, the position 7,9 and the shape 3-5 must all come back. The position 20,20 given
    // to DS_SAVECURSOR in between must not win, so the screen save has to keep its cursor position
    // apart from that one.
    EXPECT_TRUE(same(cells(), before));
    auto cur = pc::video::getCursor();
    EXPECT_EQ(cur.row, 7);
    EXPECT_EQ(cur.col, 9);
    EXPECT_EQ(cur.start, 3);
    EXPECT_EQ(cur.end, 5);
    EXPECT_TRUE(DS_VIDEOSTATE.visible);
    EXPECT_FALSE(DS_VIDEOSTATE.screenSaved);
}

TEST_F(SavedScreen, HiddenCursorStaysHiddenAndZeroAttributeTakesTheCellsAttribute) {
    DS_CLEARSCREEN(0x1F);
    // The cell is written through pc::video because DS_WRITECHAR takes attribute 0 as "keep the
    // old one" and could not store it.
    pc::video::setCursor(4, 4);
    pc::video::writeCell('K', 0);  // a cell whose attribute is 0
    DS_CURSOROFF();
    DS_SAVESCREEN();
    DS_RESTORESCREEN();
    EXPECT_TRUE(pc::video::getCursor().start & 0x20);
    EXPECT_FALSE(DS_VIDEOSTATE.visible);
    EXPECT_EQ(pc::video::cellAt(4, 4).ch, 'K');
    // The save painted this cell 0x17, and the restore writes it back with attribute 0, which
    // leaves that colour in place. Its neighbour had 0x1F and gets it back.
    EXPECT_EQ(attrAt(4, 4), 0x17) << "the attribute the cell held at the restore";
    EXPECT_EQ(attrAt(4, 5), 0x1F);
}

TEST_F(SavedScreen, SecondSaveIsRefusedAndRestoreWithoutSaveDoesNothing) {
    basefixture::fillScreen();
    auto before = cells();
    DS_RESTORESCREEN();
    EXPECT_TRUE(same(cells(), before));
    DS_SAVESCREEN();
    DS_WRITESTR(0, 0, 0x4E, "over the saved screen");
    // Had this save been taken, the restore below would bring back the text just written and not
    // the filled screen.
    DS_SAVESCREEN();  // refused: the first save stays
    DS_RESTORESCREEN();
    EXPECT_TRUE(same(cells(), before));
    DS_RESTORESCREEN();
    EXPECT_TRUE(same(cells(), before));
}

TEST(SavedScreenMemory, NoMemoryStopsWithErrorReport) {
    // This test builds its own machine, since the fixture's machine is made without options.
    pc::TestMachine machine({"--memory=1000"});
    DS_VIDEOINIT();
    ::testing::internal::CaptureStdout();
    // Stays -1 if DS_SAVESCREEN returns normally, so a missing stop cannot be mistaken for an exit
    // code.
    int code = -1;
    try {
        DS_SAVESCREEN();
    } catch (const pc::ProgramExit& e) {
        code = e.code;
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("? Error: No memory left to save screen\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Error Code 5001\n"), std::string::npos) << out;
    // The program stops with the cursor still hidden.
    EXPECT_TRUE(pc::video::getCursor().start & 0x20);
}

}  // namespace
