// End-to-end printing through the W5 program: exact printer streams of the
// smallest pictures, and decoded drawings that stay the same whatever number
// of bands the memory allows, on a page printer and on pin printers.
#include <gtest/gtest.h>

#include "decode.h"
#include "picture_support.h"
#include "tests/support/Command.h"

namespace {

// Runs the W5 program as a command on small generated pictures and checks the bytes it leaves in
// OUT.BIN. A Printer value writes the hardware file that W5 reads and also describes the stream to
// the decoder, so both sides work from the same numbers. runW5 prepares a scratch directory, runs
// the program with a given amount of free memory and collects its output and screen rows.
// memoryForBands picks that amount so that the page splits into a wanted number of bands. Decoded
// dots are then compared between band counts and between printers.
const std::string ESC = "\x1b";

std::string escape(int slot, const std::string& bytes) {
    // Gives one E line of the hardware file: slot, byte count, then the bytes in decimal, so slot
    // 5 with a form feed becomes E5,1,12. The loop takes unsigned char because a byte above 127
    // would come out negative where char is signed.
    std::string s = "E" + std::to_string(slot) + "," + std::to_string(bytes.size());
    for (unsigned char c : bytes) s += "," + std::to_string(c);
    return s;
}

// With the defaults a page has 24 * 8 = 192 rows of 240 dots, 30 bytes a row.
struct Printer {
    int pins = 0, spacing = 0;   // 0 pins: a page printer at 300 dots an inch
    int width = 240;             // W
    int lines = 24, dotsPerLine = 8;
    std::string line = ESC + "*\x27";   // pin slot 4
    int height() const { return lines * dotsPerLine; }
    int bytesPerRow() const { return (width + 7) / 8; }
    // A pin line takes pins / 8 bytes a column, the slot 4 prefix and two count bytes: 8 pins with
    // the 3-byte prefix make 240 + 3 + 2 = 245. memoryFor builds on this size, so a change here
    // moves the number of rows that fit.
    int lineBuffer() const {
        return pins ? pins / 8 * width + int(line.size()) + 2 : width / 8 + 8;
    }
    // Within a group the paper moves one row between sub-passes, spacing - 1 rows in all, and the
    // group feed adds the rest of pins * spacing. For 24 pins at spacing 2 that is 1 + 47 = 48
    // rows.
    PinFormat format() const {
        return {pins, spacing, line, ESC + "J\x01", ESC + "J" + char((pins - 1) * spacing + 1), "\r"};
    }
    std::string hardwareFile() const {
        std::vector<std::string> l = {
            "* test printer", "/A", "F1.0,1.0", "A0", "S" + std::to_string(width) + ",0", "T0,0,0,0",
            "C0", "B0", "O0,0", "N" + std::to_string(pins), "G" + std::to_string(spacing), "U0",
            "H" + std::to_string(dotsPerLine), "K0"};
        // Slots 4, 6, 7 and 8 must hold the same bytes that format() returns, or the decoder would
        // look for sequences the program does not send.
        if (pins) {
            l.insert(l.end(), {"Y0", "R0", escape(0, ESC + "@"), escape(1, ESC + "@"), escape(5, "\x0c"),
                               escape(4, line), escape(6, ESC + "J\x01"),
                               escape(7, ESC + "J" + char((pins - 1) * spacing + 1)), escape(8, "\r")});
        } else {
            l.insert(l.end(), {"Y1", "R300", escape(0, ESC + "E"), escape(1, ESC + "E"), escape(5, "\x0c"),
                               escape(4, ESC + "*rB"), escape(6, ESC + "*b0W")});
        }
        std::string s;
        for (auto& x : l) s += x + "\r\n";
        return s;
    }
};

struct W5Run {
    int exitCode = -1;
    std::string output;
    std::string screen;   // row 24 of every screen snapshot
    std::string row23;    // row 23 at the end
};

// Runs W5 on `picture` with `memory` bytes free; keys for its dialogs.
W5Run runW5(const Printer& p, const std::string& picture, long memory, const std::string& keys = "") {
    ScratchDir dir;
    // PL is read as three digits at a fixed position, so 24 lines must be written as 024.
    char pl[8];
    std::snprintf(pl, sizeof pl, "%03d", p.lines);
    dir.write("sys/PARAMS.DAT", crlf({std::string("PL ") + pl, "PO TEST,A,OUT.BIN"}));
    dir.write("sys/TEST.GHF", p.hardwareFile());
    dir.write("PIC.INT", picture);
    testsupport::CommandOptions options;
    options.directory = dir.path();
    W5Run r;
    r.exitCode = testsupport::runCommand(testsupport::shellLine({WB_BIN_DIR "/w5", "--keys=" + keys,
                                                                 "--screen=screen.txt",
                                                                 "--memory=" + std::to_string(memory),
                                                                 "sys", "PIC.INT"}),
                                         options)
                     .status;
    // Everything is read here because the directory is removed when dir goes out of scope.
    r.output = dir.read("OUT.BIN");
    auto shots = readSnapshots(dir.file("screen.txt"));
    for (const Snapshot& shot : shots)
        if (shot.rows.size() > 24) r.screen += shot.rows[24] + "\n";
    if (!shots.empty() && shots.back().rows.size() > 23) r.row23 = shots.back().rows[23];
    return r;
}

// Memory that leaves room for `rows` raster rows.
long memoryFor(const Printer& p, long rows) { return p.lineBuffer() + 2048L + rows * p.bytesPerRow(); }

// Memory for exactly `bands` bands.
long memoryForBands(const Printer& p, int bands) {
    const int hr = p.height();
    // A page that fits whole is one band whatever its pass groups, so its height is not rounded.
    if (bands == 1) return memoryFor(p, hr);
    long rows = (hr + bands - 1) / bands;
    if (p.pins) {
        long group = long(p.pins) * p.spacing;
        // Rounding up to whole groups can lose a band: 192 rows in four bands are 48 each, but a
        // group of 72 would raise that to 72 and leave three bands. The check below catches such a
        // choice of printer.
        rows = (rows + group - 1) / group * group;
        EXPECT_EQ((hr + rows - 1) / rows, bands) << "pins " << p.pins << " spacing " << p.spacing;
    } else {
        EXPECT_EQ((hr + rows - 1) / rows, bands);
    }
    return memoryFor(p, rows);
}

TEST(Printer, OneVectorOnAPagePrinterGivesTheExactStream) {
    Printer p;
    p.width = 16;
    p.lines = 2;
    p.dotsPerLine = 2;   // four rows
    W5Run r = runW5(p, crlf({"T,1.0,1.0,0,1,MIN,Caption,Heading", "P,1,1,1", "V,0,0,7,0"}), 1 << 20);
    ASSERT_EQ(r.exitCode, 0) << r.screen;
    const std::string empty = ESC + "*b0W";
    // y counts upwards, so the vector lies in the last of the four rows sent. The three rows above
    // it are empty and send slot 6 only. Dots 0 to 7 fill the first byte of the last row with
    // 0xff; its second byte is zero and is not sent, hence a count of 1.
    EXPECT_EQ(r.output, std::string(1, '\0') + ESC + "E" + ESC + "*t300R" + empty + empty + empty + ESC + "*p0X" +
                            ESC + "*r1A" + ESC + "*b1W\xff" + ESC + "*rB" + "\x0c" + ESC + "E");
}

TEST(Printer, OneVectorOnAPinPrinterGivesTheExactStream) {
    Printer p;
    p.pins = 8;
    p.spacing = 1;
    p.width = 8;
    p.lines = 1;
    p.dotsPerLine = 8;   // one pass of eight rows
    W5Run r = runW5(p, crlf({"T,1.0,1.0,0,1,MIN,Caption,Heading", "P,1,1,1", "V,0,0,7,0"}), 1 << 20);
    ASSERT_EQ(r.exitCode, 0) << r.screen;
    // The bottom row is pin 0, bit 0 of the column byte, so the eight columns are 0x01 each. The
    // only group is also the last one and no slot 7 follows it. The count 08 00 needs the explicit
    // length, since a plain literal would end at the NUL.
    EXPECT_EQ(r.output, std::string(1, '\0') + ESC + "@" + ESC + "C\x01" + "\r" + ESC + "*\x27" +
                            std::string("\x08\x00", 2) + std::string(8, '\x01') + "\x0c" + ESC + "@");
}

// A box, a dashed diagonal and a text across the band joins, on two pages.
std::string drawing(int rotate) {
    // Unrotated, the box sides run from y = 20 to 170 and so cross the joins of 48-row bands at
    // 48, 96 and 144. The dashes cross them too, which shows whether the dash pattern carries on
    // from band to band.
    std::string t = "T,1.0,1.0," + std::to_string(rotate) + ",2,BANDS,Caption,Heading";
    return crlf({t, "P,1,1,1", "V,20,20,170,20", "V,170,20,170,170", "V,170,170,20,170", "V,20,170,20,20",
                 "S,0,8,0", "V,20,20,170,170", "S,0,0,0", "C,60,100,22,32,4,Ag~B", "P,1,2,2", "C,30,50,11,16,4,Ag~B",
                 "S,0,3,0", "V,0,191,239,0"});
}

TEST(Printer, DecodedDrawingsAreTheSameForOneTwoAndFourBands) {
    // The page printer must stay first, as its pages become the reference for the pin printers;
    // likewise one band comes first in the inner loop, as it fills the pages that two and four
    // bands are compared with.
    std::vector<Printer> printers(4);
    printers[1].pins = 8, printers[1].spacing = 1, printers[1].line = ESC + "K";   // a 2-byte prefix
    printers[2].pins = 8, printers[2].spacing = 3;
    printers[3].pins = 24, printers[3].spacing = 2;
    for (int rotate : {0, 1}) {
        std::vector<Dots> reference;   // the page printer's pages in one band
        for (const Printer& p : printers) {
            std::vector<Dots> first;
            for (int bands : {1, 2, 4}) {
                W5Run r = runW5(p, drawing(rotate), memoryForBands(p, bands));
                ASSERT_EQ(r.exitCode, 0) << r.screen;
                DecodeResult d = p.pins ? decodePin(r.output, p.format()) : decodePcl(r.output, 1);
                ASSERT_EQ(d.error, "");
                ASSERT_EQ(d.pages.size(), 3u);   // two pages and what follows the last page end
                if (bands == 1) {
                    first = d.pages;
                    // Keeps the comparisons below from passing on pages that are blank or nearly
                    // so.
                    ASSERT_GT(first[0].size(), 500u);
                    continue;
                }
                for (int page : {0, 1})
                    EXPECT_EQ(d.pages[page], first[page])
                        << "pins " << p.pins << "x" << p.spacing << ", " << bands << " bands, rotate " << rotate
                        << ", page " << page + 1 << ":" << dotDiff(d.pages[page], first[page]);
            }
            if (!p.pins) {
                reference = first;
                continue;
            }
            // The first pass group of a page reaches above it by the rows that
            // its alignment to the page's bottom leaves over.
            const int group = p.pins * p.spacing;
            // For 100 rows in groups of 24 this is 23 - 99 % 24 = 20 rows. The 192 rows used here
            // are a multiple of 8, 24 and 48, so the shift is 0 for these printers.
            const int above = group - 1 - (p.height() - 1) % group;
            for (int page : {0, 1}) {
                Dots printed = shifted(first[page], -above, 0);
                EXPECT_EQ(printed, reference[page]) << "pins " << p.pins << "x" << p.spacing << ", rotate "
                                                    << rotate << ", page " << page + 1
                                                    << " against the page printer:" << dotDiff(printed, reference[page]);
            }
        }
    }
}

TEST(Printer, ArcElementsAreSkippedInEveryBandWithAMessage) {
    Printer p;
    std::string withArc = drawing(0);
    // The arc goes in before the first dash setting of page one. The output must match that of the
    // plain drawing byte for byte, so skipping it may not disturb the elements that follow.
    withArc.insert(withArc.find("S,0,8,0"), "A,1,2,3\r\n");
    W5Run plain = runW5(p, drawing(0), memoryForBands(p, 4));
    W5Run arc = runW5(p, withArc, memoryForBands(p, 4));
    ASSERT_EQ(arc.exitCode, 0) << arc.screen;
    EXPECT_EQ(arc.output, plain.output);
    EXPECT_EQ(arc.row23.rfind("W512  ARC elements are not supported in this version.", 0), 0u) << arc.row23;
    EXPECT_EQ(plain.row23.find("W512"), std::string::npos);
}

TEST(Printer, LessThanOneKilobyteFreeIsFailure1001) {
    Printer p;
    W5Run r = runW5(p, drawing(0), 1000, "{ENTER}");
    EXPECT_EQ(r.exitCode, 99);
    EXPECT_NE(r.screen.find("W502  Initialisation failed : 1001"), std::string::npos) << r.screen;
}

TEST(Printer, MemoryTooSmallForARowOrAPassGroupIsFailure1002) {
    Printer pin;
    pin.pins = 24;
    pin.spacing = 2;
    // One group is 24 * 2 = 48 rows and the page is higher than that, so 47 rows are refused and
    // 48 are just enough.
    W5Run r = runW5(pin, drawing(0), memoryFor(pin, 47), "{ENTER}");
    EXPECT_EQ(r.exitCode, 99);
    EXPECT_NE(r.screen.find("W502  Initialisation failed : 1002"), std::string::npos) << r.screen;
    EXPECT_EQ(runW5(pin, drawing(0), memoryFor(pin, 48)).exitCode, 0);

    Printer wide;
    wide.width = 30000;   // 3750 bytes a row; 3749 bytes of raster
    // memoryFor with 0 rows covers all but the raster, so the added 3749 bytes fall one short of a
    // single row.
    r = runW5(wide, drawing(0), memoryFor(wide, 0) + 3749, "{ENTER}");
    EXPECT_EQ(r.exitCode, 99);
    EXPECT_NE(r.screen.find("W502  Initialisation failed : 1002"), std::string::npos) << r.screen;
}

}  // namespace
