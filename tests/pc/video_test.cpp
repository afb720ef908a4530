// The video services: cells, cursor, window scrolls, teletype and the two
// snapshot views.
#include <gtest/gtest.h>

#include "pc/bios/video.h"
#include "pc/dos/dos.h"
#include "pc/testmachine.h"

using namespace pc::video;

namespace {

// The tests drive the video and DOS console calls on a pc::TestMachine and read the screen back
// either cell by cell through cellAt or line by line through row. Here row skips r line feeds of
// textSnapshot and returns the text up to the next one, and trimmed drops the blanks that pad it.
// The cursor is set before a write because writeCell, writeChar and teletype start from it.
std::string row(int r) {
    std::string text = textSnapshot();
    size_t at = 0;
    for (int i = 0; i < r; ++i) at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

TEST(Video, WriteCellWrapsAndStopsAtTheEndOfTheScreen) {
    pc::TestMachine m;
    setCursor(0, 78);
    // Four cells from column 78 fill (0,78), (0,79), (1,0) and (1,1), so (1,2) is the first one
    // left blank.
    writeCell('A', 0x1F, 4);
    EXPECT_EQ(cellAt(0, 79).ch, 'A');
    EXPECT_EQ(cellAt(1, 1).attr, 0x1F);
    EXPECT_EQ(cellAt(1, 2).ch, ' ');
    EXPECT_EQ(getCursor().row, 0);  // the cursor does not move
    EXPECT_EQ(getCursor().col, 78);
    setCursor(24, 79);
    writeCell('Z', 0x07, 10);  // only the last cell of the screen
    EXPECT_EQ(cellAt(24, 79).ch, 'Z');
    writeChar('Y');
    EXPECT_EQ(cellAt(24, 79).ch, 'Y');
    EXPECT_EQ(cellAt(24, 79).attr, 0x07);
    setCursor(200, 200);  // clipped
    EXPECT_EQ(getCursor().row, 24);
    EXPECT_EQ(getCursor().col, 79);
}

TEST(Video, WindowScrollsMoveOnlyTheWindow) {
    pc::TestMachine m;
    for (int r = 0; r < 5; ++r) {
        setCursor(uint8_t(r), 0);
        writeCell(uint8_t('0' + r), 0x07, 10);
    }
    // The window is rows 1 to 3, columns 2 to 5: row 1 takes the 2s from row 2, and row 3 is
    // blanked in attribute 30h.
    scrollUp(1, 0x30, 1, 2, 3, 5);
    EXPECT_EQ(trimmed(row(1)), "1122221111");
    EXPECT_EQ(trimmed(row(3)), "33    3333");
    EXPECT_EQ(trimmed(row(4)), "4444444444");
    EXPECT_EQ(cellAt(3, 2).attr, 0x30);
    scrollDown(0, 0x40, 0, 0, 1, 79);  // 0 lines clears
    EXPECT_EQ(trimmed(row(0)), "");
    EXPECT_EQ(cellAt(1, 79).attr, 0x40);
    scrollUp(3, 0x07, 10, 10, 200, 200);  // clipped to the screen, no crash
}

TEST(Video, TeletypeScrollsAndTheSnapshotsShowIt) {
    pc::TestMachine m;
    setCursor(24, 0);
    // Gives the bottom row an attribute other than 07h, so the row the line feed brings in shows
    // where its attribute came from.
    writeCell(' ', 0x1E, 80);
    for (char c : std::string("last\r\nnext\x01\xB3")) teletype(uint8_t(c));
    EXPECT_EQ(trimmed(row(23)), "last");
    EXPECT_EQ(trimmed(row(24)), "next\u263A\u2502");
    EXPECT_EQ(cellAt(24, 10).attr, 0x1E);  // new row in the attribute at the cursor
    EXPECT_EQ(getCursor().row, 24);
    EXPECT_EQ(getCursor().col, 6);
    std::string attrs = attrSnapshot();
    // A row is 80 cells of two hex digits and one closing character, 161 in all.
    EXPECT_EQ(attrs.size(), 25u * 161u);
    EXPECT_EQ(attrs.substr(0, 4), "0707");
    EXPECT_EQ(attrs.substr(24 * 161, 4), "1E1E");
}

TEST(Video, DosConsoleExpandsTabsAndBackspaces) {
    pc::TestMachine m;
    // The tab moves from column 2 to 8, and the backspace returns there, so d replaces c.
    pc::dos::consoleWrite("ab\tc\bd");
    EXPECT_EQ(trimmed(row(0)), "ab      d");
}

TEST(Video, ModeAndCursorShape) {
    pc::TestMachine m;
    setCursorShape(0x20, 0);
    EXPECT_EQ(getCursor().start, 0x20);
    setMode(3);
    EXPECT_EQ(getMode().mode, 3);
    EXPECT_EQ(getMode().columns, 80);
    EXPECT_EQ(getCursor().start, 6);
}
