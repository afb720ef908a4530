// The hardware file reader: finding the option section, its key lines, fields
// and escape slots, the 12-key minimum and the four results.
#include <gtest/gtest.h>

#include "pc/testmachine.h"
#include "picture/pic_params.h"
#include "picture_support.h"

namespace {

// Twelve key lines of a complete pin-printer section.
const std::initializer_list<std::string> kTwelve = {
    "F1.5,0.25", "A1", "S640,0", "T3,2,0,3", "C0", "B8", "O1,2", "N8", "G3", "U1", "H12", "Y0",
};

// The tests write a small hardware file, have pic_find_option read the section of one option
// letter, and check its result and, in some, the values left in the global pic_hardware. section
// puts the lines of kTwelve between a head, which normally holds the "/" line that opens the
// section, and a tail of extra lines, so a case spells out only what differs. kTwelve has exactly
// the fewest key lines a section may have, so cases about too few lines write their own list.
class HardwareTest : public ::testing::Test {
protected:
    pc::TestMachine machine;
    ScratchDir dir;

    // Ends each line with CR LF and writes HW.GHF anew on every call. An empty list gives an empty
    // file, which is a different case from a missing one.
    int find(const std::vector<std::string>& lines, char letter = 'A') {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        return pic_find_option(dir.write("HW.GHF", text), letter);
    }
    // Lines in head come before the twelve and lines in tail after them, so a tail line can
    // replace a value that kTwelve has already set.
    static std::vector<std::string> section(std::initializer_list<std::string> head,
                                            std::initializer_list<std::string> tail = {}) {
        std::vector<std::string> v(head);
        v.insert(v.end(), kTwelve.begin(), kTwelve.end());
        v.insert(v.end(), tail);
        return v;
    }
};

TEST_F(HardwareTest, CompleteSectionIsRead) {
    // The line ahead of "/A" is skipped, although inside the section its first letter would make
    // it a key line.
    ASSERT_EQ(find(section({"anything before the first section", "/A pin printer"},
                           {"E4,3,27,42,4", "* a comment", "R150", "K7"})),
              PIC_HW_OK);
    const PicHardware& h = pic_hardware;
    EXPECT_FLOAT_EQ(h.xFactor, 1.5f);
    EXPECT_FLOAT_EQ(h.yFactor, 0.25f);
    EXPECT_EQ(h.autoFlag, 1);
    EXPECT_EQ(h.width, 640);
    EXPECT_EQ(h.lines[0], 3);
    EXPECT_EQ(h.lines[1], 2);
    EXPECT_EQ(h.lines[3], 3);
    EXPECT_EQ(h.o[1], 2);
    EXPECT_EQ(h.minTextHeight, 8);
    EXPECT_EQ(h.pins, 8);
    EXPECT_EQ(h.passSpacing, 3);
    EXPECT_EQ(h.manualFeed, 1);
    EXPECT_EQ(h.dotsPerLine, 12);
    EXPECT_EQ(h.deviceClass, 0);
    EXPECT_EQ(h.resolution, 150);
    EXPECT_EQ(h.k, 7);
    // Asserted, not just expected, so the bytes are compared only when the slot was filled. The
    // file gives them in decimal: 27,42,4 is 1Bh, 2Ah, 04h.
    ASSERT_EQ(h.escape[4].length, 3);
    EXPECT_EQ(h.escape[4].bytes[0], 0x1B);
    EXPECT_EQ(h.escape[4].bytes[1], 0x2A);
    EXPECT_EQ(h.escape[4].bytes[2], 0x04);
    // No E line names slot 0, so it stays empty.
    EXPECT_EQ(h.escape[0].length, 0);
}

TEST_F(HardwareTest, Results) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        char letter;
        int result;
    };
    // The minimum counts key lines, not different keys: eleven N8 and one N24 are enough, while
    // eleven key lines with three comments are not. Reading stops at the next "/" line, so the Z
    // under "/B" does no harm to section A. Escape slots run from 0 to 9 and a count may be at
    // most 31; "E1,31" passes even though no byte values follow it.
    const Case cases[] = {
        {"the letter of another section", section({"/A"}), 'B', PIC_HW_NO_OPTION},
        {"a blank and a lower-case letter", section({"/ a"}), 'A', PIC_HW_OK},
        {"lower-case option letter", section({"/A"}), 'a', PIC_HW_OK},
        {"second section", section({"/A", "Z"}, {"/B"}), 'B', PIC_HW_SYNTAX},
        {"ends at the next section", section({"/A"}, {"/B", "Z"}), 'A', PIC_HW_OK},
        {"lower-case keys", {"/A", "f1,1", "a0", "s640,0", "t3,0,0,3", "c0", "b8", "o0,0",
                             "n8", "g1", "u0", "h12", "y0"}, 'A', PIC_HW_OK},
        {"11 key lines and 3 comments", {"/A", "*", "F1,1", "A0", "S640,0", "T3,0,0,3", "C0",
                                         "* x", "B8", "O0,0", "N8", "G1", "U0", "*", "H12"},
         'A', PIC_HW_SYNTAX},
        {"a repeated key counts again", {"/A", "N8", "N8", "N8", "N8", "N8", "N8", "N8", "N8",
                                         "N8", "N8", "N8", "N24"}, 'A', PIC_HW_OK},
        {"an empty line", section({"/A", ""}), 'A', PIC_HW_SYNTAX},
        {"a line starting with a blank", section({"/A"}, {" N8"}), 'A', PIC_HW_SYNTAX},
        {"a digit key", section({"/A"}, {"8"}), 'A', PIC_HW_SYNTAX},
        {"a letter not in the table", section({"/A"}, {"Q1"}), 'A', PIC_HW_SYNTAX},
        {"escape slot 10", section({"/A"}, {"E10,1,12"}), 'A', PIC_HW_SYNTAX},
        {"escape slot -1", section({"/A"}, {"E-1,1,12"}), 'A', PIC_HW_SYNTAX},
        {"escape count 32", section({"/A"}, {"E1,32"}), 'A', PIC_HW_SYNTAX},
        {"escape count 31", section({"/A"}, {"E1,31"}), 'A', PIC_HW_OK},
        {"P and M with their counts", section({"/A"}, {"P3,1,2,3", "M0"}), 'A', PIC_HW_OK},
        {"no section at all", {"F1,1", "N8"}, 'A', PIC_HW_NO_OPTION},
        {"an empty file", {}, 'A', PIC_HW_NO_OPTION},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since all of them share the one EXPECT below.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(find(c.lines, c.letter), c.result);
    }
    // A file that cannot be found has its own result, while an empty file above gives
    // PIC_HW_NO_OPTION.
    EXPECT_EQ(pic_find_option(dir.path() + "/MISSING.GHF", 'A'), PIC_HW_NO_FILE);
}

TEST_F(HardwareTest, FieldsStartRightAfterTheKey) {
    // The tail lines come after kTwelve and replace its values whole: "S,960,5" turns the width
    // from 640 to 0, and "T1" turns lines[1] from 2 to 0 instead of leaving the old number.
    ASSERT_EQ(find(section({"/A"}, {"S,960,5", "T1", "N24,99", "E9,2,300,-1", "E2,0"})), PIC_HW_OK);
    EXPECT_EQ(pic_hardware.width, 0);     // a comma right after the key: first field empty
    EXPECT_EQ(pic_hardware.height, 960);
    EXPECT_EQ(pic_hardware.lines[0], 1);  // missing fields read as 0
    EXPECT_EQ(pic_hardware.lines[1], 0);
    EXPECT_EQ(pic_hardware.pins, 24);     // the later value wins
    ASSERT_EQ(pic_hardware.escape[9].length, 2);
    // 300 is 256 + 44, so 44 is stored; -1 becomes FFh in the same way.
    EXPECT_EQ(pic_hardware.escape[9].bytes[0], 300 & 0xFF);   // low 8 bits
    EXPECT_EQ(pic_hardware.escape[9].bytes[1], 0xFF);
    EXPECT_EQ(pic_hardware.escape[2].length, 0);
}

TEST_F(HardwareTest, LongLinesContinueAsTheNextLine) {
    // A key line of more than 79 characters: its rest is read as a line of its
    // own, which starts with a digit here.
    std::string longLine = "E0,3,1,2,3" + std::string(70, ' ') + "9";
    // The twelve lines and the first piece of the long line are acceptable by themselves, so the
    // syntax result comes from the piece left over.
    EXPECT_EQ(find(section({"/A"}, {longLine})), PIC_HW_SYNTAX);
}

TEST_F(HardwareTest, NothingHalfReadIsKept) {
    // The E1 line is valid and is read before the Q that fails, and N8 comes earlier still. The
    // checks below show that neither the escape bytes nor the pin count stays in pic_hardware
    // after the error.
    EXPECT_EQ(find(section({"/A"}, {"E1,2,27,64", "Q"})), PIC_HW_SYNTAX);
    EXPECT_EQ(pic_hardware.escape[1].length, 0);
    EXPECT_EQ(pic_hardware.pins, 0);
}

}  // namespace
