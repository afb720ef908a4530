// The terminal front end as a user sees it: the test program run in a real
// terminal (a tmux window), its screen read back with colours. Skipped where
// tmux is not installed.
#include <gtest/gtest.h>

#include <sstream>

#include <unistd.h>

#include "pctest.h"
#include "tests/support/Files.h"

using pctest::shell;
using pctest::Tmux;

namespace {

std::string prog() { return pctest::testprog(); }

bool haveTerminalType(const std::string& term) {
    return shell("infocmp " + term + " >/dev/null 2>&1").status == 0;
}

// The ANSI colour number of each PC colour (black, blue, green, cyan, red,
// magenta, brown, white).
const int ansiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The cell that shows each of the 256 attributes in the test program's colour
// table (16 rows of 16 cells, a blank between cells); fails when one is missing.
void attributeCells(const std::string& capture, std::vector<pctest::CellLook>& cells) {
    auto rows = pctest::parseCapture(capture);
    ASSERT_GE(rows.size(), 16u);
    for (int a = 0; a < 256; ++a) {
        auto& row = rows[size_t(a / 16)];
        size_t col = size_t(a % 16 * 2);
        ASSERT_LT(col, row.size()) << "attribute " << a;
        cells.push_back(row[col]);
    }
}

}  // namespace

TEST(Terminal, EveryAttributeKeepsItsColoursOnEightAndSixteenColourTerminals) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    struct Case { const char* term; bool sixteen; };
    for (Case c : {Case{"xterm", false}, Case{"linux", false}, Case{"xterm-256color", true}}) {
        SCOPED_TRACE(c.term);
        if (!haveTerminalType(c.term)) continue;
        Tmux t(std::string("TERM=") + c.term + " " + prog() + " colours");
        ASSERT_TRUE(t.waitFor("X X X"));
        std::vector<pctest::CellLook> cells;
        ASSERT_NO_FATAL_FAILURE(attributeCells(t.capture(true), cells));
        for (int a = 0; a < 256; ++a) {
            SCOPED_TRACE(a);
            const pctest::CellLook& look = cells[size_t(a)];
            EXPECT_EQ(look.ch, U'X');
            int fg = look.fg < 0 ? 7 : look.fg, bg = look.bg < 0 ? 0 : look.bg;
            int wantFg = ansiOfPc[a & 7] + (c.sixteen && (a & 8) ? 8 : 0);
            EXPECT_EQ(fg, wantFg);
            EXPECT_EQ(bg, ansiOfPc[(a >> 4) & 7]);
            EXPECT_EQ(look.bold, !c.sixteen && (a & 8));
            EXPECT_EQ(look.blink, (a & 0x80) != 0);
            EXPECT_FALSE(look.reverse);
        }
        t.keys("Enter");
        EXPECT_TRUE(t.waitFor("[ended 0]"));
    }
}

TEST(Terminal, AChangeRightAfterADrawIsShownWhileTheProgramWaitsWithoutAKey) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    // "two" follows "one" too soon to be drawn with it; the program then
    // waits for something other than a key, and "two" must still show.
    for (const char* how : {"sleep", "clock", "ticks", "printer", "serial"}) {
        SCOPED_TRACE(how);
        pctest::TempDir d;
        Tmux t("TERM=xterm " + prog() + " idle " + how + " " + d.file("go"));
        EXPECT_TRUE(t.waitFor("two"));
        EXPECT_EQ(t.capture().find("done"), std::string::npos);
        d.write("go", "");
        EXPECT_TRUE(t.waitFor("done"));
        t.keys("Enter");
        EXPECT_TRUE(t.waitFor("[ended 0]"));
    }
}

TEST(Terminal, ATerminalThatCannotShowTheScreenIsRefusedBeforeTheProgramRuns) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    struct Case { const char* env; const char* named; };
    for (Case c : {Case{"TERM=dumb", "(TERM=dumb)"}, Case{"env -u TERM", "(TERM is not set)"}}) {
        SCOPED_TRACE(c.env);
        Tmux t(std::string(c.env) + " " + prog() + " echo");
        ASSERT_TRUE(t.waitFor("[ended 2]"));
        std::string screen = t.capture();
        // The message alone: the program never ran.
        EXPECT_EQ(screen.rfind(std::string("pc_testprog: this terminal ") + c.named +
                                   " cannot show the screen; set TERM to a full-screen terminal "
                                   "type, or give a key script with --keys\n[ended 2]\n",
                               0),
                  0u) << screen;
    }
}

// Stdout a file, stdin the terminal: the screen is not shown, the keys are
// the terminal's keys, read raw and decoded as with the screen (F9's escape
// sequence is one key, Esc is Esc), and the terminal's modes are as before
// whatever way the program ends: normally, with an error, by a fault.
TEST(Terminal, OutputToAFileTakesTheTerminalsKeysAndGivesTheTerminalBack) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    struct Case { const char* word; const char* keys; const char* out; const char* ended; };
    const Case cases[] = {
        {"echo", "F9 a Escape", "key 4300\nkey 1E61\nkey 011B\n", "[ended 0]"},
        {"error", "", "\n? Error: something broke\n", "[ended 1]"},
        {"crash", "", "", "[ended "},   // 139, or what a sanitizer's report ends with
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        pctest::TempDir d;
        Tmux t("stty -g >" + d.file("before") + "; TERM=xterm " + prog() + " " + c.word + " >" +
               d.file("out") + "; r=$?; stty -g >" + d.file("after") + "; (exit $r)");
        ASSERT_TRUE(t.waitFor("the output is not a terminal, so the screen is not shown")) << t.capture();
        EXPECT_EQ(t.capture().find("key script"), std::string::npos) << t.capture();
        if (*c.keys) t.keys(c.keys);
        EXPECT_TRUE(t.waitFor(c.ended)) << t.capture();
        EXPECT_EQ(d.read("out"), c.out);
        EXPECT_EQ(d.read("after"), d.read("before"));
    }
}

TEST(Terminal, ATerminalTooSmallSaysSoOnItsLastRowUntilItIsLargeEnough) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    Tmux t("TERM=xterm " + prog() + " echo", 80, 20);
    ASSERT_TRUE(t.waitFor("Screen needs 80x25; this terminal is 80x20"));
    auto rows = pctest::parseCapture(t.capture(true));
    ASSERT_GE(rows.size(), 20u);
    ASSERT_FALSE(rows[19].empty());
    EXPECT_TRUE(rows[19][0].reverse);
    EXPECT_EQ(rows[19][0].ch, U'S');
    t.resize(70, 25);
    ASSERT_TRUE(t.waitFor("Screen needs 80x25; this terminal is 70x25"));
    t.resize(80, 25);
    for (int i = 0; i < 200 && t.capture().find("Screen needs") != std::string::npos; ++i) usleep(50000);
    EXPECT_EQ(t.capture().find("Screen needs"), std::string::npos);
    EXPECT_EQ(t.capture().rfind("***", 0), 0u);  // the screen drawn again, from its first row
    t.keys("Escape");
    EXPECT_TRUE(t.waitFor("[ended 0]"));
}

TEST(Terminal, TheFinalScreenStaysOnTheTerminalAfterTheProgram) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    // Rows up to the last one with text, trailing blanks dropped: the first
    // row written before any key wait is there as well as the last.
    Tmux t("TERM=xterm " + prog() + " echo");
    ASSERT_TRUE(t.waitFor("***"));
    t.keys("a");
    ASSERT_TRUE(t.waitFor("key 1E61"));
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("[ended 0]"));
    std::string screen = t.capture();
    EXPECT_EQ(screen.rfind("***\n\nkey 1E61\nkey 011B\n[ended 0]\n", 0), 0u) << screen;
}

// On a terminal a poll with no key there answers none at once; the loader's
// wait (shift state, then a test, again and again) blocks without using the
// processor until a key comes.
TEST(Terminal, PollsGoOnAndTheShiftStateLoopWaitsWithoutSpinning) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    pctest::TempDir d;
    Tmux t("TERM=xterm " + prog() + " poll");
    ASSERT_TRUE(t.waitFor("polled 0"));
    t.keys("a");
    EXPECT_TRUE(t.waitFor("[ended 0]"));
    EXPECT_NE(t.capture().find("key 1E61"), std::string::npos);

    Tmux w("sh -c 'echo $$ >" + d.file("pid") + "; TERM=xterm exec " + prog() + " shiftwait'");
    ASSERT_TRUE(w.waitFor("waiting"));
    std::string pid = d.read("pid");
    pid.erase(pid.find_last_not_of("\n") + 1);
    auto cpuTicks = [&] {
        // utime + stime, fields 14 and 15 of /proc/PID/stat
        std::string stat = testsupport::readFile("/proc/" + pid + "/stat");
        if (stat.find(')') == std::string::npos) return -1L;
        std::istringstream in(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int i = 3; i <= 15 && in >> field; ++i)
            if (i >= 14) ticks += std::stol(field);
        return ticks;
    };
    long before = cpuTicks();
    ASSERT_GE(before, 0) << "no process " << pid;
    usleep(1000000);
    EXPECT_LT(cpuTicks() - before, 20) << "the wait spins";
    w.keys("b");
    EXPECT_TRUE(w.waitFor("key 3062"));
}

// A poll with no key typed asks the terminal only when a look is due, so
// 200,000 polls (BIOS and DOS) cost a few host calls, not one or more each;
// the key typed after them is still seen. Counted with strace where it runs.
TEST(Terminal, PollsWithNothingTypedCostNoHostCallEach) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    if (shell("strace -f -o /dev/null true >/dev/null 2>&1").status != 0) GTEST_SKIP() << "no strace";
    pctest::TempDir d;
    // A sanitizer's leak check cannot run under strace.
    Tmux t("TERM=xterm ASAN_OPTIONS=detect_leaks=0 strace -f -c -e trace=read,poll,ppoll,select,pselect6 -o " +
           d.file("calls") + " " + prog() + " poll");
    ASSERT_TRUE(t.waitFor("polled 0")) << t.capture();
    t.keys("a");
    ASSERT_TRUE(t.waitFor("[ended 0]")) << t.capture();
    EXPECT_NE(t.capture().find("key 1E61"), std::string::npos);
    // strace -c ends with a line "100.00 seconds usecs calls errors total".
    std::string calls = d.read("calls");
    size_t total = calls.rfind(" total");
    ASSERT_NE(total, std::string::npos) << calls;
    std::istringstream line(calls.substr(calls.rfind('\n', total) + 1));
    std::string percent, seconds;
    long perCall = 0, count = -1;
    line >> percent >> seconds >> perCall >> count;
    EXPECT_GE(count, 1) << calls;
    EXPECT_LT(count, 2000) << calls;
}

// Every key a sequence of its own, whatever the terminal's description knows:
// tmux sends xterm's sequences inside a vt100, a Linux console and an xterm
// alike; the Linux console's F1 and vt100's PF1 come as raw bytes; sequences
// no terminal sends are dropped whole, never read as Esc and stray keys;
// bytes that are not UTF-8 never stop the keys that follow them.
TEST(Terminal, KeysAreDecodedWholeUnderVt100LinuxAndXterm) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    struct Key { const char* tmux; const char* pair; };   // "" pair: no key
    const Key keys[] = {
        {"F1", "3B00"}, {"F9", "4300"}, {"F10", "4400"}, {"F11", "8500"}, {"F12", "8600"},
        {"S-F1", "5400"}, {"C-F3", "6000"}, {"Home", "4700"}, {"End", "4F00"}, {"PPage", "4900"},
        {"NPage", "5100"}, {"IC", "5200"}, {"DC", "5300"}, {"Up", "4800"}, {"Down", "5000"},
        {"Left", "4B00"}, {"Right", "4D00"}, {"C-Left", "7300"}, {"C-Right", "7400"},
        {"C-Up", "8D00"}, {"BTab", "0F00"}, {"BSpace", "0E08"}, {"C-h", "0E7F"}, {"M-x", "2D00"},
        {"-H 1b 5b 5b 41", "3B00"},        // the Linux console's F1
        {"-H 1b 4f 50", "3B00"},           // vt100's PF1
        {"-H 1b 5b 39 39 7e", ""},         // Esc [ 9 9 ~
        {"-H 1b 5b 31 3b 39 58", ""},      // Esc [ 1 ; 9 X
        {"a", "1E61"},
        // Bytes that make no UTF-8 character are dropped, and the keys after
        // them still come: a lone continuation byte, a byte no character
        // starts, a lead byte broken off by a key of its own.
        {"-H 80", ""}, {"-H ff", ""}, {"-H e2 82", ""}, {"b", "3062"},
        {"-H c3 a9", "0082"},              // U+00E9 is the PC's 82h
        {"-H c3", ""}, {"c", "2E63"},
    };
    for (const char* term : {"vt100", "linux", "xterm"}) {
        SCOPED_TRACE(term);
        if (!haveTerminalType(term)) continue;
        pctest::TempDir d;
        Tmux t(std::string("TERM=") + term + " " + prog() + " echo " + d.file("keys"));
        ASSERT_TRUE(t.waitFor("***"));
        std::string expected;
        for (const Key& k : keys) {
            t.keys(k.tmux);
            if (*k.pair) expected += std::string("key ") + k.pair + "\n";
        }
        t.keys("Escape");   // alone: the Esc key, after the short delay
        ASSERT_TRUE(t.waitFor("[ended 0]")) << t.capture();
        EXPECT_EQ(d.read("keys"), expected + "key 011B\n");
    }
}

// Without colours (a vt100), an attribute whose background is lighter than
// its foreground shows in reverse video: black on grey, blue on cyan; a
// bright foreground is bold.
TEST(Terminal, WithoutColoursALighterBackgroundShowsInReverse) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    if (!haveTerminalType("vt100")) GTEST_SKIP() << "no vt100 description";
    // Each PC colour's place when the sixteen are ordered by lightness:
    // black, blue, red, magenta, dark grey, green, brown, light blue, cyan,
    // light red, light magenta, grey, light green, light cyan, yellow, white.
    const int rank[16] = {0, 1, 5, 8, 2, 3, 6, 11, 4, 7, 12, 13, 9, 10, 14, 15};
    Tmux t("TERM=vt100 " + prog() + " colours");
    ASSERT_TRUE(t.waitFor("X X X"));
    std::vector<pctest::CellLook> cells;
    ASSERT_NO_FATAL_FAILURE(attributeCells(t.capture(true), cells));
    for (int a = 0; a < 256; ++a) {
        SCOPED_TRACE(a);
        const pctest::CellLook& look = cells[size_t(a)];
        EXPECT_EQ(look.reverse, rank[(a >> 4) & 7] > rank[a & 15]);
        EXPECT_EQ(look.bold, (a & 8) != 0);
        EXPECT_EQ(look.blink, (a & 0x80) != 0);
    }
    t.keys("Enter");
    EXPECT_TRUE(t.waitFor("[ended 0]"));
}

// A fault in terminal mode: the terminal is given back first; a handler that
// was there before the machine (a sanitizer's) then gets the signal and says
// what it has to say, and without one the fault ends the process.
TEST(Terminal, AFaultGivesTheTerminalBackAndReachesAnEarlierHandler) {
    if (!Tmux::available()) GTEST_SKIP() << "no tmux";
    // The program faults on purpose: in a sanitizer build the fault goes to the
    // program's own handler, not to AddressSanitizer's report.
    const std::string env = "TERM=xterm ASAN_OPTIONS=handle_segv=0 ";
    Tmux t(env + prog() + " crash handler");
    ASSERT_TRUE(t.waitFor("[ended 42]")) << t.capture();
    std::string screen = t.capture();
    EXPECT_NE(screen.find("handler: signal 11\n[ended 42]"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("crashing"), std::string::npos) << "the full screen is still up";

    Tmux plain("ulimit -c 0; " + env + prog() + " crash none");   // no core file left
    ASSERT_TRUE(plain.waitFor("[ended 139]")) << plain.capture();
    EXPECT_EQ(plain.capture().find("crashing"), std::string::npos);
}
