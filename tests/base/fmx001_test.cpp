// Number display and number fields.
#include <gtest/gtest.h>

#include "base/FMX001.h"
#include "forms_support.h"

using namespace base;

namespace {

// Runs the number display and number field routines on a FormsMachine and checks the screen cells
// and variables they leave. The display test writes values and reads the rows back. The field test
// lets a key script edit a field, then looks at the value, the empty flag and whether the refusal
// message stood on a screen the program waited on. The set here holds Enter (13) and Esc (27), the
// keys handed to the fields as exits.
const CharSet ENTER_ESC{13, 27};

TEST(WriteNumber, WidthDoesNotPad) {
    struct Case { int16_t width; const char* shown; };
    // Five cells from column 10 are compared, three of text and two blanks, so widths 0, 1, 6 and
    // 80 must look alike, while 90 leaves all five blank.
    const Case cases[] = {{6, "-42  "}, {1, "-42  "}, {0, "-42  "}, {80, "-42  "}, {90, "     "}};
    for (const Case& c : cases) {
        FormsMachine m("");
        FM_WRITEINT(4, 10, c.width, 0x07, -42);
        EXPECT_EQ(FormsMachine::row(4).substr(10, 5), c.shown) << c.width;
    }
    FormsMachine m("");
    FM_WRITEWORD(1, 0, 5, 0x07, 65535);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int before the minus is
    // applied.
    FM_WRITELONG(2, 0, 5, 0x07, -2147483647 - 1);
    FM_WRITEREAL(3, 0, 10, 2, 0x07, 3.14159f);
    FM_WRITEREAL(3, 20, 2, 0, 0x07, 2.75f);
    FM_WRITECHAR(3, 40, 0x1E, 'Q');
    EXPECT_EQ(FormsMachine::row(1).substr(0, 6), "65535 ");
    EXPECT_EQ(FormsMachine::row(2).substr(0, 12), "-2147483648 ");
    EXPECT_EQ(FormsMachine::row(3).substr(0, 5), "3.14 ");
    EXPECT_EQ(FormsMachine::row(3).substr(20, 2), "3 ");
    EXPECT_EQ(pc::video::cellAt(3, 40).ch, 'Q');
    EXPECT_EQ(pc::video::cellAt(3, 40).attr, 0x1E);
}

TEST(NumberField, Bounds) {
    struct Case {
        const char* keys;
        int which;  // 0 int, 1 word, 2 long
        long long start, value;
        bool refused;
        bool empty;
    };
    // Refused values lie just or well past the type: 65536 is one above uint16_t, 2147483648 one
    // above int32_t. The variable then keeps its start value after Esc.
    const Case cases[] = {
        {"{ENTER}", 0, -42, -42, false, false},                   // an unedited negative start stays valid
        {"{BKSP}{BKSP}{BKSP}{ENTER}", 0, 123, 123, false, true},  // emptied: the value stays
        {"{BKSP}{BKSP}{BKSP}40000{ENTER}x{ESC}", 0, 123, 123, true, false},
        {"{BKSP}{BKSP}{BKSP}32767{ENTER}", 0, 123, 32767, false, false},
        {"{BKSP}-5{ENTER}", 0, 1, 5, false, false},               // '-' cannot be typed
        {"{BKSP}40000{ENTER}", 1, 7, 40000, false, false},
        {"{BKSP}65536{ENTER}x{ESC}", 1, 7, 7, true, false},
        {"{BKSP}2147483647{ENTER}", 2, 7, 2147483647LL, false, false},
        {"{BKSP}2147483648{ENTER}x{ESC}", 2, 7, 7, true, false},
        {"9{ESC}", 2, 7, 7, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        FormsMachine m(c.keys);
        int16_t position = 0;
        // Starts as the opposite of the expected flag, so a field that leaves it unset fails the
        // check.
        bool empty = !c.empty;
        long long value = 0;
        if (c.which == 0) {
            int16_t v = int16_t(c.start);
            FM_INTFIELD(5, 5, ENTER_ESC, 10, position, v, empty);
            value = v;
        } else if (c.which == 1) {
            uint16_t v = uint16_t(c.start);
            FM_WORDFIELD(5, 5, ENTER_ESC, 10, position, v, empty);
            value = v;
        } else {
            int32_t v = int32_t(c.start);
            FM_LONGFIELD(5, 5, ENTER_ESC, 12, position, v, empty);
            value = v;
        }
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(m.shown("Not a valid number"), c.refused);
        EXPECT_EQ(empty, c.empty);
    }
}

}  // namespace
