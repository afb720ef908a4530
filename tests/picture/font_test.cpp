// The stroke font: its decoder, the letters' strokes, advances, small text and
// the band test of texts.
#include <gtest/gtest.h>

#include <cstring>

#include "picture/font.h"
#include "picture/pic_params.h"
#include "raster_fixture.h"

namespace {

// The stroke font is checked at three levels: the decoded strokes of a character, the dots of a
// string in one band, and the dots gathered over bands of several heights. strokes lists what
// pic_glyph_stroke returns, and the Text fixture compares pic_draw_string with the same shape
// drawn by pic_draw_vector. pic_hardware and the scales are global, so tests that change them put
// them back.
struct Stroke {
    int kind, x, y;
    bool operator==(const Stroke&) const = default;
};

// The closing entry of kind 0 is kept, so a character without strokes still gives a list of one.
std::vector<Stroke> strokes(int c) {
    std::vector<Stroke> out;
    PicGridPoint p{};
    for (int k = 0;; ++k) {
        int r = pic_glyph_stroke(c, k, p);
        out.push_back({r, p.x, p.y});
        if (r == 0) return out;
    }
}

TEST(Font, DecodesTheStrokeWordsOfA) {
    // Kind 1 draws from the previous point and kind 2 moves without drawing. The move to (0,10)
    // followed by the draw to (8,10) is the crossbar.
    std::vector<Stroke> a = {{1, 0, 14}, {1, 2, 16}, {1, 6, 16}, {1, 8, 14}, {1, 8, 4},
                             {2, 0, 10}, {1, 8, 10}, {0, 0, 0}};
    EXPECT_EQ(strokes('A'), a);
}

TEST(Font, EveryPrintableCharacterHasStrokesAndTheTableHas730Words) {
    // Counts the end entries too, one for each of the 128 codes.
    size_t words = 0;
    for (int c = 0; c < 128; ++c) {
        std::vector<Stroke> s = strokes(c);
        words += s.size();
        bool printable = c > 32 && c < 127;
        EXPECT_EQ(s.size() > 1, printable) << "code " << c;
        for (const Stroke& st : s) {
            EXPECT_LE(st.x, 8) << "code " << c;
            EXPECT_LE(st.y, 16) << "code " << c;
        }
    }
    EXPECT_EQ(words, 730u);
    PicGridPoint p{};
    EXPECT_EQ(pic_glyph_stroke(128, 0, p), 0);
    EXPECT_EQ(pic_glyph_stroke(255, 0, p), 0);
}

// Every stroke of every character, folded into one FNV-1a hash of its kind and
// grid point: the value was computed from the font's published stroke list, so
// a mistyped word anywhere in the table changes it.
TEST(Font, TheStrokesOfAllCharactersMatchTheFontList) {
    uint32_t hash = 2166136261u;
    // Folds in one byte at a time, xor before multiply, so the order of kind, x and y matters. End
    // entries are mixed in as well, which makes the hash notice a stroke that moves from one
    // character to the next.
    auto mix = [&hash](int v) { hash = (hash ^ uint32_t(v & 0xFF)) * 16777619u; };
    for (int c = 0; c < 128; ++c)
        for (const Stroke& st : strokes(c)) {
            mix(st.kind);
            mix(st.x);
            mix(st.y);
        }
    EXPECT_EQ(hash, 0x526488F6u);
}

class Text : public ::testing::Test {
protected:
    TestRaster raster{200, 120, 120};
    void SetUp() override {
        pic_hardware = PicHardware{};
        // A failed assertion in SetUp keeps the test body from running, so no test draws after a
        // failed pic_raster_init.
        ASSERT_EQ(pic_raster_init(), 0);
        pic_band_setup(0);
    }
    void TearDown() override { pic_hardware = PicHardware{}; }
    // Sets up band 0 before drawing, as vectors does, so both results come from the same band and
    // can be compared dot for dot.
    static DeviceDots text(int32_t x, int32_t y, int16_t w, int16_t h, const char* t) {
        pic_band_setup(0);
        pic_draw_string(x, y, w, h, t, int32_t(std::strlen(t)));
        return TestRaster::bandDots();
    }
    static DeviceDots vectors(std::initializer_list<std::array<int32_t, 4>> v, int32_t dx, int32_t dy) {
        pic_band_setup(0);
        for (auto& a : v) pic_draw_vector(a[0] + dx, a[1] + dy, a[2] + dx, a[3] + dy);
        return TestRaster::bandDots();
    }
};

// The baseline is grid row 4, so each y here is the stroke's y less 4: the first stroke, to
// (0,14), ends at (0,10).
TEST_F(Text, TheLetterAAtFactorOneIsItsSixSegments) {
    EXPECT_EQ(text(20, 30, 11, 16, "A"),
              vectors({{0, 0, 0, 10}, {0, 10, 2, 12}, {2, 12, 6, 12}, {6, 12, 8, 10}, {8, 10, 8, 0},
                       {0, 6, 8, 6}},
                      20, 30));
}

TEST_F(Text, DescendersReachAQuarterOfTheHeightBelowTheBaseline) {
    DeviceDots g = text(20, 30, 11, 16, "g");
    ASSERT_FALSE(g.empty());
    int32_t lowest = 1000;
    for (auto [x, y] : g) lowest = std::min(lowest, y);
    // y grows upwards: 30 less a quarter of 16 is 26.
    EXPECT_EQ(lowest, 26);
}

TEST_F(Text, BlanksAndCodesWithoutStrokesAdvanceByTheWidth) {
    DeviceDots expected = text(20, 30, 11, 16, "A");
    // B is the third character, two advances of 11 past 20, which is 42.
    DeviceDots b = text(42, 30, 11, 16, "B");
    expected.insert(b.begin(), b.end());
    EXPECT_EQ(text(20, 30, 11, 16, "A B"), expected);
    // The literal is split before A because A is a hex digit and would otherwise be read as part
    // of the \xc4 escape.
    EXPECT_EQ(text(20, 30, 11, 16, "\x7f\xc4" "A"), text(42, 30, 11, 16, "A"));
}

TEST_F(Text, TextBelowTheMinimumHeightIsOneRisingStrokePerCharacter) {
    pic_hardware.minTextHeight = 17;   // the text is 16 dots high
    // Each stroke rises over the full width of 11 to half the height, 8, and the blank gets one
    // too.
    EXPECT_EQ(text(20, 30, 11, 16, "A B"), vectors({{0, 0, 11, 8}, {11, 0, 22, 8}, {22, 0, 33, 8}}, 20, 30));
    // A height equal to the minimum still draws real letters.
    pic_hardware.minTextHeight = 16;
    EXPECT_EQ(text(20, 30, 11, 16, "A"), vectors({{0, 0, 0, 10}, {0, 10, 2, 12}, {2, 12, 6, 12}, {6, 12, 8, 10},
                                                  {8, 10, 8, 0}, {0, 6, 8, 6}},
                                                 20, 30));
}

// A text drawn in bands of every height gives what one band gives, for texts
// whose descenders or tops lie across band joins, straight and rotated.
TEST(TextBands, WhatIsDrawnDoesNotDependOnTheBands) {
    pic_hardware = PicHardware{};
    for (int16_t rotate : {0, 1}) {
        auto draw = [] {
            for (int32_t y = 3; y < 100; y += 9) pic_draw_string(5, y, 11, 16, "Ag~B", 4);
            pic_draw_string(40, 60, 33, 48, "gjpqy", 5);
        };
        DeviceDots whole;
        {
            // The reference is one band of all 120 rows. Its block ends before the loop builds the
            // next TestRaster, so two never exist at once.
            TestRaster one(160, 120, 120);
            pic_set_scales(1.0f, 1.0f, rotate);
            ASSERT_EQ(pic_raster_init(), 0);
            whole = TestRaster::everyBand(draw);
        }
        // Keeps the comparison below from passing on two empty or nearly empty drawings.
        ASSERT_GT(whole.size(), 100u);
        // 7, 13 and 61 do not divide 120, so the last band is short; 40 gives three full ones.
        for (int32_t fit : {7, 13, 40, 61}) {
            TestRaster bands(160, 120, fit);
            pic_set_scales(1.0f, 1.0f, rotate);
            ASSERT_EQ(pic_raster_init(), 0);
            EXPECT_EQ(TestRaster::everyBand(draw), whole) << "rotate " << rotate << " rows " << fit;
        }
    }
    pic_set_scales(1.0f, 1.0f, 0);
}

}  // namespace
