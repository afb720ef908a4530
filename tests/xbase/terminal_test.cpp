// The interactive programs on a terminal (a tmux window) as a user runs them:
// a Ctrl-C typed there ends a procedure wherever it is, also in a loop that
// makes no DOS call. Skipped where tmux is not installed.
#include <gtest/gtest.h>

#include "pctest.h"
#include "xbase_support.h"

using xbtest::bin;
using xbtest::TempDir;

namespace {

// Each loop runs until it is stopped: one that calls nothing, one that waits
// for a printer that stays off line, one that clears the screen again and
// again. Ctrl-C ends each as a Ctrl-Break ends a program without a handler:
// "^C" and exit status 1.
TEST(ProgramsTerminal, CtrlCEndsALoopThatMakesNoDosCall) {
    if (!pctest::Tmux::available()) GTEST_SKIP() << "no tmux";
    struct Case { const char* program; const char* option; const char* loop; };
    const Case cases[] = {
        {"vornap", "", "DO WHILE .T.\nENDDO\n"},
        {"keltrum", "--lpt1=fault:offline", "DO WHILE ISPRINTER() = .F.\nENDDO\n"},
        {"spendal", "", "DO WHILE .T.\nCLEARIT(24, 79, 24, 79)\nENDDO\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir dir;
        dir.write("LOOP.PRG", std::string("? \"looping\"\n") + c.loop + "? \"ended\"\n");
        pctest::Tmux t("cd " + dir.path() + " && TERM=xterm " + bin(c.program) + " " + c.option +
                       " LOOP.PRG");
        ASSERT_TRUE(t.waitFor("looping")) << t.capture();
        t.keys("C-c");
        ASSERT_TRUE(t.waitFor("[ended 1]")) << t.capture();
        EXPECT_EQ(t.capture().rfind("looping\n^C\n[ended 1]\n", 0), 0u) << t.capture();
    }
}

}  // namespace
