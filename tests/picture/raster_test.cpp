// Band geometry, scaling and rotation, and the dashed line clipped to the band.
#include <gtest/gtest.h>

#include <random>

#include "raster_fixture.h"

namespace {

// Tests the raster unit directly, with TestRaster supplying its memory. The order of calls
// matters: the fixture configures and attaches the raster, pic_raster_init must return 0, and
// pic_band_setup selects a band before anything is drawn into it and read back as dots. The unit
// keeps one raster, one dash mask and one pair of scales for the whole process, so tests set what
// they need and put it back. Band heights are checked against a table listed from the top of the
// page, lines against a simple unclipped walk and hand-made dot sets.
struct BandCase {
    const char* what;
    int32_t height, fit;
    int16_t pins, spacing;
    std::vector<int32_t> rows;   // band heights from the top
};

class BandGeometry : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandGeometry, BandsCoverThePageFromTheTopDownWithoutOverlap) {
    const BandCase& c = GetParam();
    TestRaster r(64, c.height, c.fit, c.pins, c.spacing);
    ASSERT_EQ(pic_raster_init(), 0);
    std::vector<int32_t> rows;
    // Each band must start one row below the bottom of the band before, and the last must end at
    // row 0, which rules out gaps as well as overlaps. Bands of 251, 251, 251 and 247 rows have
    // their tops at 999, 748, 497 and 246.
    int32_t expectTop = c.height - 1;
    for (int32_t b = 0; b < pic_band_count(); ++b) {
        pic_band_setup(b);
        EXPECT_EQ(pic_band().top, expectTop) << c.what << " band " << b;
        rows.push_back(pic_band().rows);
        expectTop = pic_band().bottom - 1;
    }
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(pic_band().bottom, 0) << c.what;
}

// With 300 rows of room a page printer needs four bands: 1000 / 4 + 1 = 251 rows, and 247 are left
// for the last. A pin printer instead cuts the room down to whole groups, 300 to 296 for groups of
// 8, and the top band takes the remainder, 1000 - 3 * 296 = 112. A page that fits whole is not cut
// to groups, as 500 rows with groups of 48 show.
INSTANTIATE_TEST_SUITE_P(
    Table, BandGeometry,
    ::testing::Values(
        BandCase{"raster fits: one band", 1000, 1001, 0, 0, {1000}},
        BandCase{"exactly the page: one band", 1000, 1000, 0, 0, {1000}},
        BandCase{"F 250: the +1 is capped", 1000, 250, 0, 0, {250, 250, 250, 250}},
        BandCase{"F 300: the last band shorter", 1000, 300, 0, 0, {251, 251, 251, 247}},
        BandCase{"pin 8x1, F 300: whole groups below the top band", 1000, 300, 8, 1,
                 {112, 296, 296, 296}},
        BandCase{"pin 8x3, F 60", 100, 60, 8, 3, {4, 48, 48}},
        BandCase{"pin 24x2, one band", 500, 600, 24, 2, {500}}));

TEST(BandGeometry, PinBandsBelowTheTopHoldWholeGroupsAndTheTopBandMatchesOneBand) {
    // Every band below the top one is a multiple of N x G, so the top band has
    // the same rows left over below its groups as a single band of the page.
    for (int16_t spacing : {1, 2, 3})
        for (int32_t fit : {24 * 3, 100, 257, 999}) {
            // The smallest room, 72 rows, is exactly one group at spacing 3; the largest, 999, is
            // one row short of the page, so no combination here gives a single band.
            TestRaster r(64, 1000, fit, 24, spacing);
            ASSERT_EQ(pic_raster_init(), 0);
            int32_t group = 24 * spacing;
            EXPECT_EQ(pic_first_band_height() % group, 1000 % group);
            EXPECT_EQ(pic_band_height() % group, 0);
            EXPECT_LE(pic_band_height(), fit);
        }
}

TEST(BandGeometry, BudgetsTooSmallGiveFailureTwo) {
    {
        TestRaster r(64, 100, 0);   // a row wider than the budget: no division by zero
        EXPECT_EQ(pic_raster_init(), 2);
    }
    {
        TestRaster r(64, 100, 23, 8, 3);   // not one pass group of 24 rows
        EXPECT_EQ(pic_raster_init(), 2);
    }
    {
        TestRaster r(64, 20, 23, 8, 3);   // the page is lower than a group: one band
        EXPECT_EQ(pic_raster_init(), 0);
        EXPECT_EQ(pic_band_count(), 1);
    }
}

// The line as a plain walk from end to end, every dot checked against the band.
DeviceDots naiveLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint16_t mask, int32_t w,
                     int32_t bottom, int32_t top) {
    // Serves as the reference for pic_draw_line: it clips nothing beforehand and simply drops dots
    // outside the raster's width or the band's rows. Its time grows with the line's full length,
    // so it suits moderate coordinates only.
    DeviceDots d;
    auto dot = [&](int64_t x, int64_t y) {
        if (x >= 0 && x < w && y >= bottom && y <= top) d.insert({int32_t(x), int32_t(y)});
    };
    if ((x1 < 0 && x2 < 0) || (x1 >= w && x2 >= w) || (y1 < bottom && y2 < bottom) || (y1 > top && y2 > top))
        return d;
    int64_t dx = x2 - x1, dy = y2 - y1;
    // Equal distances count as y-major, which decides the coordinate that the dashes follow on a
    // diagonal.
    bool xMajor = std::llabs(dx) > std::llabs(dy);
    int64_t a = xMajor ? x1 : y1, b = xMajor ? y1 : x1, D = xMajor ? dx : dy, m = xMajor ? dy : dx;
    // Walking towards larger major coordinates makes the dots independent of the order of the end
    // points. The minor direction changes sign together with the swap.
    if (D < 0) {
        a = xMajor ? x2 : y2;
        b = xMajor ? y2 : x2;
        D = -D;
        m = -m;
    }
    int step = m < 0 ? -1 : 1;
    m = std::llabs(m);
    // D is the larger distance, so zero means both ends coincide. The one dot is set whatever the
    // mask.
    if (D == 0) {
        dot(x1, y1);
        return d;
    }
    // The minor step is taken after the dot is set, and a tie (e == 0) does not step. From (0, 0)
    // to (4, 1) e runs -2, 0, 2, -4, so x = 0 to 2 stay in row 0 and x = 3 is in row 1.
    int64_t e = 2 * m - D;
    for (int64_t i = 0; i < D; ++i) {
        // The mask tests the major coordinate itself, not the distance from the start, so the
        // pattern stays in place however the line is cut. Mask 8 shows 0 to 7 and hides 8 to 15;
        // the 16-bit cast carries the same pattern on below zero.
        if ((uint16_t(a) & mask) == 0) xMajor ? dot(a, b) : dot(b, a);
        if (e > 0) {
            b += step;
            e += 2 * m - 2 * D;
        } else {
            e += 2 * m;
        }
        ++a;
    }
    // Both ends are set even where the mask hides them, and the loop stops one short of the far
    // end.
    dot(x1, y1);
    dot(x2, y2);
    return d;
}

TEST(Line, ClippedWalkSetsExactlyTheDotsOfTheFullWalk) {
    std::mt19937 rng(5);
    // The range reaches well beyond the 200 x 300 raster on every side, so many lines need
    // clipping at one end or both.
    std::uniform_int_distribution<int32_t> coord(-300, 500);
    const uint16_t masks[] = {0, 8, 3, 0x5555};
    TestRaster r(200, 300, 37);
    ASSERT_EQ(pic_raster_init(), 0);
    for (int32_t b = 0; b < pic_band_count(); ++b) {
        pic_band_setup(b);
        const PicBand band = pic_band();
        for (int n = 0; n < 400; ++n) {
            int32_t x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
            // Every fifth line is a diagonal. As 5 and 4 have no common factor, the diagonals meet
            // all four masks in turn.
            if (n % 5 == 0) y2 = y1 + (x2 - x1);   // diagonals
            uint16_t mask = masks[n % 4];
            TestRaster::clearBand();
            pic_dash_mask = mask;
            pic_draw_line(x1, y1, x2, y2);
            ASSERT_EQ(TestRaster::bandDots(), naiveLine(x1, y1, x2, y2, mask, 200, band.bottom, band.top))
                << "band " << b << " line " << x1 << "," << y1 << " " << x2 << "," << y2 << " mask " << mask;
        }
    }
    pic_dash_mask = 0;
}

TEST(Line, LinesOfMoreThan2To30DotsAreClippedExactly) {
    TestRaster r(64, 8, 8);
    ASSERT_EQ(pic_raster_init(), 0);
    pic_band_setup(0);
    // The x distance is 2^32 - 1, too large for 32 bits, and far too long for the plain walk, so
    // the dots are listed by hand. In the second line x = -1 is the last dot in row 0, which puts
    // x = 0 to 63 in row 1.
    pic_draw_line(INT32_MIN, 3, INT32_MAX, 3);
    pic_draw_line(INT32_MIN, 0, INT32_MAX, 1);   // the minor step falls just before x = 0
    DeviceDots expected;
    for (int32_t x = 0; x < 64; ++x) expected.insert({x, 3}), expected.insert({x, 1});
    EXPECT_EQ(TestRaster::bandDots(), expected);
}

struct LineCase {
    const char* what;
    int32_t x1, y1, x2, y2;
    uint16_t mask;
    DeviceDots dots;
};

// The dots of row y in the given x ranges.
DeviceDots run(int32_t y, std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
    // Both ends of a range are included, so {0, 7} gives eight dots.
    DeviceDots d;
    for (auto [a, b] : ranges)
        for (int32_t x = a; x <= b; ++x) d.insert({x, y});
    return d;
}

class LineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTable, SetsTheExpectedDots) {
    const LineCase& c = GetParam();
    TestRaster r(64, 64, 64);
    ASSERT_EQ(pic_raster_init(), 0);
    pic_band_setup(0);
    pic_dash_mask = c.mask;
    pic_draw_line(c.x1, c.y1, c.x2, c.y2);
    pic_dash_mask = 0;
    EXPECT_EQ(TestRaster::bandDots(), c.dots) << c.what;
}

// In the diagonal case the mask hides y = 8 to 15 and 24 to 27. (0, 8) and (20, 28) stand alone:
// the first lies in a hidden stretch and is there only as an end point.
INSTANTIATE_TEST_SUITE_P(
    Table, LineTable,
    ::testing::Values(
        LineCase{"zero length: one dot", 5, 5, 5, 5, 0, {{5, 5}}},
        LineCase{"mask 8 on x 0..20: 0-7 and 16-20", 0, 3, 20, 3, 8, run(3, {{0, 7}, {16, 20}})},
        LineCase{"mask 8 backwards gives the same dots", 20, 3, 0, 3, 8, run(3, {{0, 7}, {16, 20}})},
        LineCase{"|dx| = |dy| is dashed along y", 0, 8, 20, 28, 8,
                 {{0, 8}, {8, 16}, {9, 17}, {10, 18}, {11, 19}, {12, 20}, {13, 21}, {14, 22}, {15, 23}, {20, 28}}},
        LineCase{"wholly left of the raster", -10, 0, -1, 40, 0, {}},
        LineCase{"clipped at the right edge", 60, 1, 70, 1, 0, run(1, {{60, 63}})}));

TEST(Vector, RotationAndScaling) {
    TestRaster r(960, 2000, 2000);
    ASSERT_EQ(pic_raster_init(), 0);
    pic_band_setup(0);
    pic_set_scales(1.0f, 1.0f, 1);
    pic_draw_vector(0, 0, 0, 0);
    EXPECT_EQ(TestRaster::bandDots(), (DeviceDots{{959, 0}})) << "picture (0, 0) rotated";
    // Setting up the band again also clears it, so the next check sees only the new dots. Rotated,
    // picture (x, y) lands on (959 - y, x).
    pic_band_setup(0);
    pic_draw_vector(10, 0, 10, 0);   // x runs up the page
    pic_draw_vector(0, 10, 0, 10);   // y runs from right to left
    EXPECT_EQ(TestRaster::bandDots(), (DeviceDots{{959, 10}, {949, 0}}));
    pic_band_setup(0);
    pic_set_scales(0.5f, 2.0f, 0);
    // Rounding toward zero would put this dot at (0, 6) on the raster. The next vector scales 9 to
    // 4.5, which becomes 4.
    pic_draw_vector(-1, 3, -1, 3);   // -0.5 rounds toward minus infinity: off the raster
    pic_draw_vector(9, 3, 9, 3);     // x scale on x, y scale on y
    EXPECT_EQ(TestRaster::bandDots(), (DeviceDots{{4, 6}}));
    pic_set_scales(1.0f, 1.0f, 0);
}

TEST(Vector, ScaledProductsWrapAt32Bits) {
    // Factors carry 10 fraction bits, so -1.5 is -1.5 * 1024 = -1536 and 0.0009 gives 0.92, cut to
    // 0. Products are shifted back by 10 bits: -1 * 512 becomes -1, not 0.
    EXPECT_EQ(pic_fixed_factor(1.0f), 1024);
    EXPECT_EQ(pic_fixed_factor(0.0009f), 0);       // truncated toward zero
    EXPECT_EQ(pic_fixed_factor(-1.5f), -1536);
    EXPECT_EQ(pic_fixed_factor(3e9f), INT32_MIN);  // beyond 32 bits
    EXPECT_EQ(pic_scale(-1, 512), -1);
    EXPECT_EQ(pic_scale(0x00200000, 1024 * 1024), 0);           // 2^41 wraps to 0
    // The product is 2^41 + 3 * 2^21; only the second part survives in 32 bits, and shifting it by
    // 10 leaves 3 * 2^11.
    EXPECT_EQ(pic_scale(0x00100000 + 3, 2048 * 1024), 3 << 11);   // the high part is lost
}

TEST(Vector, ALineCrossingThreeBandsIsDrawnInAllWithoutGaps) {
    TestRaster one(100, 90, 90);
    ASSERT_EQ(pic_raster_init(), 0);
    auto draw = [] {
        pic_draw_vector(3, 2, 97, 88);
        pic_draw_vector(50, 0, 51, 89);
    };
    DeviceDots whole = TestRaster::everyBand(draw);
    // This attaches new memory in place of the first raster's, so the whole drawing has to be
    // collected before this point.
    TestRaster three(100, 90, 31);
    ASSERT_EQ(pic_raster_init(), 0);
    std::vector<int32_t> rows;
    EXPECT_EQ(TestRaster::everyBand(draw, &rows), whole);
    EXPECT_EQ(rows.size(), 3u);
}

}  // namespace
