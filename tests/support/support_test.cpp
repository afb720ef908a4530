// The test support: a command past its time limit goes with its children, the
// two ways of taking standard error, and temporary directories that go at the
// end of their scope (not in a forked child) unless asked to stay.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

// Whether a process still runs (a zombie waiting to be reaped has ended).
bool running(const std::string& pid) {
    std::string stat = readFile("/proc/" + pid + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

TEST(RunCommand, AHangingCommandIsKilledWithItsChildren) {
    TempDir t;
    CommandOptions o;
    o.timeoutSeconds = 1;
    auto start = std::chrono::steady_clock::now();
    CommandResult r = runCommand("sleep 30 & echo $! > " + shellQuote(t.file("pid")) + "; wait", o);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.status, 128 + 9);
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_NE(r.out.find("[killed after 1 s"), std::string::npos) << r.out;
    std::string child = t.read("pid");
    ASSERT_FALSE(child.empty());
    child.pop_back();
    for (int i = 0; i < 100 && running(child); ++i) usleep(10000);
    EXPECT_FALSE(running(child)) << "the background child " << child << " still runs";
}

TEST(RunCommand, OutputStatusAndDirectory) {
    TempDir t;
    t.write("here.txt", "x");
    CommandResult merged = runCommand("echo out; echo err >&2; exit 3");
    EXPECT_EQ(merged.status, 3);
    EXPECT_EQ(merged.out, "out\nerr\n");
    CommandOptions o;
    o.mergeStderr = false;
    o.directory = t.path();
    CommandResult apart = runCommand("ls; echo err >&2; read x || echo no-input", o);
    EXPECT_EQ(apart.status, 0);
    EXPECT_EQ(apart.out, "here.txt\nno-input\n");
    EXPECT_EQ(apart.err, "err\n");
    EXPECT_EQ(runCommand("kill -TERM $$").status, 128 + 15);
    EXPECT_EQ(shellLine({"a b", "it's"}), "'a b' 'it'\\''s'");
}

TEST(TempDir, GoesAtTheEndOfItsScopeButNotInAChildOrWhenKept) {
    std::string path;
    {
        TempDir t;
        path = t.path();
        t.write("sub/file", "bytes");
        EXPECT_EQ(t.read("sub/file"), "bytes");
        pid_t pid = fork();
        if (pid == 0) {
            t.~TempDir();   // as a child that unwinds would
            _exit(std::filesystem::exists(path) ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    setenv("WB_KEEP_TEMP", "1", 1);
    { TempDir kept; path = kept.path(); }
    unsetenv("WB_KEEP_TEMP");
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove_all(path);
}
