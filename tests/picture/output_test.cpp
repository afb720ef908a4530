// Printer output of a band: the pass groups, sub-passes and graphics lines of
// a pin printer and the raster segments of a page printer, as bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/dos/dos.h"
#include "pc/testmachine.h"
#include "picture/bandout.h"
#include "picture/pic_device.h"
#include "picture/pic_params.h"
#include "picture/pic_state.h"
#include "picture_support.h"
#include "raster_fixture.h"

namespace {

const std::string ESC = "\x1b";

void setSlot(int slot, const std::string& bytes) {
    PicEscape& e = pic_hardware.escape[slot];
    e.length = uint8_t(bytes.size());
    std::memcpy(e.bytes, bytes.data(), bytes.size());
}

// Everything the device writer sends, captured in a file of the test machine
// (in a directory of its own: test processes run side by side).
class Output : public ::testing::Test {
protected:
    pc::TestMachine machine;
    ScratchDir dir;
    std::string path = dir.file("BANDS.BIN");
    void SetUp() override {
        pic_hardware = PicHardware{};
        pic_position_unit = 1;
        auto r = pc::dos::create(path);
        ASSERT_EQ(r.err, 0);
        pic_device_type = PIC_DEV_FILE;
        pic_device_handle = r.handle;
    }
    void TearDown() override {
        pic_hardware = PicHardware{};
        pic_position_unit = 1;
    }
    std::string sent() {
        pc::dos::close(uint16_t(pic_device_handle));
        std::string bytes = testsupport::readFile(path);
        pc::dos::remove(path);
        return bytes;
    }
    // Pin printer with slot 4 = ESC '*' 39, slot 6 = "r", slot 7 = "G", slot 8 = "S".
    static void pinPrinter(int16_t pins, int16_t spacing) {
        pic_hardware.deviceClass = 0;
        pic_hardware.pins = pins;
        pic_hardware.passSpacing = spacing;
        setSlot(PIC_SLOT_LINE, ESC + "*\x27");
        setSlot(PIC_SLOT_ROW, "r");
        setSlot(PIC_SLOT_GROUP, "G");
        setSlot(PIC_SLOT_SUBPASS, "S");
    }
    static void fillBand() { std::memset(pic_band().raster, 0xFF, size_t(pic_band().rows) * pic_band().bytesPerRow); }
};

// A graphics line of `columns` columns with the given column bytes.
std::string line(int columns, const std::string& column) {
    std::string s = ESC + "*\x27" + char(columns & 0xFF) + char(columns >> 8);
    for (int c = 0; c < columns; ++c) s += column;
    return s;
}

TEST_F(Output, PinBandOf48RowsIn24PinGroupsOfOneSubPass) {
    pinPrinter(24, 1);
    TestRaster r(8, 144, 48, 24, 1);   // three bands of 48 rows
    ASSERT_EQ(pic_raster_init(), 0);
    pic_band_setup(0);
    pic_band_setup(1);
    pic_set_dot(0, 96 - 1);   // the band's top row: pin 23 of the first group
    pic_set_dot(2, 48);       // the band's bottom row: pin 0 of the second group
    pic_pin_band(1);
    std::string middle = "S" + line(1, std::string("\x80\0\0", 3)) + "G" + "S" + line(3, std::string(3, '\0'));
    middle[middle.size() - 1] = 0x01;
    middle += "G";
    EXPECT_EQ(sent(), middle);
}

TEST_F(Output, PinLastBandEndsWithoutSlot7) {
    pinPrinter(24, 1);
    TestRaster r(8, 96, 48, 24, 1);
    ASSERT_EQ(pic_raster_init(), 0);
    pic_band_setup(0);
    pic_band_setup(1);
    pic_pin_band(1);   // blank: the escape sequences only
    EXPECT_EQ(sent(), "SGS");
}

TEST_F(Output, PinTopBandWithInterlaceAlignsTheGroupsToItsBottom) {
    pinPrinter(8, 3);
    TestRaster r(2, 26, 26, 8, 3);   // the page fits: one band of 26 rows: t = 1, q = 26
    ASSERT_EQ(pic_raster_init(), 0);
    pic_band_setup(0);
    fillBand();
    pic_pin_band(0);
    std::string pin0 = line(2, "\x01"), full = line(2, "\xff");
    EXPECT_EQ(sent(), "S" "r" "S" + pin0 + "r" "S" + pin0 + "G" + "S" + full + "r" "S" + full + "r" "S" + full);
}

TEST_F(Output, PinPartialGroupsAtTheBottomOfALastBand) {
    pinPrinter(8, 1);
    {
        TestRaster r(2, 20, 10);   // bands of 10 and 10 rows
        ASSERT_EQ(pic_raster_init(), 0);
        pic_band_setup(0);
        pic_band_setup(1);
        fillBand();
        pic_pin_band(1);
        EXPECT_EQ(sent(), "S" + line(2, "\xff") + "G" + "S" + line(2, "\xc0"));
    }
    auto f = pc::dos::create(path);
    pic_device_handle = f.handle;
    TestRaster r(2, 10, 5);   // bands of 5 and 5 rows
    ASSERT_EQ(pic_raster_init(), 0);
    pic_band_setup(0);
    pic_band_setup(1);
    fillBand();
    pic_pin_band(1);
    EXPECT_EQ(sent(), "S" + line(2, "\xf8"));
}

TEST_F(Output, PinLineCountFollowsAPrefixOfAnyLengthAndStopsAtTheLastDot) {
    pinPrinter(16, 1);
    setSlot(PIC_SLOT_LINE, ESC + "K");   // a two-byte prefix
    TestRaster r(20, 16, 16, 16, 1);
    ASSERT_EQ(pic_raster_init(), 0);
    pic_band_setup(0);
    pic_set_dot(12, 15);   // pin 15: bit 7 of byte 0
    pic_set_dot(12, 0);    // pin 0: bit 0 of byte 1
    pic_set_dot(3, 8);     // pin 8: bit 0 of byte 0
    pic_pin_band(0);
    std::string cols(13 * 2, '\0');
    cols[3 * 2] = 0x01;
    cols[12 * 2] = char(0x80);
    cols[12 * 2 + 1] = 0x01;
    EXPECT_EQ(sent(), "S" + ESC + "K" + char(13) + char(0) + cols);
}

struct SegmentCase {
    const char* what;
    std::string row;
    int16_t unit;
    std::string expected;
};

class Segments : public Output, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(Segments, RowIsSentAsSegments) {
    const SegmentCase& c = GetParam();
    pic_hardware.deviceClass = 1;
    pic_position_unit = c.unit;
    setSlot(PIC_SLOT_LINE, "|");
    setSlot(PIC_SLOT_ROW, "-");
    TestRaster r(int16_t(c.row.size() * 8), 1, 1);
    ASSERT_EQ(pic_raster_init(), 0);
    pic_band_setup(0);
    std::memcpy(pic_band().raster, c.row.data(), c.row.size());
    pic_pcl_band();
    EXPECT_EQ(sent(), c.expected) << c.what;
}

std::string zeros(size_t n) { return std::string(n, '\0'); }
std::string seg(int x, const std::string& bytes) {
    return ESC + "*p" + std::to_string(x) + "X" + ESC + "*r1A" + ESC + "*b" + std::to_string(bytes.size()) + "W" +
           bytes + "|";
}
const std::string UP = ESC + "*p-1Y";

INSTANTIATE_TEST_SUITE_P(
    Table, Segments,
    ::testing::Values(
        SegmentCase{"21 zero bytes stay inside the segment", "\x01" + zeros(21) + "\x02", 1,
                    seg(0, "\x01" + zeros(21) + "\x02")},
        SegmentCase{"22 zero bytes end it", "\x01" + zeros(22) + "\x02", 1, seg(0, "\x01") + UP + seg(184, "\x02")},
        SegmentCase{"leading and trailing zero bytes are not sent", zeros(3) + "\x05\x06" + zeros(30), 1,
                    seg(24, "\x05\x06")},
        SegmentCase{"only the last byte", zeros(9) + "\x80", 1, seg(72, "\x80")},
        SegmentCase{"150 dots an inch: positions in 300ths", zeros(9) + "\x80" + zeros(22) + "\x01", 2,
                    seg(144, "\x80") + ESC + "*p-2Y" + seg(144 + 23 * 16, "\x01")},
        SegmentCase{"an empty row: slot 6 only", zeros(5), 1, "-"}));

TEST_F(Output, PageBandRowsGoFromTheTopDown) {
    pic_hardware.deviceClass = 1;
    setSlot(PIC_SLOT_LINE, "|");
    setSlot(PIC_SLOT_ROW, "-");
    TestRaster r(8, 3, 3);
    ASSERT_EQ(pic_raster_init(), 0);
    pic_band_setup(0);
    pic_set_dot(0, 2);
    pic_set_dot(7, 0);
    pic_pcl_band();
    EXPECT_EQ(sent(), seg(0, "\x80") + "-" + seg(0, "\x01"));
}

}  // namespace
