// The intermediate file reader and its line parsers: line limit, carriage
// returns, Ctrl-Z, the end of the file, field splitting, texts and raw
// positions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "pc/testmachine.h"
#include "picture/pic_intfile.h"
#include "picture/pic_state.h"
#include "picture_support.h"

namespace {

// The tests write an intermediate file, open it and read it with pic_next_line, which returns the
// first byte of a line as its tag and leaves the text in the global pic_line. The pic_parse_
// functions take their fields from that line, so a parser has to run before the next line is read.
// pic_eof is global too and is set once a read finds nothing more, which is why open clears it.
// The later tests go back to positions recorded with pic_tell_intfile.
class IntFileTest : public ::testing::Test {
protected:
    pc::TestMachine machine;
    ScratchDir dir;

    // Closes the previous file first, because many tests open one file after another. The
    // assertion leaves only this helper when it fails, not the test that called it.
    void open(const std::string& text) {
        pic_close_intfile();
        pic_eof = 0;
        ASSERT_TRUE(pic_open_intfile(dir.write("PIC.INT", text)));
    }
    // Opens a file of the one line and reads it.
    int line(const std::string& text) {
        open(text + "\r\n");
        return pic_next_line();
    }
    // Runs before the members are destroyed, so the file is closed by the time the scratch
    // directory goes.
    void TearDown() override { pic_close_intfile(); }
};

TEST_F(IntFileTest, LinesTagsAndTheEnd) {
    // Mixes CR LF, a bare line feed, a line that starts with FFh, an empty line and a Ctrl-Z in
    // mid-line. The "V,3,4" after the Ctrl-Z is never returned.
    open("T,1\r\nP,1,1,1\n\xFF\x01\r\n\r\nV,1,2\x1AV,3,4\r\n");
    EXPECT_EQ(pic_next_line(), 'T');
    EXPECT_STREQ(pic_line, "T,1\n");   // carriage returns dropped, line feed kept
    EXPECT_EQ(pic_next_line(), 'P');
    EXPECT_EQ(pic_next_line(), 0xFF);  // a byte FFh is a tag, not the end
    EXPECT_EQ(pic_next_line(), '\n');  // an empty line
    EXPECT_EQ(pic_next_line(), 'V');
    EXPECT_STREQ(pic_line, "V,1,2");   // Ctrl-Z ends the file
    // The last line ended at the Ctrl-Z, yet pic_eof is still 0: it is set by the call that finds
    // no line, so a caller does not lose the final one. Further calls keep returning PIC_TAG_END.
    EXPECT_EQ(pic_eof, 0);
    EXPECT_EQ(pic_next_line(), PIC_TAG_END);
    EXPECT_EQ(pic_eof, 1);
    EXPECT_EQ(pic_next_line(), PIC_TAG_END);
}

TEST_F(IntFileTest, LongLinesAreCutAt149Characters) {
    // 202 characters: the first read takes 149, and the other 53 come back as a line of their own
    // with the tag '7'.
    std::string text = "V," + std::string(200, '7');
    open(text + "\r\nP\r\n");
    EXPECT_EQ(pic_next_line(), 'V');
    EXPECT_EQ(std::string(pic_line), text.substr(0, 149));
    EXPECT_EQ(pic_next_line(), '7');
    EXPECT_EQ(std::string(pic_line), text.substr(149) + "\n");
    EXPECT_EQ(pic_next_line(), 'P');

    // The line feed counts towards the limit: 2 + 146 characters and the feed make exactly 149, so
    // nothing is left over and P follows directly.
    open("V," + std::string(146, '1') + "\nP\n");   // 148 characters and the line feed
    EXPECT_EQ(pic_next_line(), 'V');
    EXPECT_EQ(pic_next_line(), 'P');
}

// Lines at the limit, with carriage returns and control characters, across
// the reader's 512-byte pieces and at the end of the file.
TEST_F(IntFileTest, LinesAtTheLimitAndAcrossPieces) {
    // v148 is v149 without its V, so its tag is a comma. That does not matter here, as the loop
    // below looks only for PIC_TAG_END.
    const std::string v149 = "V," + std::string(147, '7'), v148 = v149.substr(1);
    // 21 lines of 24 bytes: the line after them crosses byte 512.
    std::string fillers;
    // The fillers take 21 * 24 = 504 bytes, so the C line starts 8 bytes before the 512 mark and
    // is read from two pieces. The expected lines hold a line feed only, while the file has CR LF.
    std::vector<std::string> across(21, "V," + std::string(20, '1') + "\n");
    for (const std::string& l : across) fillers += l.substr(0, 22) + "\r\n";
    across.insert(across.end(), {"C,1,2,3,4,20,abcdefghijklmnopqrst\n", "P\n"});
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    // A line of 149 characters leaves no room for its line feed, which then comes back as a line
    // of its own. Dropped carriage returns do not use up room: 148 characters, two of them and a
    // line feed still make one line. A tab inside a line is dropped as well.
    const Case cases[] = {
        {"149 characters and LF", v149 + "\n", {v149, "\n"}},
        {"149 characters and CR LF", v149 + "\r\n", {v149, "\n"}},
        {"148 characters, two CRs, LF", v148 + "\r\r\n", {v148 + "\n"}},
        {"a tab and a CR inside", "V,1\t2\r3\r\n", {"V,1\t23\n"}},
        {"a line across the pieces", fillers + "C,1,2,3,4,20,abcdefghijklmnopqrst\r\nP\r\n", across},
        {"Ctrl-Z after a CR", "V,1\r\x1A\nV,2\n", {"V,1"}},
        {"no line feed at the end", "V,1\nV,9", {"V,1\n", "V,9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.text);
        std::vector<std::string> got;
        while (pic_next_line() != PIC_TAG_END) got.emplace_back(pic_line);
        EXPECT_EQ(got, c.lines);
    }
}

TEST_F(IntFileTest, TitleLines) {
    struct Case {
        const char* line;
        float x, y;
        int rotate, pages;
        const char* name;
        const char* caption;
        const char* heading;
    };
    // Commas separate the fields up to the heading, which takes the rest of the line with its
    // commas. A name is cut to 25 characters, text where a number belongs reads as 0, missing
    // fields are 0 or empty, and 65537 wraps to 1.
    const Case cases[] = {
        {"T,0.5,2e-1,1,12,ORDERS,First page,Heading, with a comma", 0.5f, 0.2f, 1, 12, "ORDERS",
         "First page", "Heading, with a comma"},
        {"T,1,1,0,2,ABCDEFGHIJKLMNOPQRSTUVWXYZ1234,CAP,H", 1, 1, 0, 2,
         "ABCDEFGHIJKLMNOPQRSTUVWXY", "CAP", "H"},
        {"T,1,1,0,2,NAME,CAPTION", 1, 1, 0, 2, "NAME", "CAPTION", ""},   // no line end kept
        {"T,1,1,0,2,NAME", 1, 1, 0, 2, "NAME", "", ""},
        {"T, 1.5 ,x,65537,-1", 1.5f, 0, 1, -1, "", "", ""},   // 16-bit values wrap
        {"T", 0, 0, 0, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(line(c.line), 'T');
        PicTitle t;
        pic_parse_title(t);
        EXPECT_FLOAT_EQ(t.xFactor, c.x);
        EXPECT_FLOAT_EQ(t.yFactor, c.y);
        EXPECT_EQ(t.rotate, c.rotate);
        EXPECT_EQ(t.pages, c.pages);
        EXPECT_STREQ(t.name, c.name);
        EXPECT_STREQ(t.caption, c.caption);
        EXPECT_STREQ(t.heading, c.heading);
    }
    // A heading keeps 80 characters, so ten of the 90 are lost.
    line("T,1,1,0,1,N,C," + std::string(90, 'h'));
    PicTitle t;
    pic_parse_title(t);
    EXPECT_EQ(std::string(t.heading), std::string(80, 'h'));
}

TEST_F(IntFileTest, PageStyleAndVectorLines) {
    PicPage p;
    line("P,2,1,3");
    pic_parse_page(p);
    EXPECT_EQ(p.row, 2);
    EXPECT_EQ(p.column, 1);
    EXPECT_EQ(p.number, 3);

    PicStyle s;
    // The mask is the second number, and the parser stores it in pic_dash_mask as well as in s. A
    // bare "S" sets it back to 0, so no earlier dash pattern carries over.
    line("S,5,8,9");
    pic_parse_style(s);
    EXPECT_EQ(s.mask, 8);
    EXPECT_EQ(pic_dash_mask, 8);
    line("S");
    pic_parse_style(s);
    EXPECT_EQ(pic_dash_mask, 0);

    struct Case {
        const char* line;
        int32_t x1, y1, x2, y2;
    };
    // A number ends at the first character that does not fit, so "30x" is 30, and an empty field
    // is 0. 4294967297 is 2^32 + 1 and wraps to 1, while -2147483649 wraps to 2147483647.
    const Case cases[] = {
        {"V,1,2", 1, 2, 0, 0},
        {"V, -10,+20,  30x,4", -10, 20, 30, 4},
        {"V,4294967297,-2147483649,,7", 1, 2147483647, 0, 7},   // wrap at 32 bits
        {"Vx100,200,300,400", 100, 200, 300, 400},   // the separator is skipped whatever it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        line(c.line);
        PicVector v;
        pic_parse_vector(v);
        EXPECT_EQ(v.x1, c.x1);
        EXPECT_EQ(v.y1, c.y1);
        EXPECT_EQ(v.x2, c.x2);
        EXPECT_EQ(v.y2, c.y2);
    }
}

TEST_F(IntFileTest, StringLines) {
    struct Case {
        const char* line;
        int32_t x, y;
        int w, h;
        const char* text;
    };
    // The text starts after the comma behind the count and is taken by length, so with a count of
    // 3 "A,B" keeps its comma and the rest of the line is ignored.
    const Case cases[] = {
        {"C,10,-20,11,16,3,A,B,C", 10, -20, 11, 16, "A,B"},
        {"C,1,2,3,4,0,ABC", 1, 2, 3, 4, ""},
        {"C,1,2,3,4,-1,ABC,DEF", 1, 2, 3, 4, "ABC,DEF"},   // negative: the rest of the line
        {"C,1,2,3,4,10,ABC", 1, 2, 3, 4, "ABC"},           // ends at the line end
        {"C,1,2,3,4,5", 1, 2, 3, 4, ""},                   // no comma after the count
        {"C,1,2,3,4,3, A ", 1, 2, 3, 4, " A "},            // blanks belong to the text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        line(c.line);
        PicString s;
        pic_parse_string(s);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_STREQ(s.text, c.text);
        // length is the number of characters really taken, not the count in the line: a count of
        // 10 with "ABC" gives 3.
        EXPECT_EQ(s.length, int32_t(std::strlen(c.text)));
    }
}

TEST_F(IntFileTest, ReturnsToARecordedPosition) {
    std::string body;
    // The 300 lines come to 3790 bytes, more than seven of the reader's 512-byte pieces, so going
    // back has to load earlier data again.
    for (int i = 0; i < 300; ++i) body += "V," + std::to_string(i) + ",0,0,0\r\n";
    open("T,1,1,0,1,N,C,H\r\nP,1,1,1\r\n" + body + "P,1,2,2\r\nV,9,9,9,9\r\n\x1A");
    pic_next_line();
    pic_next_line();
    uint32_t pos = 0;
    ASSERT_TRUE(pic_tell_intfile(pos));
    // The position counts file bytes, carriage returns included, and not how far the reader has
    // read ahead: 17 + 9 = 26.
    EXPECT_EQ(pos, uint32_t(std::string("T,1,1,0,1,N,C,H\r\nP,1,1,1\r\n").size()));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(pic_seek_intfile(pos));
        // Each pass ends on PIC_TAG_END, which sets pic_eof, so the flag is cleared by hand before
        // reading again.
        pic_eof = 0;
        int vectors = 0;
        int tag;
        while ((tag = pic_next_line()) == 'V') ++vectors;
        EXPECT_EQ(vectors, 300);
        EXPECT_EQ(tag, 'P');
        EXPECT_EQ(pic_next_line(), 'V');
        EXPECT_EQ(pic_next_line(), PIC_TAG_END);   // at the Ctrl-Z
    }
}

// Positions past 2 GiB are recorded and returned to (a sparse file).
TEST_F(IntFileTest, PositionsBeyondTwoGigabytes) {
    const std::string name = dir.write("BIG.INT", "");
    // 3221225477 is above the largest signed 32-bit number but still fits the unsigned 32-bit
    // position.
    const uint64_t far = (uint64_t(3) << 30) + 5;
    // Grows the file to that size without writing the bytes, so the appended text starts exactly
    // at far.
    std::filesystem::resize_file(name, far);
    {
        // The inner block closes the stream, so the text is in the file before the reader opens
        // it.
        std::ofstream out(name, std::ios::binary | std::ios::app);
        out << "V,1,2,3,4\r\nP,1,1,1\r\n";
    }
    pic_close_intfile();
    pic_eof = 0;
    ASSERT_TRUE(pic_open_intfile(name));
    ASSERT_TRUE(pic_seek_intfile(uint32_t(far)));
    EXPECT_EQ(pic_next_line(), 'V');
    uint32_t pos = 0;
    ASSERT_TRUE(pic_tell_intfile(pos));
    // "V,1,2,3,4" and its CR LF are 11 bytes.
    EXPECT_EQ(pos, uint32_t(far + 11));
    EXPECT_EQ(pic_next_line(), 'P');
    // P has already been read once, so getting it again shows that the seek really moved back.
    ASSERT_TRUE(pic_seek_intfile(pos));
    EXPECT_EQ(pic_next_line(), 'P');
}

}  // namespace
