// The keyboard: key script notation, the pairs it types, waits and polls and
// the keys a script gives each, the shift toggles, the end of the script
// (124) and Ctrl-Break delivery.
#include <gtest/gtest.h>

#include "pc/bios/keyboard.h"
#include "pc/detail.h"
#include "pc/dos/dos.h"
#include "pc/testmachine.h"

namespace {

std::vector<uint16_t> pairs(const std::string& script, std::vector<bool>* ahead = nullptr) {
    std::vector<pc::detail::ScriptKey> keys;
    std::string error;
    EXPECT_TRUE(pc::detail::parseKeyScript(script, keys, error)) << error;
    std::vector<uint16_t> out;
    for (auto k : keys) {
        out.push_back(k.pair);
        if (ahead) ahead->push_back(k.ahead);
    }
    return out;
}

// A wait written with polls: the shift state, then a keyboard test, until a
// key is there.
uint16_t idiomWait() {
    for (;;) {
        pc::keyboard::shiftState();
        if (auto k = pc::keyboard::peekKey()) return pc::keyboard::readKey();
    }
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
        {"{F9}", 0x4300}, {"{F10}", 0x4400}, {"{F11}", 0x8500}, {"{F12}", 0x8600},
        {"{CTRL-BKSP}", 0x0E7F}, {"{CTRL-C}", 0x2E03}, {"{CTRL-BREAK}", 0x0000},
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
    EXPECT_EQ(pairs("{EN\nTER}{F\r\n1}"), (std::vector<uint16_t>{0x1C0D, 0x3B00}));  // inside names too
    EXPECT_EQ(pairs("}").size(), 1u);
    std::vector<bool> ahead;
    EXPECT_EQ(pairs("a{AHEAD}{ESC}{ah\nead}b{ENTER}", &ahead),
              (std::vector<uint16_t>{0x1E61, 0x011B, 0x3062, 0x1C0D}));
    EXPECT_EQ(ahead, (std::vector<bool>{false, true, true, false}));
}

TEST(KeyScript, BadNotationIsRefused) {
    std::vector<pc::detail::ScriptKey> out;
    std::string error;
    for (const char* bad : {"{F13}", "{ENTER", "abc{", "{}", "a{AHEAD}", "{AHEAD}\n"}) {
        EXPECT_FALSE(pc::detail::parseKeyScript(bad, out, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_THROW(pc::TestMachine({"--keys={NOPE}"}), std::invalid_argument);
}

TEST(Keyboard, ScriptKeysGoToTheWaitsAndTheEndStopsWith124) {
    pc::TestMachine m({"--keys=x{F9}"});
    EXPECT_FALSE(pc::keyboard::peekKey().has_value());  // a poll is no wait
    EXPECT_EQ(pc::dos::directConsoleInput(), -1);
    EXPECT_EQ(pc::keyboard::readKey(), 0x2D78);
    EXPECT_EQ(pc::dos::consoleInputNoEcho(), 0);           // F9: 0, then its scan code
    EXPECT_EQ(pc::dos::consoleInputNoEcho(), 0x43);
    try {
        pc::keyboard::readKey();
        FAIL() << "no end";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 124);
        EXPECT_FALSE(e.normalEnd);
    }
}

TEST(Keyboard, PollsNeverWaitNorEndTheScript) {
    // However many polls, with keys still to come or none: none, and the
    // program goes on; the keys are still there for the wait.
    pc::TestMachine m({"--keys=q"});
    for (int i = 0; i < 100000; ++i) {
        ASSERT_FALSE(pc::keyboard::peekKey().has_value());
        ASSERT_EQ(pc::dos::directConsoleInput(), -1);
    }
    EXPECT_EQ(pc::keyboard::readKey(), 0x1071);
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(pc::keyboard::peekKey().has_value());
}

TEST(Keyboard, AKeyTypedAheadIsSeenByTheNextPoll) {
    // Typed ahead after the wait for "a": the next poll sees Esc (a BIOS test
    // leaves it, DOS 06h takes it); "b" goes to the wait after that.
    pc::TestMachine m({"--keys=a{AHEAD}{ESC}b{AHEAD}c{AHEAD}d"});
    pc::keyboard::discardTypeAhead();                      // nothing typed ahead yet
    EXPECT_FALSE(pc::keyboard::peekKey().has_value());
    EXPECT_EQ(pc::keyboard::readKey(), 0x1E61);
    EXPECT_EQ(pc::keyboard::peekKey(), 0x011B);
    EXPECT_EQ(pc::keyboard::peekKey(), 0x011B);
    EXPECT_EQ(pc::dos::directConsoleInput(), 27);
    EXPECT_EQ(pc::dos::directConsoleInput(), -1);
    EXPECT_EQ(pc::keyboard::readKey(), 0x3062);
    EXPECT_EQ(pc::keyboard::readKey(), 0x2E63);           // a wait takes a key typed ahead too
    EXPECT_EQ(pc::keyboard::peekKey(), 0x2064);
    pc::keyboard::discardTypeAhead();                      // what was typed ahead is gone
    EXPECT_FALSE(pc::keyboard::peekKey().has_value());
    EXPECT_THROW(pc::keyboard::readKey(), pc::ProgramExit);
}

TEST(Keyboard, ShiftStateAndTestRepeatedIsAWait) {
    pc::TestMachine m({"--keys=q{F1}"});
    EXPECT_EQ(idiomWait(), 0x1071);
    pc::keyboard::shiftState();
    EXPECT_FALSE(pc::keyboard::peekKey().has_value());     // one round is still a poll
    pc::dos::getDate();                                    // something else between: a poll again
    pc::keyboard::shiftState();
    EXPECT_FALSE(pc::keyboard::peekKey().has_value());
    EXPECT_EQ(idiomWait(), 0x3B00);
    try {
        idiomWait();
        FAIL() << "no end";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 124);                            // a wait on a used-up script
    }
}

TEST(Keyboard, InsToggleAndDirectConsoleInputOfExtendedKeys) {
    pc::TestMachine m({"--keys={AHEAD}{INS}{UP}z"});
    EXPECT_EQ(pc::keyboard::shiftState() & 0x80, 0);
    EXPECT_EQ(pc::dos::directConsoleInput(), 0);  // Ins: 0, then its scan code
    EXPECT_EQ(pc::keyboard::shiftState() & 0x80, 0x80);
    EXPECT_EQ(pc::dos::directConsoleInput(), 0x52);
    EXPECT_EQ(pc::dos::directConsoleInput(), -1);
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

TEST(Keyboard, ACtrlBreakTypedAheadBreaksOnceAPollHasSeenIt) {
    pc::TestMachine m({"--keys=a{AHEAD}{CTRL-BREAK}"});
    breaks = 0;
    pc::dos::setBreakHandler(countBreak);
    EXPECT_EQ(pc::keyboard::readKey(), 0x1E61);
    pc::dos::getDate();
    EXPECT_EQ(breaks, 0);
    EXPECT_EQ(pc::dos::directConsoleInput(), 3);  // the poll sees it: DOS's 03h
    pc::dos::getDate();                            // the handler at the next DOS call
    EXPECT_EQ(breaks, 1);
}

TEST(Keyboard, DosConsoleInputGivesACtrlBreakOnceAsCtrlCAndTakesNoFurtherKey) {
    // However the program met the Ctrl-Break key (read or peeked at through
    // the keyboard BIOS, or read through DOS), DOS's console input gives it
    // once as 03h, and the key typed after it is still there.
    enum How { BiosRead, BiosPeek, DosOnly };
    for (How how : {BiosRead, BiosPeek, DosOnly}) {
        SCOPED_TRACE(how);
        pc::TestMachine m({"--keys={AHEAD}{CTRL-BREAK}{AHEAD}x"});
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
