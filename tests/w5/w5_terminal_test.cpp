// The picture program on a terminal (a tmux window) as a user starts it: the
// keyboard polls between the rows never wait for a key. Skipped where tmux
// is not installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "pctest.h"
#include "w5_support.h"

namespace {

class W5Terminal : public W5Test {};

// A page printer without slot 6 sends nothing for an empty row: between such
// rows there is only the poll for Esc, and the job prints to its end.
TEST_F(W5Terminal, RowsThatSendNothingPrintToTheEndWithoutAKey) {
    if (!pctest::Tmux::available()) GTEST_SKIP() << "no tmux";
    std::filesystem::copy_file(std::filesystem::path(WB_SOURCE_DIR) / "sample/pictures/ORDERS.INT",
                               dir / "ORDERS.INT");
    write("sys/PCLN.GHF", stripSlots(read("sys/PCL.GHF"), "6"));
    params({"PL 066", "PO PCLN,A,LPT1"});
    ASSERT_EQ(run("", {"sys", "ORDERS.INT"}).code, 0);
    const std::string headless = read("lpt1.out");
    pctest::Tmux t("cd " + dir.string() + " && TERM=xterm " + WB_BIN_DIR +
                   "/w5 --lpt1=term.out sys ORDERS.INT");
    ASSERT_TRUE(t.waitFor("[ended 0]")) << t.capture();
    EXPECT_TRUE(read("term.out") == headless) << read("term.out").size() << " bytes, not "
                                              << headless.size();
}

}  // namespace
