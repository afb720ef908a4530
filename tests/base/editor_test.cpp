// The field editor: start positions, insert and overwrite, the editing keys,
// Esc, trimming, and the number fields.
#include <gtest/gtest.h>

#include "base/DSX000.h"
#include "base/EDX000.h"
#include "base/KBX001.h"
#include "base/SYX000.h"
#include "basefixture.h"
#include "pc/testmachine.h"

using namespace base;
using basefixture::screenText;

namespace {

// Drives the field editor with scripted keys on emulated machines and compares the value, the
// screen cells, the cursor position and the beeps left behind. Each script has to reach a
// terminating key, because the editor goes on until it gets one. Beeps are counted as the
// difference of bellsSounded before and after the call. The number tests use ED_EDITINT and
// ED_EDITWORD, which add conversion and bounds to the same editing.
constexpr int16_t ROW = 5, COL = 10;
constexpr uint8_t ATTR = 0x70;
// Keys that end an edit. A key in neither this set nor TEXT nor among the editing keys only beeps,
// as the F1 case shows.
const CharSet TERMS{KEY_ENTER, KEY_ESC, KEY_TAB};
const CharSet TEXT = CharSet::range(32, 126);

// Positions count cells from 1. A starting position of 0 asks the editor to begin behind the text,
// and endPosition is what it hands back in the same variable.
struct EditCase {
    const char* what;
    std::string value;
    int width, position;
    std::string keys;
    std::string result;   // the value afterwards
    std::string shown;    // the field on the screen afterwards
    int endPosition;
    int beeps;
};

TEST(FieldEditor, Cases) {
    // With "ABC" and position 0 the edit begins in cell 4, so X gives "ABCX" and ends at 5. On the
    // last cell the cursor cannot move on, so X and then Y leave only Y there. Esc brings back the
    // value and the screen but not the position: after Ctrl-Left and Q it stays at 2. Blanks are
    // trimmed from the value alone, so "  A B" remains on the screen while the result is "A B".
    const EditCase cases[] = {
        {"start after a short value", "ABC", 10, 0, "X{ENTER}", "ABCX", "ABCX      ", 5, 0},
        {"empty value starts at 1", "", 10, 7, "X{ENTER}", "X", "X         ", 2, 0},
        {"full value starts on the last cell", "ABCDEFGHIJ", 10, 0, "X{ENTER}", "ABCDEFGHIX",
         "ABCDEFGHIX", 10, 0},
        {"position given is used", "ABC", 10, 2, "Z{ENTER}", "AZC", "AZC       ", 3, 0},
        {"position beyond the field is held to its last cell", "AB", 4, 9, "Z{ENTER}", "AB Z",
         "AB Z", 4, 0},
        {"insert into a full field beeps", "ABCDEFGHIJ", 10, 1, "{INS}Z{ENTER}", "ABCDEFGHIJ",
         "ABCDEFGHIJ", 1, 1},
        {"insert moves the rest right", "ABC", 6, 1, "{INS}Z{ENTER}", "ZABC", "ZABC  ", 2, 0},
        {"insert at the last cell stays there, then the field is full", "ABC", 6, 6, "{INS}YZ{ENTER}",
         "ABC  Y", "ABC  Y", 6, 1},
        {"overwrite on the last cell twice", "ABCDEF", 6, 6, "XY{ENTER}", "ABCDEY", "ABCDEY", 6, 0},
        {"ctrl-backspace drops what is before the cursor", "ABCDEF", 6, 4, "\x7F{ENTER}", "DEF",
         "DEF   ", 1, 0},
        {"ctrl-backspace at 1 beeps", "ABC", 6, 1, "\x7F{ENTER}", "ABC", "ABC   ", 1, 1},
        {"backspace deletes before the cursor", "ABCD", 6, 3, "{BKSP}{ENTER}", "ACD", "ACD   ", 2, 0},
        {"backspace at 1 beeps", "ABCD", 6, 1, "{BKSP}{ENTER}", "ABCD", "ABCD  ", 1, 1},
        {"del keeps the cursor", "ABCD", 6, 2, "{DEL}{DEL}{ENTER}", "AD", "AD    ", 2, 0},
        {"left at 1 and right at the end beep", "AB", 3, 1, "{LEFT}{RIGHT}{RIGHT}{RIGHT}{ENTER}",
         "AB", "AB ", 3, 2},
        {"ctrl-right after the last character", "AB", 6, 1, "{CTRL-RIGHT}{ENTER}", "AB", "AB    ", 3, 0},
        {"ctrl-right on a full field", "ABCDEF", 6, 1, "{CTRL-RIGHT}{ENTER}", "ABCDEF", "ABCDEF", 6, 0},
        {"ctrl-right on a blank field stays", "", 6, 1, "{RIGHT}{RIGHT}{CTRL-RIGHT}{ENTER}", "",
         "      ", 3, 0},
        {"ctrl-left goes to 1", "ABC", 6, 0, "{CTRL-LEFT}Z{ENTER}", "ZBC", "ZBC   ", 2, 0},
        {"blanks around are trimmed, inner kept", "", 8, 0, "  A B  {ENTER}", "A B", "  A B   ", 8, 0},
        {"esc restores value and screen", "OLD", 6, 0, "XYZ{CTRL-LEFT}Q{ESC}", "OLD", "OLD   ", 2, 0},
        {"esc on an empty value shows blanks", "", 4, 0, "XY{ESC}", "", "    ", 3, 0},
        {"a key outside the sets beeps", "", 4, 0, "{F1}A{ENTER}", "A", "A   ", 2, 1},
    };
    for (const auto& c : cases) {
        pc::TestMachine machine({"--keys=" + c.keys});
        SY_BREAKOFF();
        // The background differs from ATTR, so the attribute checks below can tell the field from
        // its surroundings.
        DS_CLEARWINDOW(0, 0, 24, 79, 0x17);
        CountedString<20> value(c.value);
        int16_t pos = int16_t(c.position);
        uint8_t key = 0;
        uint32_t bells = bellsSounded();
        ED_EDIT(ROW, COL, int16_t(c.width), value, pos, key, TEXT, TERMS, ATTR);
        EXPECT_EQ(value.str(), c.result) << c.what;
        EXPECT_EQ(screenText(ROW, COL, c.width), c.shown) << c.what;
        EXPECT_EQ(pos, c.endPosition) << c.what;
        EXPECT_EQ(int(bellsSounded() - bells), c.beeps) << c.what;
        EXPECT_EQ(basefixture::attrAt(ROW, COL), ATTR) << c.what;
        // The first cell right of the field must keep the background, which catches a field
        // painted too wide.
        EXPECT_EQ(basefixture::attrAt(ROW, COL + c.width), 0x17) << c.what;
    }
}

TEST(FieldEditor, TerminatingLeftEndsTheEdit) {
    pc::TestMachine machine({"--keys=AB{LEFT}"});
    CountedString<10> value;
    int16_t pos = 0;
    uint8_t key = 0;
    // Left is normally a cursor key, but as a terminator it ends the edit at once. The cursor
    // therefore stays at 3, behind "AB".
    ED_EDIT(ROW, COL, 5, value, pos, key, TEXT, CharSet{KEY_LEFT}, ATTR);
    EXPECT_EQ(key, KEY_LEFT);
    EXPECT_EQ(value.str(), "AB");
    EXPECT_EQ(pos, 3);
}

TEST(FieldEditor, ResultIsCutToTheDeclaredMaximum) {
    pc::TestMachine machine({"--keys=ABCDEFGH{ENTER}"});
    // The field on the screen is wide enough for all eight letters; the variable holds five, so
    // the cut happens when the value is handed back.
    CountedString<5> value;
    int16_t pos = 0;
    uint8_t key = 0;
    ED_EDIT(ROW, COL, 10, value, pos, key, TEXT, TERMS, ATTR);
    EXPECT_EQ(value.str(), "ABCDE");
}

struct IntCase {
    const char* what;
    // Bounds count only when they are not both 0, and they are enforced on Enter but not on Tab.
    int16_t value, low, high;
    std::string keys;
    int16_t result;
    uint8_t key;
    int beeps;
};

TEST(NumberField, SignedCases) {
    // After a beep the typed text stays in the field, so the scripts repair it. "500" is over 100,
    // and two Backspaces leave 5. "12 3" has an inner blank, and after Ctrl-Left three Dels leave
    // 3. 32768 is one above the largest int16_t, and one Backspace leaves 3276. Ctrl-Backspace
    // first clears a starting value, because the cursor begins behind it.
    const IntCase cases[] = {
        {"a number in range", ED_NOINT, 1, 100, "42{ENTER}", 42, KEY_ENTER, 0},
        {"out of range on Enter beeps and goes on", ED_NOINT, 1, 100, "500{ENTER}{BKSP}{BKSP}{ENTER}",
         5, KEY_ENTER, 1},
        {"out of range with Tab is taken", ED_NOINT, 1, 100, "500{TAB}", 500, KEY_TAB, 0},
        {"no bounds when both are 0", 7, 0, 0, "\x7F{DEL}-900{ENTER}", -900, KEY_ENTER, 0},
        {"-32767 is no value", 5, 0, 0, "\x7F{DEL}-32767{ENTER}", ED_NOINT, KEY_ENTER, 0},
        {"empty is no value even with bounds", 5, 1, 9, "{BKSP}{ENTER}", ED_NOINT, KEY_ENTER, 0},
        {"inner blank beeps", ED_NOINT, 0, 0, "12 3{ENTER}{CTRL-LEFT}{DEL}{DEL}{DEL}{ENTER}", 3,
         KEY_ENTER, 1},
        {"beyond 32767 beeps", ED_NOINT, 0, 0, "32768{ENTER}{BKSP}{ENTER}", 3276, KEY_ENTER, 1},
        {"sign not before the digits beeps", ED_NOINT, 0, 0, "1-{ENTER}{BKSP}{ENTER}", 1, KEY_ENTER, 1},
        {"esc keeps the value", 12, 0, 0, "99{ESC}", 12, KEY_ESC, 0},
    };
    for (const auto& c : cases) {
        pc::TestMachine machine({"--keys=" + c.keys});
        int16_t value = c.value, pos = 0;
        uint8_t key = 0;
        uint32_t bells = bellsSounded();
        ED_EDITINT(ROW, COL, c.low, c.high, 6, value, pos, key, TERMS, ATTR);
        EXPECT_EQ(value, c.result) << c.what;
        EXPECT_EQ(key, c.key) << c.what;
        EXPECT_EQ(int(bellsSounded() - bells), c.beeps) << c.what;
    }
}

TEST(NumberField, StartTextIsTheValue) {
    // Enter alone takes the starting text back as it stands, so a negative number has to survive
    // the way to text and back.
    pc::TestMachine machine({"--keys={ENTER}"});
    int16_t value = -45, pos = 0;
    uint8_t key;
    ED_EDITINT(ROW, COL, 0, 0, 6, value, pos, key, TERMS, ATTR);
    EXPECT_EQ(screenText(ROW, COL, 6), "-45   ");
    EXPECT_EQ(value, -45);
}

TEST(NumberField, UnsignedCases) {
    // 65536 is one too many for 16 bits, and one Backspace leaves 6553. Bounds of 100 to 40000
    // would not work as signed numbers. 99 is too low, and the 0 typed after the beep makes it
    // 990. Unlike the signed field, an empty one has no mark of its own and gives 0.
    const struct {
        const char* what;
        uint16_t value, low, high;
        std::string keys;
        uint16_t result;
        int beeps;
    } cases[] = {
        {"up to 65535", 0, 0, 0, "65535{ENTER}", 65535, 0},
        {"beyond 65535 beeps", 0, 0, 0, "65536{ENTER}{BKSP}{ENTER}", 6553, 1},
        {"a minus sign is invalid", 0, 0, 0, "-0{ENTER}{CTRL-LEFT}{DEL}{ENTER}", 0, 1},
        {"bounds are unsigned", 0, 100, 40000, "39999{ENTER}", 39999, 0},
        {"below low on Enter beeps", 0, 100, 40000, "99{ENTER}0{ENTER}", 990, 1},
        {"empty is 0", 77, 0, 0, "{BKSP}{BKSP}{ENTER}", 0, 0},
    };
    for (const auto& c : cases) {
        pc::TestMachine machine({"--keys=" + c.keys});
        uint16_t value = c.value;
        int16_t pos = 0;
        uint8_t key = 0;
        uint32_t bells = bellsSounded();
        ED_EDITWORD(ROW, COL, c.low, c.high, 6, value, pos, key, TERMS, ATTR);
        EXPECT_EQ(value, c.result) << c.what;
        EXPECT_EQ(int(bellsSounded() - bells), c.beeps) << c.what;
    }
}

}  // namespace
