// The counted-string units STX000 and STU000, the counted string's own rules
// and the character set's bit layout.
#include <gtest/gtest.h>

#include "base/CharSet.h"
#include "base/CountedString.h"
#include "base/STU000.h"
#include "base/STX000.h"
#include "pc/testmachine.h"

using namespace base;

namespace {
using S = CountedString<20>;
}

// Positions count from 1. When nothing is found the two calls differ: ST_SKIPWHITE gives 0,
// ST_FINDWHITE gives the length plus one, even from a start beyond the end ("ab" from 9 gives 0
// and 3). Blank, tab, CR and LF are white.
TEST(Strings, SkipAndFindWhite) {
    struct Case { const char* s; int start; int skip, find; } cases[] = {
        {"  ab", 1, 3, 1}, {"   ", 1, 0, 1}, {"ab", 1, 1, 3}, {"a b", 1, 1, 2}, {"a\tb", 2, 3, 2},
        {"ab", 3, 0, 3}, {"ab", 9, 0, 3}, {"", 1, 0, 1}, {"\r\nx", 1, 3, 1},
    };
    for (auto& c : cases) {
        S s = c.s;
        // No case expects -5, so a call that failed to store a position would show.
        int16_t pos = -5;
        ST_SKIPWHITE(s, int16_t(c.start), pos);
        EXPECT_EQ(pos, c.skip) << c.s << " from " << c.start;
        ST_FINDWHITE(s, int16_t(c.start), pos);
        EXPECT_EQ(pos, c.find) << c.s << " from " << c.start;
    }
}

// Mode 0 trims the front, 1 the end and 2 both; another mode, here 7, leaves the string alone.
// Tabs go as well as blanks.
TEST(Strings, TrimModes) {
    struct Case { const char* s; int mode; const char* out; } cases[] = {
        {"  ab  ", 0, "ab  "}, {"  ab  ", 1, "  ab"}, {"  ab  ", 2, "ab"},
        {"\t \t ", 0, ""}, {"\t \t ", 1, ""}, {"\t \t ", 2, ""}, {"ab", 2, "ab"}, {" x ", 7, " x "},
    };
    for (auto& c : cases) {
        S s = c.s;
        ST_TRIM(s, uint8_t(c.mode));
        EXPECT_EQ(s.str(), c.out) << "'" << c.s << "' mode " << c.mode;
    }
}

TEST(Strings, TrimBlanksUpperAndBlankToUnder) {
    // Unlike ST_TRIM, ST_TRIMBLANKS removes blanks only: the leading tab stays, and so do blanks
    // inside the text.
    S s = "\tab ";
    ST_TRIMBLANKS(s);
    EXPECT_EQ(s.str(), "\tab");
    s = "   ";
    ST_TRIMBLANKS(s);
    EXPECT_EQ(s.length(), 0);
    s = "  mid dle  ";
    ST_TRIMBLANKS(s);
    EXPECT_EQ(s.str(), "mid dle");
    // '{' follows 'z' directly in ASCII and 0x81 lies above it, so these two catch a range that is
    // too wide.
    s = "abz{\x81";
    ST_UPPER(s);
    EXPECT_EQ(s.str(), "ABZ{\x81");
    s = " a b ";
    ST_BLANKTOUNDER(s);
    EXPECT_EQ(s.str(), "_a_b_");
}

TEST(Strings, SubstrCutsToTheDestination) {
    S s = "ABCDE", d = "junk";
    // The two numbers are the first and last positions, both included, and the last is cut back to
    // the string's end: 2 to 9 of ABCDE gives BCDE. A first position after the last, or past the
    // end, gives an empty string.
    ST_SUBSTR(s, 2, 9, d);
    EXPECT_EQ(d.str(), "BCDE");
    ST_SUBSTR(s, 4, 3, d);
    EXPECT_EQ(d.length(), 0);
    ST_SUBSTR(s, 6, 9, d);
    EXPECT_EQ(d.length(), 0);
    // A destination that is too short takes what fits and does not stop the program, in contrast
    // to assignment.
    CountedString<2> small;
    ST_SUBSTR(s, 1, 5, small);
    EXPECT_EQ(small.str(), "AB");
    ST_SUBSTR(s, 2, 3, s);  // source and destination the same
    EXPECT_EQ(s.str(), "BC");
}

TEST(Strings, EmptyViewsThatPointNowhereCopyNothing) {
    // A default string_view has no address (the scanner hands such views on);
    // the sanitizer build checks that no memcpy is given it.
    S s = "AB";
    s.ref().cut(std::string_view());
    EXPECT_EQ(s.length(), 0);
    s = std::string_view();
    s += std::string_view();
    s.ref().insert(std::string_view(), 1);
    EXPECT_EQ(s.length(), 0);
    s = "CD";
    // Position 2 lies inside the text, where an insert of nothing must not move the D.
    s.ref().insert(std::string_view(), 2);
    s += std::string_view();
    EXPECT_EQ(s.str(), "CD");
}

TEST(Strings, SkipCharAndToken) {
    // ST_SKIPCHAR gives the first position holding another character, or the length plus one if
    // the run reaches the end; a start already beyond that comes back unchanged. It does not use 0
    // for "none" as ST_SKIPWHITE does.
    struct Skip { const char* s; char c; int start, pos; } skips[] = {
        {"   X", ' ', 1, 4}, {"   ", ' ', 1, 4}, {"abc", ' ', 5, 5}, {"xxa", 'x', 2, 3}, {"", ' ', 1, 1},
    };
    for (auto& c : skips) {
        S s = c.s;
        int16_t pos = 0;
        ST_SKIPCHAR(s, uint8_t(c.c), int16_t(c.start), pos);
        EXPECT_EQ(pos, c.pos) << c.s << " from " << c.start;
    }
    // The position returned is that of the separator itself, or one past the end. To go on, a
    // caller adds one: AB,CD from 1 stops at 3, and from 4 it gives CD and 6.
    struct Tok { const char* s; int start; const char* d; int pos; } toks[] = {
        {"AB,CD", 1, "AB", 3}, {"AB,CD", 4, "CD", 6}, {"ABCD", 1, "ABCD", 5}, {"AB,", 3, "", 3},
        {"AB", 3, "", 3}, {"AB", 7, "", 7},
    };
    for (auto& c : toks) {
        // The old contents must be replaced even when the token is empty.
        S s = c.s, d = "junk";
        int16_t pos = 0;
        ST_TOKEN(s, ',', int16_t(c.start), d, pos);
        EXPECT_EQ(d.str(), c.d) << c.s << " from " << c.start;
        EXPECT_EQ(pos, c.pos) << c.s << " from " << c.start;
    }
}

// Fields are counted from the start position, not from the string's beginning: from 3, the first
// field of "A, B ,C" is B. Blanks around a field are dropped, field 0 counts as field 1,
// neighbouring separators enclose an empty field, and a field past the last is empty.
TEST(Strings, Field) {
    struct Case { const char* s; int start, n; const char* d; } cases[] = {
        {"A, B ,C", 1, 2, "B"}, {"A, B ,C", 1, 3, "C"}, {"A, B ,C", 1, 4, ""}, {"A, B ,C", 1, 0, "A"},
        {"A, B ,C", 1, 1, "A"}, {"A, B ,C", 3, 1, "B"}, {",,x", 1, 3, "x"}, {"", 1, 1, ""},
    };
    for (auto& c : cases) {
        S s = c.s, d = "junk";
        ST_FIELD(s, int16_t(c.start), ',', int16_t(c.n), d);
        EXPECT_EQ(d.str(), c.d) << c.s << " field " << c.n << " from " << c.start;
    }
}

TEST(Strings, CountedStringOrderAndOverflowStop) {
    S a = "AB", b = "ABC", c = "B";
    // A string that is the beginning of a longer one sorts before it; otherwise the first
    // differing byte decides, whatever the lengths.
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_FALSE(c < a);
    // Strings with different maximum lengths compare by their contents.
    EXPECT_TRUE(S("\x80") == CountedString<3>("\x80"));
    EXPECT_TRUE(S("A") < S("\x80"));  // unsigned bytes
    pc::TestMachine m;
    // Copy, append and insert past the maximum stop the program and are not
    // performed; exactly full is fine.
    struct Case { const char* what; void (*op)(CountedString<3>&); bool stops; } cases[] = {
        {"append", [](CountedString<3>& s) { s += "d"; }, true},
        {"append a char", [](CountedString<3>& s) { s += 'd'; }, true},
        {"copy", [](CountedString<3>& s) { s = "wxyz"; }, true},
        {"copy a longer string", [](CountedString<3>& s) { s = CountedString<9>("wxyz"); }, true},
        {"insert", [](CountedString<3>& s) { s.ref().insert("d", 2); }, true},
        {"copy that fits", [](CountedString<3>& s) { s = "xyz"; }, false},
        {"cut", [](CountedString<3>& s) { s.ref().cut("wxyz"); }, false},
    };
    for (auto& c : cases) {
        // Made anew for each case and already full at 3 of 3, so a single further character is one
        // too many. Plain assignment of wxyz stops the program, while cut() stores wxy.
        CountedString<3> small = "abc";
        bool stopped = false;
        try {
            c.op(small);
        } catch (const pc::ProgramExit& e) {
            stopped = true;
            EXPECT_EQ(e.code, 1) << c.what;
        }
        EXPECT_EQ(stopped, c.stops) << c.what;
        if (c.stops) {
            EXPECT_EQ(small.str(), "abc") << c.what;  // not performed
        }
    }
    CountedString<3> s = "ac";
    // The text goes in before position 2, and the result fills the string exactly without a stop.
    s.ref().insert("b", 2);
    EXPECT_EQ(s.str(), "abc");
}

TEST(CharSets, BitLayoutAndShortConstants) {
    CharSet s{0, 9, 32, 255};
    // Member e sits in byte e / 8 under mask 0x80 >> (e % 8), the lowest member in the highest
    // bit: 9 is byte 1, mask 0x40, and 255 is byte 31, mask 0x01.
    EXPECT_EQ(s.bytes[0], 0x80);
    EXPECT_EQ(s.bytes[1], 0x40);
    EXPECT_EQ(s.bytes[4], 0x80);
    EXPECT_EQ(s.bytes[31], 0x01);
    EXPECT_TRUE(s.has(9));
    EXPECT_FALSE(s.has(8));
    // A value above 255 is simply no member; it must not wrap round to 0, which is in the set.
    EXPECT_FALSE(s.has(256));
    const uint8_t leading[2] = {0x00, 0x40};  // only member 9 stored
    // Two bytes cover members 0 to 15; the bytes not given have to count as empty, which the loop
    // checks.
    CharSet c = CharSet::fromBytes(leading, 2);
    EXPECT_TRUE(c.has(9));
    for (int e = 16; e < 256; ++e) EXPECT_FALSE(c.has(e));
    CharSet u = c + CharSet::range(179, 188);
    EXPECT_TRUE(u.has(9) && u.has(179) && u.has(188) && !u.has(189));
    // Byte 22 holds members 176 to 183. The range starts at 179, so the top three bits stay clear
    // and the lower five are set.
    EXPECT_EQ(u.bytes[22], 0x1F);  // 179..183
}
