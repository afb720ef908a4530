// Screen and printer routines: CLEARIT's clipped windows, SCROLL's cases, the
// cursor shapes, the colour screen test and the printer status answers.
#include <gtest/gtest.h>

#include <limits>

#include "pc/bios/video.h"
#include "pc/testmachine.h"
#include "xbase/routines.h"
#include "xbase_support.h"

using namespace xbtest;
using pc::video::Cell;

namespace {

// Paints the screen with known letters, runs one routine, then compares a copy of the screen taken
// before with one taken after, so that a write outside the expected window shows as a wrong
// rectangle. The order is fill, set the cursor, copy, call, copy again: filling moves the cursor,
// so its test position has to be set afterwards. The table-driven tests build a new TestMachine
// per case, which keeps one case's screen, cursor shape or printer state out of the next. The
// cursor and printer tests need no picture and check the cursor's fields or the returned values.
constexpr uint8_t PATTERN = 0x1E;

using Screen = std::vector<std::vector<Cell>>;

// Row r holds the letter 'A' + r in every cell, in the pattern attribute.
void fillScreen() {
    for (uint8_t r = 0; r < 25; ++r) {
        // The 80 cells are written from the cursor position, so the cursor is put at column 0 of
        // each row first. Row 6 becomes all 'G' and row 24 all 'Y'; no two rows share a letter,
        // which lets a test tell where a scrolled row came from.
        pc::video::setCursor(r, 0);
        pc::video::writeCell(uint8_t('A' + r), PATTERN, 80);
    }
}

Screen grab() {
    // The cells are held by value, so a picture taken before a call stays as it was while the
    // routine changes the screen.
    Screen s(25, std::vector<Cell>(80));
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) s[size_t(r)][size_t(c)] = pc::video::cellAt(r, c);
    return s;
}

// Letter and attribute both count: a cell that is recoloured but keeps its letter is a changed
// cell.
bool same(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }

// The cells that differ from `before`, as the rectangle that holds them
// ({-1} when none does).
std::vector<int> changedBox(const Screen& before, const Screen& after) {
    // 99 lies beyond the last row and column and -1 before the first, so the first differing cell
    // sets all four edges. One changed cell at row 3, column 0 gives {3, 0, 3, 0}. The result is
    // an outer bound: two changed corners give the same box as a fully changed window.
    int top = 99, left = 99, bottom = -1, right = -1;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            if (!same(before[size_t(r)][size_t(c)], after[size_t(r)][size_t(c)])) {
                top = std::min(top, r);
                left = std::min(left, c);
                bottom = std::max(bottom, r);
                right = std::max(right, c);
            }
    // bottom is still -1 exactly when no cell differed.
    if (bottom < 0) return {-1};
    return {top, left, bottom, right};
}

}  // namespace

TEST(Screen, ClearitClearsTheWindowClippedToTheScreen) {
    struct Case {
        const char* what;
        std::vector<xrt::Value> params;
        std::vector<int> cleared;   // top, left, bottom, right; {-1}: nothing
    };
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // Fractions are dropped before the window is used: rows 3.7 and 3.9 are both 3, columns 0.2
    // and 0.9 both 0, so one cell is cleared. Clipping cuts a window at the edges, row 40 to 24
    // and column 300 to 79, but rows 30 to 40 have no part on the screen. A number outside 16 bits
    // is refused and not clipped: bottom row 70000 clears nothing, although 40 would have been cut
    // to 24.
    const std::vector<Case> cases = {
        {"a window", {N(5), N(10), N(10), N(40)}, {5, 10, 10, 40}},
        {"the screen", {N(0), N(0), N(24), N(79)}, {0, 0, 24, 79}},
        {"whole-number parts", {N(3.7), N(0.2), N(3.9), N(0.9)}, {3, 0, 3, 0}},
        {"clipped above and left", {N(-3), N(-5), N(2), N(3)}, {0, 0, 2, 3}},
        {"clipped below and right", {N(20), N(70), N(40), N(300)}, {20, 70, 24, 79}},
        {"below the screen", {N(30), N(0), N(40), N(79)}, {-1}},
        {"inverted rows", {N(10), N(10), N(5), N(20)}, {-1}},
        {"inverted columns", {N(1), N(50), N(2), N(49)}, {-1}},
        {"a coordinate missing", {N(0), N(0), N(24)}, {-1}},
        {"none at all", {}, {-1}},
        {"a text", {N(0), T("5"), N(24), N(79)}, {-1}},
        {"a logical", {N(0), N(0), L(true), N(79)}, {-1}},
        {"beyond 16 bits", {N(0), N(0), N(70000), N(79)}, {-1}},
        {"not a number", {N(0), N(0), N(NaN), N(79)}, {-1}},
    };
    for (const Case& c : cases) {
        pc::TestMachine m;
        fillScreen();
        // Set after fillScreen, which leaves the cursor elsewhere; the checks at the end of the
        // loop expect this position to survive the call, also when the parameters are refused.
        pc::video::setCursor(12, 34);
        Screen before = grab();
        xrt::Value result = ext(CLEARIT, c.params);
        EXPECT_EQ(result.type, xrt::Type::None) << c.what;
        Screen after = grab();
        EXPECT_EQ(changedBox(before, after), c.cleared) << c.what;
        // Four numbers mean a window was cleared. The single -1 of the other cases must not be
        // used as an index.
        if (c.cleared.size() == 4) {
            const Cell& cell = after[size_t(c.cleared[0])][size_t(c.cleared[1])];
            EXPECT_EQ(cell.ch, ' ') << c.what;
            // The blank has attribute 0x07 and not the pattern's 0x1E, so clearing replaces the
            // colour as well as the letter.
            EXPECT_EQ(cell.attr, 0x07) << c.what;
        }
        EXPECT_EQ(pc::video::getCursor().row, 12) << c.what;
        EXPECT_EQ(pc::video::getCursor().col, 34) << c.what;
    }
}

TEST(Screen, ScrollUpFillsTheNewLineWithTheAttributeOfTheWindowsFirstCell) {
    pc::TestMachine m;
    fillScreen();
    pc::video::setCursor(5, 10);
    // Row 5 already holds 'F', so this changes just the attribute of the window's top left cell.
    // It is done before the first picture is taken and therefore does not count as a change made
    // by SCROLL.
    pc::video::writeCell('F', 0x4F);
    pc::video::setCursor(20, 3);
    Screen before = grab();
    std::vector<xrt::Value> args = {N(5), N(10), N(10), N(40), N(1), T("Up")};
    call(SCROLL, args);
    Screen after = grab();
    // Old rows 6 to 10 ('G' to 'K') move to rows 5 to 9 and row 10 is blanked, so each row of the
    // window changes and the box is the whole window.
    EXPECT_EQ(changedBox(before, after), (std::vector<int>{5, 10, 10, 40}));
    for (int c = 10; c <= 40; ++c) {
        EXPECT_EQ(after[5][size_t(c)].ch, 'G');   // row 6 came up
        EXPECT_EQ(after[9][size_t(c)].ch, 'K');
        EXPECT_EQ(after[10][size_t(c)].ch, ' ');
        // 0x4F was in one cell alone, at row 5, column 10, yet the whole new line takes it.
        EXPECT_EQ(after[10][size_t(c)].attr, 0x4F);
    }
    EXPECT_EQ(pc::video::getCursor().row, 20);
    EXPECT_EQ(pc::video::getCursor().col, 3);
}

TEST(Screen, ScrollDownWithALowerCaseDirectionAndClearingWithZeroLines) {
    pc::TestMachine m;
    fillScreen();
    pc::video::setCursor(0, 0);
    std::vector<xrt::Value> down = {N(0), N(0), N(24), N(79), N(2), T("down")};
    call(SCROLL, down);
    // The arguments go by reference, so a routine that folded the direction to upper case in place
    // would alter the caller's value.
    EXPECT_EQ(down[5].text, "down");   // the caller's text as it was
    EXPECT_EQ(pc::video::cellAt(0, 0).ch, ' ');
    EXPECT_EQ(pc::video::cellAt(1, 79).attr, PATTERN);
    EXPECT_EQ(pc::video::cellAt(2, 0).ch, 'A');
    // Two lines down, row 24 shows what was in row 22: 'A' + 22 is 'W'. Old rows 23 and 24 are
    // lost.
    EXPECT_EQ(pc::video::cellAt(24, 0).ch, 'W');

    // Zero lines blanks the whole window instead of moving it. This works on the screen already
    // scrolled by two, so row 5, just below the window, holds 'D' from old row 3.
    std::vector<xrt::Value> clear = {N(3), N(3), N(4), N(4), N(0), T("U")};
    call(SCROLL, clear);
    EXPECT_EQ(pc::video::cellAt(4, 4).ch, ' ');
    EXPECT_EQ(pc::video::cellAt(5, 4).ch, 'D');
}

TEST(Screen, ScrollDoesNothingOutsideItsRangesAndLeavesTheCursor) {
    struct Case {
        const char* what;
        std::vector<xrt::Value> args;
    };
    const double INF = std::numeric_limits<double>::infinity();
    // Unlike CLEARIT, SCROLL does not clip: column 80 or row 25, one past the edge, makes the
    // whole call do nothing. The number 85 is the character code of 'U', but a direction has to be
    // a text.
    const std::vector<Case> cases = {
        {"lines 26", {N(0), N(0), N(24), N(79), N(26), T("U")}},
        {"right column 80", {N(0), N(0), N(24), N(80), N(1), T("U")}},
        {"bottom row 25", {N(0), N(0), N(25), N(79), N(1), T("U")}},
        {"top -1", {N(-1), N(0), N(24), N(79), N(1), T("D")}},
        {"lines -1", {N(0), N(0), N(24), N(79), N(-1), T("D")}},
        {"inverted window", {N(10), N(0), N(5), N(79), N(1), T("U")}},
        {"another direction", {N(0), N(0), N(24), N(79), N(1), T("x")}},
        {"an empty direction", {N(0), N(0), N(24), N(79), N(1), T("")}},
        {"no direction", {N(0), N(0), N(24), N(79), N(1)}},
        {"a number for the direction", {N(0), N(0), N(24), N(79), N(1), N(85)}},
        {"a text for a number", {N(0), T("0"), N(24), N(79), N(1), T("U")}},
        {"an infinite number", {N(0), N(0), N(INF), N(79), N(1), T("U")}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        pc::TestMachine m;
        fillScreen();
        pc::video::setCursor(7, 9);
        Screen before = grab();
        // call() takes a vector it may change, so the const case is copied first.
        std::vector<xrt::Value> args = c.args;
        call(SCROLL, args);
        EXPECT_EQ(changedBox(before, grab()), std::vector<int>{-1}) << c.what;
        EXPECT_EQ(pc::video::getCursor().row, 7) << c.what;
        EXPECT_EQ(pc::video::getCursor().col, 9) << c.what;
    }
}

TEST(Screen, CursorShapes) {
    struct Case {
        const char* what;
        xrt::ExtensionRoutine routine;
        uint8_t start, end;
    };
    // Each case starts from shape 11, 12. The keeping form of CURSOFF sets the bits 0x30 in the
    // start line and leaves the rest, so 11 becomes 59 and the end line stays 12. The shape form
    // puts in 14, 7, whatever was there.
    const Case cases[] = {
        {"CURSONC", CURSONC, 6, 7},
        {"CURSONM", CURSONM, 12, 13},
        {"CURSOFF, the shape form", shapeform::CURSOFF, 14, 7},
        {"CURSOFF, the keeping form", keepform::CURSOFF, 0x30 | 11, 12},
        {"CURSON", keepform::CURSON, 11, 12},
    };
    for (const Case& c : cases) {
        pc::TestMachine m;
        pc::video::setCursorShape(11, 12);
        EXPECT_EQ(ext(c.routine).type, xrt::Type::None) << c.what;
        EXPECT_EQ(pc::video::getCursor().start, c.start) << c.what;
        EXPECT_EQ(pc::video::getCursor().end, c.end) << c.what;
    }
    pc::TestMachine m;
    pc::video::setCursorShape(2, 9);
    ext(keepform::CURSOFF);
    ext(keepform::CURSOFF);   // twice hidden is still the same shape
    ext(keepform::CURSON);
    EXPECT_EQ(pc::video::getCursor().start, 2);
    EXPECT_EQ(pc::video::getCursor().end, 9);
    xrt::Value colour = ext(COLORVID);
    EXPECT_EQ(colour.type, xrt::Type::Logical);
    EXPECT_TRUE(colour.logical);   // the stand-in's screen is a colour screen (mode 3)
}

TEST(Printer, StatusesOfTheFirstPrinter) {
    struct Case { const char* lpt1; int prnstatus; bool isprinter; };
    // Ready is 90h. B0h differs from it just by bit 20h and D0h just by bit 40h, yet they give 3
    // and -1, so testing the ready bit 80h alone is not enough. ISPRINTER is true in exactly the
    // cases where PRNSTATUS is 0.
    const Case cases[] = {
        {"", 0, true},                       // ready: 90h
        {"fault:status=90", 0, true},
        {"fault:status=18", 1, false},
        {"fault:status=f8", 2, false},
        {"fault:status=B0", 3, false},        // ready but out of paper
        {"fault:status=D0", -1, false},
        {"fault:offline", 1, false},          // 18h
        {"fault:paperout", 3, false},         // B0h
    };
    for (const Case& c : cases) {
        std::vector<std::string> options;
        if (*c.lpt1) options.push_back(std::string("--lpt1=") + c.lpt1);
        pc::TestMachine m(options);
        xrt::Value status = ext(PRNSTATUS), ready = ext(ISPRINTER);
        // The type is asserted first, since number has a meaning just for a Number value.
        ASSERT_EQ(status.type, xrt::Type::Number) << c.lpt1;
        EXPECT_EQ(status.number, c.prnstatus) << c.lpt1;
        ASSERT_EQ(ready.type, xrt::Type::Logical) << c.lpt1;
        EXPECT_EQ(ready.logical, c.isprinter) << c.lpt1;
    }
}

TEST(Printer, PrninitInitialisesTheFirstPrinter) {
    // A printer off line for one initialisation is on line after PRNINIT.
    pc::TestMachine m({"--lpt1=fault:offline,times=1", "--lpt2=fault:offline"});
    // The second printer is off line throughout and the first recovers after one initialisation.
    // The change from false to true therefore shows that both routines address the first.
    EXPECT_FALSE(ext(ISPRINTER).logical);
    EXPECT_EQ(ext(PRNINIT).type, xrt::Type::None);
    EXPECT_TRUE(ext(ISPRINTER).logical);
}
