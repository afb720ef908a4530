// The loader on a terminal (a tmux window) as a user starts it: its function
// keys whatever the terminal's description knows. Skipped where tmux is not
// installed.
#include <gtest/gtest.h>

#include "pctest.h"
#include "r83_support.h"

using r83test::WorkDir;

namespace {

// tmux sends xterm's sequence for F9 inside a vt100 and a Linux console too,
// whose descriptions have no F9: F9 on the drive screen and on the kinds
// screen start the load, and the report is the one a key script gives.
TEST(R83Terminal, F9StartsTheLoadInAVt100AndALinuxConsole) {
    if (!pctest::Tmux::available()) GTEST_SKIP() << "no tmux";
    WorkDir keyed;
    keyed.load("sample/dif/VESKDIF.001");
    const std::string report = keyed.read("REPORT.TXT");
    for (const char* term : {"vt100", "linux"}) {
        SCOPED_TRACE(term);
        WorkDir w;
        w.copySource("sample/dif/VESKDIF.001", "VESKDIF.001");
        pctest::Tmux t("cd " + w.path().string() + " && TERM=" + term + " " WB_BIN_DIR
                       "/r83 --date=1987-03-10 --date-order=dmy --db=VESK.DES --lpt1=REPORT.TXT"
                       " -- SYS " + r83test::PRINTER);
        ASSERT_TRUE(t.waitFor("Esc")) << t.capture();
        t.keys("F9");
        t.keys("F9");
        ASSERT_TRUE(t.waitFor("[ended 0]")) << t.capture();
        EXPECT_TRUE(w.read("REPORT.TXT") == report) << w.read("REPORT.TXT");
    }
}

// Stdout redirected to a file: the screen is not shown, yet the keys come from
// the terminal as keys, so F9 and F9 load as they do with the screen.
TEST(R83Terminal, F9StartsTheLoadWithTheOutputInAFile) {
    if (!pctest::Tmux::available()) GTEST_SKIP() << "no tmux";
    WorkDir keyed;
    keyed.load("sample/dif/VESKDIF.001");
    WorkDir w;
    w.copySource("sample/dif/VESKDIF.001", "VESKDIF.001");
    pctest::Tmux t("cd " + w.path().string() + " && TERM=xterm " WB_BIN_DIR
                   "/r83 --date=1987-03-10 --date-order=dmy --db=VESK.DES --lpt1=REPORT.TXT"
                   " -- SYS " + std::string(r83test::PRINTER) + " >out.txt");
    ASSERT_TRUE(t.waitFor("the screen is not shown")) << t.capture();
    t.keys("F9");
    t.keys("F9");
    ASSERT_TRUE(t.waitFor("[ended 0]")) << t.capture();
    EXPECT_TRUE(w.read("REPORT.TXT") == keyed.read("REPORT.TXT")) << w.read("REPORT.TXT");
    EXPECT_EQ(w.dump(), keyed.dump());
}

}  // namespace
