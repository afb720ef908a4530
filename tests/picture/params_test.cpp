// The parameter file reader: PL and S3 at fixed positions, PO and CP as comma
// fields, and the checks of the serial settings (W610).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "pc/testmachine.h"
#include "picture/pic_device.h"
#include "picture/pic_params.h"
#include "picture_support.h"

namespace {

// The scratch directory is drive S: (its host path may be longer than a
// system directory can be).
class ParamsTest : public ::testing::Test {
protected:
    ScratchDir dir;
    pc::TestMachine machine{{"--drive=S:" + dir.path()}};

    void read(std::initializer_list<std::string> lines) {
        dir.write("PARAMS.DAT", crlf(lines));
        pic_params = PicParams{};
        pic_read_params("S:");
    }
};

TEST_F(ParamsTest, PageLengthAndAttributes) {
    read({"S1 031 063 023 112 007 030 027 079 078"});
    EXPECT_EQ(pic_params.pageLength, 66);
    EXPECT_EQ(pic_params.normalAttr, 7);
    EXPECT_EQ(pic_params.highlightAttr, 7);
    EXPECT_EQ(pic_params.warningAttr, 7);

    read({"PL 066", "PL 072", "S3 023 015 112"});
    EXPECT_EQ(pic_params.pageLength, 72);   // the last line wins
    EXPECT_EQ(pic_params.normalAttr, 23);
    EXPECT_EQ(pic_params.highlightAttr, 15);
    EXPECT_EQ(pic_params.warningAttr, 112);

    read({"pl 072", " PL 072"});   // keys are case-sensitive and start in column 1
    EXPECT_EQ(pic_params.pageLength, 66);
}

TEST_F(ParamsTest, ShortLinesReadNulNotStaleBytes) {
    // "S3 004 005" ends with its line feed at position 10; positions 11 to 13
    // read as NUL even after a longer line.
    read({"S3 001 002 003", "S3 004 005"});
    EXPECT_EQ(pic_params.normalAttr, 4);
    EXPECT_EQ(pic_params.highlightAttr, 5);
    EXPECT_EQ(pic_params.warningAttr, int16_t(-48 * 111));
    read({"PL 066", "PL 7"});   // "7", the line feed, then a NUL
    EXPECT_EQ(pic_params.pageLength, int16_t((7 * 10 + (10 - 48)) * 10 - 48));
}

TEST_F(ParamsTest, MissingFileAndLongDirectoryKeepDefaults) {
    pic_params = PicParams{};
    pic_params.pageLength = 12;
    pic_read_params("S:\\nothing");
    EXPECT_EQ(pic_params.pageLength, 66);
    EXPECT_STREQ(pic_params.hardwareFile, "");

    // A directory of 54 characters holds no parameter file, even when it does;
    // one of 53 does.
    for (size_t length : {51, 50}) {
        const std::string sub(length, 'x');
        dir.write(sub + "/PARAMS.DAT", "PO PIN8,A,LPT1\r\n");
        pic_params = PicParams{};
        pic_read_params("S:\\" + sub);
        EXPECT_STREQ(pic_params.hardwareFile, length == 51 ? "" : "PIN8") << length;
    }
}

struct PoCase {
    const char* line;
    const char* hardware;
    char option;
    const char* device;
};

TEST_F(ParamsTest, PoLines) {
    const PoCase cases[] = {
        {"PO PIN8,A,LPT1", "PIN8", 'A', "LPT1"},
        {"PO=*PIN8,A,LPT1", "PIN8", 'A', "LPT1"},           // up to the first letter or digit
        {"PO PIN8,Bxyz,lpt1 ", "PIN8", 'B', "lpt1 "},      // rest of field 2 ignored, blanks kept
        {"PO PIN8, A,LPT1", "PIN8", ' ', "LPT1"},          // a leading blank is the letter
        {"PO PIN8,,LPT1", "PIN8", ' ', "LPT1"},            // an empty option field: none
        {"PO PIN8,A,A,B", "PIN8", 'A', "A,B"},             // the rest of the line
        {"PO PIN8,A", "PIN8", 'A', ""},
        {"PO PIN8,A,ABCDEFGHIJKLM", "PIN8", 'A', "ABCDEFGHIJKLM"},   // 13 characters
        {"PO PIN8,A,ABCDEFGHIJKLMN", "", ' ', ""},         // 14: the line is ignored
        {"PO ABCDEFGHIJKLMN,A,LPT1", "", ' ', ""},
        {"PO", "", ' ', ""},
        {"PO   ", "", ' ', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        read({c.line});
        EXPECT_STREQ(pic_params.hardwareFile, c.hardware);
        EXPECT_EQ(pic_params.optionLetter, c.option);
        EXPECT_STREQ(pic_params.deviceName, c.device);
    }
    read({"PO PIN8,A,LPT1", "PO PIN24,B,ABCDEFGHIJKLMNOP"});   // an ignored line keeps the first
    EXPECT_STREQ(pic_params.hardwareFile, "PIN8");
    read({"PO PIN8,A,LPT1", "PO PCL,B,COM"});
    EXPECT_STREQ(pic_params.hardwareFile, "PCL");
    EXPECT_EQ(pic_params.optionLetter, 'B');
    EXPECT_STREQ(pic_params.deviceName, "COM");
}

struct CpCase {
    std::initializer_list<std::string> lines;
    int16_t port, baud;
    char parity;
    int16_t wordLength, stopBits, timeout;
};

TEST_F(ParamsTest, CpLines) {
    const CpCase cases[] = {
        {{"CP 1,9600,n,8,1,10"}, 1, 9600, 'N', 8, 1, 10},
        {{"CP 2,1200"}, 2, 1200, 0, -1, -1, -1},
        {{"CP 1,,E,,2,9999"}, 1, -1, 'E', -1, 2, 9999},
        {{"CP= 2, 300,odd,7x,1,+5"}, 2, 300, 'O', 7, 1, 5},
        {{"CP"}, -1, -1, 0, -1, -1, -1},
        {{"CP 1,9600,N,8,1,10", "CP 2,,,7"}, 2, 9600, 'N', 7, 1, 10},   // field by field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.lines.begin());
        read(c.lines);
        EXPECT_EQ(pic_params.port, c.port);
        EXPECT_EQ(pic_params.baud, c.baud);
        EXPECT_EQ(pic_params.parity, c.parity);
        EXPECT_EQ(pic_params.wordLength, c.wordLength);
        EXPECT_EQ(pic_params.stopBits, c.stopBits);
        EXPECT_EQ(pic_params.timeout, c.timeout);
    }
}

TEST(FieldHelpers, DigitsAndFields) {
    EXPECT_EQ(pic_digits("PL 066", 3, 3), 66);
    EXPECT_EQ(pic_digits("PL0A0", 2, 3), 170);   // no check: 'A' counts as 17
    EXPECT_EQ(pic_digits("PL", 3, 3), int16_t(-48 * 111));
    char field[8];
    const char* rest = pic_next_field("ABCDEFGHIJ,K", field, 4);
    EXPECT_STREQ(field, "ABCD");
    EXPECT_STREQ(rest, "K");
    rest = pic_next_field("XY", field, 4);
    EXPECT_STREQ(field, "XY");
    EXPECT_STREQ(rest, "");
    EXPECT_EQ(pic_atol("  -12x"), -12);
    EXPECT_EQ(pic_atol("4294967297"), 1);   // wraps modulo 2^32
    EXPECT_EQ(pic_atol(""), 0);
    EXPECT_DOUBLE_EQ(pic_atof(" 2.5e1,"), 25.0);
    EXPECT_DOUBLE_EQ(pic_atof("-.5"), -0.5);
    EXPECT_DOUBLE_EQ(pic_atof("inf"), 0.0);
}

// Each failing serial setting ends the program with W610 and its text, in the
// order the settings are checked.
TEST(SerialSettings, W610Texts) {
    struct Case {
        PicParams p;
        const char* text;
    };
    auto with = [](int port, int baud, char parity, int stop, int word, int timeout) {
        PicParams p;
        std::strcpy(p.deviceName, "com");
        p.port = int16_t(port);
        p.baud = int16_t(baud);
        p.parity = parity;
        p.stopBits = int16_t(stop);
        p.wordLength = int16_t(word);
        p.timeout = int16_t(timeout);
        return p;
    };
    const Case cases[] = {
        {with(-1, -1, 0, -1, -1, -1), "port number."},   // no CP line at all
        {with(3, 9600, 'N', 1, 8, 0), "port number."},
        {with(1, 9601, 'N', 1, 8, 0), "baud rate."},
        {with(2, 110, 0, 1, 8, 0), "parity."},
        {with(1, 4800, 'X', 1, 8, 0), "parity."},
        {with(1, 4800, 'E', 3, 8, 0), "stop bits."},
        {with(1, 4800, 'O', 2, 6, 0), "word length."},
        {with(1, 4800, 'O', 2, 7, -1), "time out."},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string screen = dir.file("screen.txt");
        std::filesystem::remove(screen);
        {
            pc::TestMachine machine({"--keys={ENTER}", "--screen=" + screen});
            pic_params = c.p;
            EXPECT_EQ(exitCodeOf([] { pic_device_open(); }), 99);
            EXPECT_EQ(pic_device_type, PIC_DEV_SERIAL);   // "com" is upper-cased first
        }
        auto shots = readSnapshots(screen);
        ASSERT_FALSE(shots.empty());
        std::string expected =
            std::string("W610  Invalid CP line in PARAMS.DAT : ") + c.text + " \u25c4\u2518 ";
        EXPECT_EQ(shots[0].rows[24].rfind(expected, 0), 0u) << shots[0].rows[24];
    }
}

}  // namespace
