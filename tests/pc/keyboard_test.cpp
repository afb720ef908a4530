// The keyboard: key script notation, the pairs it types, the shift toggles,
// the end of the script (124) and Ctrl-Break delivery.
#include <gtest/gtest.h>

#include "pc/bios/keyboard.h"
#include "pc/detail.h"
#include "pc/dos/dos.h"
#include "pc/testmachine.h"

namespace {

std::vector<uint16_t> pairs(const std::string& script) {
    std::vector<uint16_t> out;
    std::string error;
    EXPECT_TRUE(pc::detail::parseKeyScript(script, out, error)) << error;
    return out;
}

int breaks = 0;
void countBreak() { ++breaks; }

}  // namespace

TEST(KeyScript, NamedKeysGiveThePairsOfAPcKeyboard) {
    struct Case { const char* script; uint16_t pair; } cases[] = {
        {"{ENTER}", 0x1C0D}, {"{ESC}", 0x011B}, {"{TAB}", 0x0F09}, {"{SHIFT-TAB}", 0x0F00},
        {"{BKSP}", 0x0E08}, {"{INS}", 0x5200}, {"{DEL}", 0x5300}, {"{HOME}", 0x4700},
        {"{END}", 0x4F00}, {"{PGUP}", 0x4900}, {"{PGDN}", 0x5100}, {"{UP}", 0x4800},
        {"{DOWN}", 0x5000}, {"{LEFT}", 0x4B00}, {"{RIGHT}", 0x4D00}, {"{F1}", 0x3B00},
        {"{F9}", 0x4300}, {"{F10}", 0x4400}, {"{CTRL-C}", 0x2E03}, {"{CTRL-BREAK}", 0x0000},
        {"{CTRL-LEFT}", 0x7300}, {"{CTRL-RIGHT}", 0x7400}, {"{esc}", 0x011B},
        {"a", 0x1E61}, {"A", 0x1E41}, {"1", 0x0231}, {" ", 0x3920}, {"{{", 0x1A7B},
        {"\xC3\xBC", 0x0081},  // u-umlaut in UTF-8 is CP437 81h
    };
    for (auto& c : cases) {
        auto p = pairs(c.script);
        ASSERT_EQ(p.size(), 1u) << c.script;
        EXPECT_EQ(p[0], c.pair) << c.script;
    }
    EXPECT_EQ(pairs("a\nb\r\n{F1}\n").size(), 3u);  // line breaks are ignored
    EXPECT_EQ(pairs("}").size(), 1u);
}

TEST(KeyScript, BadNotationIsRefused) {
    std::vector<uint16_t> out;
    std::string error;
    for (const char* bad : {"{F11}", "{ENTER", "abc{", "{}"}) {
        EXPECT_FALSE(pc::detail::parseKeyScript(bad, out, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_THROW(pc::TestMachine({"--keys={NOPE}"}), std::invalid_argument);
}

TEST(Keyboard, ScriptKeysArriveInOrderAndTheEndStopsWith124) {
    pc::TestMachine m({"--keys=x{F9}"});
    EXPECT_EQ(pc::keyboard::peekKey().value(), 0x2D78);
    EXPECT_EQ(pc::keyboard::readKey(), 0x2D78);
    EXPECT_EQ(pc::keyboard::readKey(), 0x4300);
    pc::keyboard::discardTypeAhead();  // nothing for a script
    try {
        pc::keyboard::readKey();
        FAIL() << "no end";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 124);
        EXPECT_FALSE(e.normalEnd);
    }
}

TEST(Keyboard, APollLoopOnAUsedUpScriptEndsToo) {
    pc::TestMachine m({"--keys=q"});
    EXPECT_EQ(pc::keyboard::readKey(), 0x1071);
    // A single test for a key is no wait...
    EXPECT_FALSE(pc::keyboard::peekKey().has_value());
    // ...but a loop that does nothing else is.
    EXPECT_THROW(
        {
            for (;;) {
                pc::keyboard::shiftState();
                pc::keyboard::peekKey();
            }
        },
        pc::ProgramExit);
}

TEST(Keyboard, InsToggleAndDirectConsoleInputOfExtendedKeys) {
    pc::TestMachine m({"--keys={INS}{UP}z"});
    EXPECT_EQ(pc::keyboard::shiftState() & 0x80, 0);
    EXPECT_EQ(pc::dos::directConsoleInput(), 0);  // Ins: 0, then its scan code
    EXPECT_EQ(pc::keyboard::shiftState() & 0x80, 0x80);
    EXPECT_EQ(pc::dos::directConsoleInput(), 0x52);
    EXPECT_EQ(pc::dos::consoleInputNoEcho(), 0);
    EXPECT_EQ(pc::dos::consoleInputNoEcho(), 0x48);
    EXPECT_EQ(pc::dos::consoleInputNoEchoBreak(), 'z');
}

TEST(Keyboard, CtrlBreakReachesTheHandlerAtTheNextDosCall) {
    pc::TestMachine m({"--keys={CTRL-BREAK}a"});
    breaks = 0;
    pc::dos::setBreakHandler(countBreak);
    EXPECT_EQ(pc::keyboard::readKey(), 0x0000);
    EXPECT_EQ(breaks, 0);  // not before the program's own DOS call
    pc::dos::getDate();
    EXPECT_EQ(breaks, 1);
    pc::dos::getDate();
    EXPECT_EQ(breaks, 1);
}

TEST(Keyboard, DosConsoleInputGivesACtrlBreakOnceAsCtrlCAndTakesNoFurtherKey) {
    // However the program met the Ctrl-Break key (read or peeked at through
    // the keyboard BIOS, or read through DOS), DOS's console input gives it
    // once as 03h, and the key typed after it is still there.
    enum How { BiosRead, BiosPeek, DosOnly };
    for (How how : {BiosRead, BiosPeek, DosOnly}) {
        SCOPED_TRACE(how);
        pc::TestMachine m({"--keys={CTRL-BREAK}x"});
        breaks = 0;
        pc::dos::setBreakHandler(countBreak);
        if (how == BiosRead) {
            EXPECT_EQ(pc::keyboard::readKey(), 0x0000);
        } else if (how == BiosPeek) {
            EXPECT_EQ(pc::keyboard::peekKey(), 0x0000);
        }
        EXPECT_EQ(pc::dos::directConsoleInput(), 3);
        EXPECT_EQ(pc::dos::directConsoleInput(), 'x');
        EXPECT_EQ(breaks, 1);  // the handler ran once, at a DOS call
        EXPECT_EQ(pc::dos::directConsoleInput(), -1);
    }
    pc::TestMachine m({"--keys={CTRL-BREAK}y"});
    pc::dos::setBreakHandler(countBreak);
    EXPECT_EQ(pc::keyboard::readKey(), 0x0000);
    EXPECT_EQ(pc::dos::consoleInputNoEcho(), 3);
    EXPECT_EQ(pc::dos::consoleInputNoEcho(), 'y');
}

TEST(Keyboard, CtrlCAtDosInputWithBreakCheckEndsTheProgramWithoutAHandler) {
    pc::TestMachine m({"--keys={CTRL-C}"});
    try {
        pc::dos::consoleInputNoEchoBreak();
        FAIL() << "no end";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
}

TEST(Keyboard, CtrlCWithoutBreakCheckIsACharacter) {
    pc::TestMachine m({"--keys={CTRL-C}"});
    EXPECT_EQ(pc::dos::consoleInputNoEcho(), 3);
}

TEST(Keyboard, BufferedInputEditsAndEchoes) {
    pc::TestMachine m({"--keys=abc{BKSP}d{F1}efg{ENTER}"});
    EXPECT_EQ(pc::dos::bufferedInput(4), "abde");
}
