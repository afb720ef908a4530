// Keyboard input: key codes, allowed sets with the bell, upper-case mode, the last
// key and the insert toggle.
#include <gtest/gtest.h>

#include "base/DSX000.h"
#include "base/KBX000.h"
#include "base/KBX001.h"
#include "base/SYX000.h"
#include "pc/testmachine.h"

using namespace base;

namespace {

// Feeds scripted key presses to the keyboard routines and checks the codes, bells and flags that
// come back. A test that reads keys first builds a Keys object, which starts a machine on the
// script and puts the shared keyboard settings in a known state. It then calls KB_GETKEY with a
// set of allowed codes, or KB_READKEY for the plain character and scan code. The key code test
// needs no machine.
const CharSet ALL = CharSet::range(0, 255);

struct Keys {
    // The machine is built in the initialiser list, so it is running before the body changes the
    // break and upper-case settings. Those are globals, and a mode left on by an earlier test
    // would otherwise carry over.
    explicit Keys(const std::string& script) : machine({"--keys=" + script}) {
        SY_BREAKOFF();
        KB_LOWERSET = CharSet::range('a', 'z');
        KB_UPPEROFF();
    }
    pc::TestMachine machine;
};

TEST(KeyCode, ExtendedKeysAreScanCodePlus120) {
    // With character 0 the code is scan + 120 in eight bits: 67 gives 187, and 136 gives 256,
    // which wraps to 0. A non-zero character is the code itself and its scan code is ignored.
    const struct { uint8_t ch, scan, code; } cases[] = {
        {0, 67, 187}, {0, 59, 179}, {0, 72, 192}, {0, 15, 135}, {0, 45, 165}, {0, 132, 252},
        {0, 136, 0}, {0, 119, 239}, {27, 1, 27}, {13, 28, 13}, {'a', 30, 'a'}, {127, 14, 127}};
    for (auto c : cases) EXPECT_EQ(keyCode(c.ch, c.scan), c.code) << int(c.ch) << "/" << int(c.scan);
}

TEST(GetKey, NamedKeysGiveTheirCodes) {
    Keys k("{F9}{F1}{UP}{DOWN}{ESC}{ENTER}{TAB}{SHIFT-TAB}{CTRL-C}{INS}{DEL}"
           "{CTRL-LEFT}{CTRL-RIGHT}{HOME}{END}{PGUP}{PGDN}{LEFT}{RIGHT}{BKSP}{F10}{CTRL-BREAK}");
    const uint8_t expected[] = {187, 179, 192, 200, 27, 13, 9, 135, 3, 202, 203,
                                235, 236, 191, 199, 193, 201, 195, 197, 8, 188, 3};
    for (uint8_t e : expected) EXPECT_EQ(KB_GETKEY(ALL), e);
}

TEST(GetKey, RefusedKeyBeepsAndIsNotReturned) {
    Keys k("x{F1}{ESC}a");
    // The bell counter is compared as a difference, so the count does not depend on what it held
    // before.
    uint32_t bells = bellsSounded();
    EXPECT_EQ(KB_GETKEY(CharSet{'a'}), 'a');
    EXPECT_EQ(bellsSounded() - bells, 3u);
    EXPECT_FALSE(KB_ESCPRESSED()) << "refers to the key finally returned";
    EXPECT_EQ(KB_LASTKEY, 'a');
}

TEST(GetKey, UpperCaseModeFoldsSmallLettersOnly) {
    Keys k("q\xC3\xA9q");  // q, e-acute (PC code 130), q
    KB_UPPERON();
    EXPECT_EQ(KB_GETKEY(ALL), 'Q');
    EXPECT_EQ(KB_GETKEY(ALL), 130);
    KB_UPPEROFF();
    EXPECT_EQ(KB_GETKEY(ALL), 'q');
}

TEST(GetKey, SmallLettersOnlyAreNeverAcceptedInUpperCaseMode) {
    Keys k("abc");
    KB_UPPERON();
    uint32_t bells = bellsSounded();
    int code = -1;
    try {
        // The typed a, b and c become A, B and C before the set is checked, so all three are
        // refused with a bell and the script runs dry. KB_LASTKEY ending as C shows that refused
        // keys are recorded too.
        KB_GETKEY(CharSet::range('a', 'z'));
    } catch (const pc::ProgramExit& e) {
        code = e.code;  // the key script ran out
    }
    EXPECT_EQ(code, 124);
    EXPECT_EQ(bellsSounded() - bells, 3u);
    EXPECT_EQ(KB_LASTKEY, 'C');
}

TEST(GetKey, EscPressedAndClearLast) {
    Keys k("{ESC}");
    EXPECT_EQ(KB_GETKEY(ALL), 27);
    EXPECT_TRUE(KB_ESCPRESSED());
    KB_CLEARLAST();
    EXPECT_FALSE(KB_ESCPRESSED());
}

TEST(GetKey, InsertToggleFollowsTheBios) {
    Keys k("a{INS}b{INS}{INS}c");
    KB_GETKEY(ALL);
    // Taken after the first key, and later compared by change, so the test does not assume whether
    // insert starts on or off.
    bool before = KB_INSERTON;
    KB_GETKEY(ALL);  // Ins
    KB_GETKEY(ALL);
    EXPECT_NE(KB_INSERTON, before) << "one Ins flips it";
    KB_GETKEY(ALL);
    KB_GETKEY(ALL);
    KB_GETKEY(ALL);
    EXPECT_NE(KB_INSERTON, before) << "two more leave it as it was";
    EXPECT_TRUE(KB_NUMON);
}

TEST(ReadKey, CtrlBreakIsCharacterThree) {
    Keys k("{AHEAD}x{CTRL-BREAK}");
    uint8_t ch, scan;
    EXPECT_TRUE(KB_KEYREADY());  // typed ahead
    KB_READKEY(ch, scan);
    EXPECT_EQ(ch, 'x');
    EXPECT_EQ(scan, 45);
    KB_READKEY(ch, scan);
    EXPECT_EQ(ch, 3);
    EXPECT_EQ(scan, 0);
}

}  // namespace
