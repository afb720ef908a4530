// The forms layer: the message line, yes/no and delete confirmations, help
// pages, the text, name, real and character fields and the field table.
#include <gtest/gtest.h>

#include "base/FMX000.h"
#include "base/KBX001.h"
#include "forms_support.h"

using namespace base;

namespace {

// Runs the form routines on scripted keys and checks the returned key, the value left behind and
// the screens passed through. The shown method also finds texts that have gone from the screen by
// the time the routine returns, while row and textSnapshot read the present screen. Messages wait
// for a key, so a script that provokes one needs an extra key to dismiss it before editing goes
// on. The field table tests come last and mostly check parsing.
const CharSet ENTER_ESC{13, 27};
const std::string REFUSED = "Name refused";

// Here refused tells whether the refusal message appeared at some point, even if the field was
// later left with a good name.
struct NameCase {
    const char* init;
    const char* keys;
    uint8_t key;
    const char* name;
    bool refused;
};

TEST(NameField, NormalisesAndRefuses) {
    // Outer blanks go, each inner run of blanks or underscores becomes one underscore, and letters
    // become capitals. "12345" passes but "123456" and "12_3" are refused, while "A12_3" passes
    // with its letter. A refused text has already become the name, so Esc after it gives "123456"
    // and not the empty start. In the F1 case "12 3" comes back as "12_3", two Backspaces leave
    // "12", and A makes "12A".
    const NameCase cases[] = {
        {"", "  my   new__name {ENTER}", 13, "MY_NEW_NAME", false},
        {"", "12345{ENTER}", 13, "12345", false},
        {"", "A12_3{ENTER}", 13, "A12_3", false},
        {"", "__{ENTER}", 13, "", false},                        // an empty name passes
        {"", "123456{ENTER}x{ESC}", 27, "123456", true},
        {"", "12_3{ENTER}x{ESC}", 27, "12_3", true},
        {"", "12 3{ENTER}{F1}{BKSP}{BKSP}A{ENTER}", 13, "12A", true},  // back with the normalised name
        {"", "123456{UP}", 192, "123456", false},                // Up never refuses
        {"OLD", "abc{ESC}", 27, "OLD", false},                   // Esc leaves the name as it was
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.keys);
        FormsMachine m(c.keys);
        CountedString<31> name(c.init);
        int16_t position = 9;  // beyond the name: the editor starts after the text
        bool empty = true;
        uint8_t key = FM_NAMEFIELD(5, 10, CharSet{13, 27, 192}, position, name, empty);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(m.shown(REFUSED), c.refused);
        // Only Enter promises the empty flag and a field redrawn with the normalised name, so
        // other keys skip these checks.
        if (key == 13) {
            EXPECT_EQ(empty, name.empty());
            // Padded to 30 columns, so typed characters left behind a shorter name would be
            // noticed.
            EXPECT_EQ(FormsMachine::row(5).substr(10, 30), (name.str() + std::string(30, ' ')).substr(0, 30));
        }
    }
}

TEST(NameField, AskName) {
    FormsMachine m("new name{ENTER}");
    CountedString<31> name("stale");
    EXPECT_EQ(FM_ASKNAME(name), 13);
    EXPECT_EQ(name, "NEW_NAME");
    EXPECT_TRUE(m.shown("Name . . . . . :"));
    // The row must be blank again once the name has been taken.
    EXPECT_EQ(FormsMachine::row(20), std::string(80, ' '));
}

TEST(RealField, ChecksTheNumber) {
    struct Case { const char* keys; float value; const char* message; const char* other; };
    // The limits are 0 to 10, so 99 is refused and the value stays 5. The minus sign is dropped
    // while typing, which turns "-7.5" into a valid 7.5.
    const Case cases[] = {
        {"1.2.3{ENTER}x{ESC}", 5.0f, "Not a valid number", "out of range"},
        {"99{ENTER}x{ESC}", 5.0f, "out of range", "Not a valid number"},
        {"-7.5{ENTER}", 7.5f, nullptr, "Not a valid number"},  // a minus sign cannot be typed
        {"2.25{ENTER}", 2.25f, nullptr, "out of range"},
        {"{ENTER}", 5.0f, nullptr, "Not a valid number"},      // empty: the value stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        FormsMachine m(c.keys);
        CountedString<10> text;
        int16_t position = 0;
        float value = 5.0f;
        bool empty = false;
        FM_REALFIELD(3, 3, ENTER_ESC, 8, position, text, 0.0f, 10.0f, value, empty);
        // An exact comparison is sound here because 2.25, 5 and 7.5 have exact binary forms.
        EXPECT_EQ(value, c.value);
        if (c.message) {
            EXPECT_TRUE(m.shown(c.message));
        }
        EXPECT_FALSE(m.shown(c.other));
    }
}

TEST(MessageLine, YesNo) {
    struct Case { const char* keys; bool yes; };
    // Enter without an answer does not end the question. A later letter replaces an earlier one,
    // so "YN" means no, a letter other than Y or N changes nothing, and Esc means no even after Y.
    const Case cases[] = {
        {"Y{ENTER}", true}, {"y{ENTER}", true}, {"{ESC}", false}, {"{ENTER}Y{ENTER}", true},
        {"YN{ENTER}", false}, {"Yx{ENTER}", true}, {"Y{ESC}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        FormsMachine m(c.keys);
        EXPECT_EQ(FM_ASKYESNO("Go on?"), c.yes);
        EXPECT_TRUE(m.shown("Go on?  "));
        // The prompt takes columns 0 to 5, and the answer cell follows after one blank.
        EXPECT_TRUE(m.shown("cursor 22,7"));
        EXPECT_EQ(FormsMachine::row(22), std::string(80, ' '));
    }
}

TEST(MessageLine, ConfirmDelete) {
    FormsMachine m("Y{ENTER}");
    EXPECT_TRUE(FM_CONFIRMDELETE("ABCDEF"));
    EXPECT_TRUE(m.shown("Delete ABCDEF, are you sure? (Y/N)  "));
    // The full question is 34 characters long, which puts the answer in column 35.
    EXPECT_TRUE(m.shown("cursor 22,35"));
}

TEST(MessageLine, ErrorWaitsForAnyFreshKey) {
    FormsMachine m("{F1}");
    FM_ERRMSG(31);
    EXPECT_TRUE(m.shown("Not a valid number"));
    EXPECT_EQ(FormsMachine::row(22), std::string(80, ' '));
}

TEST(Help, OnlyEscEndsAndTheScreenComesBack) {
    // The keys before Esc must neither close the help page nor be left over to do so later.
    FormsMachine m("ab{ENTER}{F9}{ESC}");
    FM_WRITESTR(4, 2, FM_HIGHATTR, "a form");
    std::string before = pc::video::textSnapshot();
    FM_HELP(0);
    EXPECT_EQ(pc::video::textSnapshot(), before);
}

TEST(CharField, TakesValuesUntilATerminator) {
    struct Case { const char* keys; char c; bool blank; uint8_t key; };
    // Small letters count as capitals. An x is not among the allowed values and leaves the field
    // blank; in "ab" the second letter replaces the first.
    const Case cases[] = {
        {"b{TAB}", 'B', false, 9}, {"x{TAB}", ' ', true, 9}, {"ab{ENTER}", 'B', false, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        FormsMachine m(c.keys);
        char ch = ' ';
        bool blank = false;
        EXPECT_EQ(FM_CHARFIELD(7, 7, CharSet{9, 13}, CharSet{'A', 'B'}, ch, blank), c.key);
        EXPECT_EQ(ch, c.c);
        EXPECT_EQ(blank, c.blank);
        // The field must not leave capitals mode switched on for whatever reads keys next.
        EXPECT_FALSE(KB_UPPERMODE);
    }
}

TEST(FieldTable, ReadsTwoDigitNumbers) {
    FIELD_TABLE t{};
    // Each number takes two characters and one separator, and the separator may be a blank or a
    // comma.
    FM_FIELDTABLE("05 07", "10,20", "03 04", "01 00", t, 2);
    int16_t row, column, width;
    bool required;
    FM_GETFIELD(t, 1, row, column, width, required);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 10);
    EXPECT_EQ(width, 3);
    EXPECT_TRUE(required);
    FM_GETFIELD(t, 2, row, column, width, required);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 20);
    EXPECT_FALSE(required);

    FIELD_TABLE one{};
    FM_FIELDTABLE("12", "34", "5", "", one, 0);  // entry 1 even for n < 1; missing characters are '0'
    EXPECT_EQ(one.entries[0].row, 12);
    // "5" lacks its second digit, which counts as 0, so the width is 50 and not 5.
    EXPECT_EQ(one.entries[0].width, 50);
    EXPECT_EQ(one.entries[0].required, 0);

    FIELD_TABLE full{};
    std::string rows;
    for (int i = 1; i <= 31; ++i) rows += (i < 10 ? "0" : "") + std::to_string(i) + " ";
    FM_FIELDTABLE(rows, rows, rows, rows, full, 31);  // at most 30
    EXPECT_EQ(full.entries[29].row, 30);
}

TEST(FieldTable, CheckRequired) {
    FIELD_TABLE t{};
    FM_FIELDTABLE("01 02 03", "01 01 01", "05 05 05", "00 01 01", t, 3);
    t.count = 3;
    // The array counts from 0 while field numbers count from 1, so these are fields 2 and 3, the
    // two required ones.
    t.filled[1] = t.filled[2] = true;
    {
        FormsMachine m("");
        // 99 stands for nothing missing. No message appears, so the script can be empty.
        EXPECT_EQ(FM_CHECKREQUIRED(t), 99);
        EXPECT_FALSE(m.shown("must be filled"));
    }
    t.filled[2] = false;
    FormsMachine m("x");
    // Field 3 is required and no longer filled, so its number comes back after the x has dismissed
    // the message.
    EXPECT_EQ(FM_CHECKREQUIRED(t), 3);
    EXPECT_TRUE(m.shown("must be filled"));
}

}  // namespace
