// Terminal keys: which bytes after an Esc make a whole sequence, and the PC
// key of each sequence the usual terminals send, of each character, and of a
// terminal's own key strings.
#include <gtest/gtest.h>

#include "pc/frontend/termkeys.h"

using namespace pc::frontend::termkeys;

TEST(TermKeys, ASequenceIsWholeAtItsFinalByte) {
    for (const char* part : {"", "[", "[1", "[1;", "[1;5", "[[", "O", "O1;2", "[20"})
        EXPECT_EQ(scan(part), Scan::Incomplete) << part;
    for (const char* whole : {"[A", "[1;5D", "[20~", "[[A", "OP", "O2P", "a", "[200~", "[?1;2c", "x"})
        EXPECT_EQ(scan(whole), Scan::Complete) << whole;
}

TEST(TermKeys, TheUsualSequencesOfXtermVt220LinuxScreenAndTmux) {
    struct Case { const char* seq; int pair; } cases[] = {
        // function keys: vt100 PF1-PF4, xterm, vt220, the Linux console
        {"OP", 0x3B00}, {"OQ", 0x3C00}, {"OR", 0x3D00}, {"OS", 0x3E00},
        {"[11~", 0x3B00}, {"[15~", 0x3F00}, {"[17~", 0x4000}, {"[20~", 0x4300}, {"[21~", 0x4400},
        {"[23~", 0x8500}, {"[24~", 0x8600}, {"[[A", 0x3B00}, {"[[E", 0x3F00},
        // with Shift, Ctrl, Alt (xterm's modifiers, old xterm's, the Linux console's F13-F20)
        {"[1;2P", 0x5400}, {"O2Q", 0x5500}, {"[1;5R", 0x6000}, {"[1;3S", 0x6B00},
        {"[20;2~", 0x5C00}, {"[21;5~", 0x6700}, {"[23;2~", 0x8700}, {"[24;5~", 0x8A00},
        {"[23;3~", 0x8B00}, {"[25~", 0x5600}, {"[34~", 0x5D00},
        // cursor keys, normal and application mode, and their Ctrl and Alt forms
        {"[A", 0x4800}, {"[B", 0x5000}, {"[C", 0x4D00}, {"[D", 0x4B00}, {"OA", 0x4800},
        {"OD", 0x4B00}, {"[1;5A", 0x8D00}, {"[1;5B", 0x9100}, {"[1;5D", 0x7300}, {"[1;5C", 0x7400},
        {"[5D", 0x7300}, {"[1;2A", 0x4800}, {"[1;3D", 0x9B00}, {"O5C", 0x7400},
        // the editing keys: vt220 and the Linux console, xterm, rxvt's Home and End
        {"[1~", 0x4700}, {"[4~", 0x4F00}, {"[H", 0x4700}, {"[F", 0x4F00}, {"OH", 0x4700},
        {"OF", 0x4F00}, {"[7~", 0x4700}, {"[8~", 0x4F00}, {"[5~", 0x4900}, {"[6~", 0x5100},
        {"[2~", 0x5200}, {"[3~", 0x5300}, {"[1;5H", 0x7700}, {"[1;5F", 0x7500},
        {"[5;5~", 0x8400}, {"[6;5~", 0x7600}, {"[2;5~", 0x9200}, {"[3;5~", 0x9300},
        {"[3;3~", 0xA300}, {"[Z", 0x0F00}, {"OM", 0x1C0D},
        // Alt with a letter or a digit (Alt-O alone once nothing follows in time)
        {"x", 0x2D00}, {"X", 0x2D00}, {"O", 0x1800}, {"1", 0x7800}, {"0", 0x8100},
    };
    Keys keys;
    for (auto c : cases) EXPECT_EQ(keys.sequence(c.seq), c.pair) << c.seq;
}

TEST(TermKeys, AnUnknownSequenceIsNoKey) {
    Keys keys;
    for (const char* seq : {"[99~", "[P", "[200~", "[?1;2c", "[1;5X", "[[Z", "[", "[2;5;7~", "!", "\x7F"})
        EXPECT_EQ(keys.sequence(seq), -1) << seq;
}

TEST(TermKeys, TheTerminalsOwnStringsComeFirst) {
    Keys keys;
    keys.addTerminalString("\033[99~", 0x4300);
    keys.addTerminalString("\033OP", 0x4400);
    keys.addTerminalString("x", 0x1E00);   // no Esc: not a sequence
    EXPECT_EQ(keys.sequence("[99~"), 0x4300);
    EXPECT_EQ(keys.sequence("OP"), 0x4400);
    EXPECT_EQ(keys.sequence("[11~"), 0x3B00);
}

TEST(TermKeys, CharactersAndTheTwoBackspaces) {
    Keys keys;   // Backspace sends 127: 8 is Ctrl-Backspace
    struct Case { char32_t ch; int pair; } cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {' ', 0x3920}, {127, 0x0E08}, {8, 0x0E7F}, {9, 0x0F09},
        {13, 0x1C0D}, {10, 0x1C0D}, {3, 0x0000}, {1, 0x1E01}, {26, 0x2C1A}, {0, 0x0300},
        {U'\u00FC', 0x0081}, {U'\u20AC', -1}, {U'\u263A', -1},
    };
    for (auto c : cases) EXPECT_EQ(keys.character(c.ch), c.pair) << int(c.ch);
    keys.setErase(8);   // Backspace sends 8: 127 is Ctrl-Backspace
    EXPECT_EQ(keys.character(8), 0x0E08);
    EXPECT_EQ(keys.character(127), 0x0E7F);
}
