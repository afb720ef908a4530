// Code page 437: what the screen shows for each code, the way back from
// Unicode, and the lossless UTF-8 form of stored texts.
#include <gtest/gtest.h>

#include "pc/cp437.h"

using namespace pc::cp437;

TEST(Cp437, TheScreenShowsEachCodeAsItsPicture) {
    struct Case { uint8_t code; char32_t shown; } cases[] = {
        {'A', U'A'}, {0, U' '}, {0x01, U'\u263A'}, {0x11, U'\u25C4'}, {0x7F, U'\u2302'},
        {0xD9, U'\u2518'}, {0x81, U'\u00FC'}, {0xFF, U'\u00A0'},
    };
    for (auto c : cases) EXPECT_EQ(glyph(c.code), c.shown) << int(c.code);
    EXPECT_EQ(toUnicode(0), U'\0');  // a text keeps code 0 as the character it is
}

TEST(Cp437, EveryCodeComesBackFromItsCharacterAndFromUtf8) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(fromUnicode(toUnicode(uint8_t(c)), true), c);
        all += char(c);
    }
    EXPECT_EQ(fromUtf8(toUtf8(all)), all);
    EXPECT_EQ(toUtf8("\x81\xC9"), "\u00FC\u2554");
}

TEST(Cp437, ATypedCharacterNeverBecomesAControlCode) {
    EXPECT_EQ(fromUnicode(U'\u263A', false), -1);   // the picture of code 1
    EXPECT_EQ(fromUnicode(U'\u00FC', false), 0x81);
    EXPECT_EQ(fromUnicode(U'\x01', false), 1);       // ASCII is itself
    EXPECT_EQ(fromUnicode(U'\u20AC', false), -1);    // no euro sign on a PC
}

TEST(Cp437, WhatIsNotUtf8OrNotOnThePcBecomesAQuestionMark) {
    struct Case { const char* utf8; const char* codes; } cases[] = {
        {"a\xE2\x82\xAC" "b", "a?b"},   // a character the code page lacks
        {"a\x80" "b", "a?b"},           // a continuation byte alone
        {"a\xC3" "b", "a?b"},           // a sequence broken off by a plain byte
        {"ab\xE2\x94", "ab?"},          // a sequence cut by the end
        {"\xF0\x9F\x98\x80", "?"},      // beyond the Basic Multilingual Plane
    };
    for (auto c : cases) EXPECT_EQ(fromUtf8(c.utf8), c.codes) << c.utf8;
}
