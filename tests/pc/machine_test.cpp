// The machine end to end: the test program run with key scripts, snapshots,
// options and every way of ending, and the terminal put back after it.
#include <gtest/gtest.h>

#include <unistd.h>

#include "pctest.h"

using pctest::shell;

namespace {

std::string prog() { return pctest::testprog(); }

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(Machine, UsedUpKeyScriptEndsWith124AndSnapshotsTheScreen) {
    pctest::TempDir t;
    auto r = shell(prog() + " --keys='a{F1}' --screen=" + t.file("s.txt") + " --screen-attr=" +
                       t.file("s.attr") + " echo 2>" + t.file("err"));
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.out, "key 1E61\nkey 3B00\n");  // the teletype copied to stdout
    EXPECT_EQ(t.read("err"), "keyboard input ended\n");
    std::string s = t.read("s.txt");
    EXPECT_EQ(s.rfind("--- screen 1: waiting for key, cursor 2,0\n***", 0), 0u) << s;
    EXPECT_NE(s.find("--- screen 2: waiting for key, cursor 3,0\n"), std::string::npos);
    EXPECT_NE(s.find("--- screen 3: exit 124\n"), std::string::npos);
    EXPECT_EQ(countOf(s, "--- screen"), 3);
    EXPECT_EQ(countOf(s, "\n"), 3 * 26);
    EXPECT_NE(s.find("\nkey 3B00" + std::string(72, ' ') + "\n"), std::string::npos);
    std::string a = t.read("s.attr");
    EXPECT_NE(a.find("--- screen 3: exit 124\n1E1E1E0707"), std::string::npos);
}

TEST(Machine, StdinIsTheKeyScriptWhenItIsNoTerminal) {
    auto r = shell("printf '{ENTER}\\n{ESC}' | " + prog() + " echo");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "key 1C0D\nkey 011B\n");
}

TEST(Machine, StdinIsReadAsFarAsTheProgramNeeds) {
    // The pipe stays open (blank lines, which type nothing, until the program
    // is gone); a key cut by a read waits for its end. Each case: what stdin
    // gives (a pause between the parts), exit status, output.
    struct Case { const char* first; const char* then; int status; const char* out; const char* err; };
    for (Case c : {Case{"a{ES", "C}", 0, "key 1E61\nkey 011B\n", ""},
                   Case{"a{", "{{ESC}", 0, "key 1E61\nkey 1A7B\nkey 011B\n", ""},
                   Case{"\\303", "\\244{ESC}", 0, "key 0084\nkey 011B\n", ""},
                   Case{"ab", "{WHAT}", 2, "key 1E61\nkey 3062\n", "key script on stdin: unknown key {WHAT}"}}) {
        SCOPED_TRACE(c.first + std::string(c.then));
        pctest::TempDir t;
        auto r = shell("{ printf '" + std::string(c.first) + "'; sleep 0.3; printf '" + c.then +
                       "'; while sleep 0.1; do echo; done; } | timeout 10 " + prog() + " echo 2>" +
                       t.file("err"));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(t.read("err").find(c.err), std::string::npos) << t.read("err");
    }
    // Its end with the program waiting uses the script up; a key cut by the
    // end is an error at its place in the whole of stdin.
    auto ended = shell("printf a | " + prog() + " echo", true);
    EXPECT_EQ(ended.status, 124);
    EXPECT_EQ(ended.out, "key 1E61\nkeyboard input ended\n");
    auto cut = shell("{ printf ab; sleep 0.3; printf '{EN'; } | " + prog() + " echo", true);
    EXPECT_EQ(cut.status, 2);
    EXPECT_NE(cut.out.find("key script on stdin: unclosed '{' at offset 2"), std::string::npos) << cut.out;
}

TEST(Machine, PollsTakeNoScriptKeyUnlessItIsTypedAhead) {
    // However many polls come first, the script's key goes to the wait; one
    // typed ahead is seen by the first poll.
    auto r = shell(prog() + " --keys=a poll");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "polled 0\nkey 1E61\n");
    r = shell(prog() + " '--keys={AHEAD}xa' poll");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "polled 2\nkey 1E61\n");   // the BIOS test saw x, then DOS 06h took it
    r = shell(prog() + " --keys= poll", true);    // no key for the wait: the end
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.out, "polled 0\nkeyboard input ended\n");
}

TEST(Machine, OptionsHelpVersionAndErrors) {
    auto help = shell(prog() + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: pc_testprog [machine options] [--] [echo [FILE]|"), std::string::npos);
    for (const char* opt : {"--drive=L:DIR", "--lpt1=", "--com2",
                            "--keys=TEXT", "--screen=FILE", "--screen-attr=FILE", "--date=YYYY-MM-DD",
                            "--date-order", "--memory=BYTES", "--version"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
    EXPECT_EQ(shell(prog() + " --version").status, 0);
    auto bad = shell(prog() + " --keys='{WHAT}' echo", true);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("unknown key {WHAT}"), std::string::npos);
    EXPECT_NE(bad.out.find("Usage: pc_testprog"), std::string::npos);
    // A key file that cannot be the script is refused before the program
    // runs; its line breaks are dropped, inside a key's name too.
    pctest::TempDir t;
    t.write("k.txt", "a{EN\nTER}\r\n{ESC}");
    EXPECT_EQ(shell(prog() + " --keys=@" + t.file("k.txt") + " echo").out, "key 1E61\nkey 1C0D\nkey 011B\n");
    struct Refused { std::string file, said; };
    for (const Refused& c : {Refused{t.path(), "key file " + t.path() + " is a directory"},
                             Refused{t.file("none"), "cannot read key file " + t.file("none") + ": No such file"},
                             Refused{"/dev/zero", "key file /dev/zero is longer than 1 MiB"}}) {
        auto r = shell(prog() + " --keys=@" + c.file + " echo", true);
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.out.rfind("pc_testprog: " + c.said, 0), 0u) << r.out;
    }
    // "--" ends the machine options: what follows is the program's.
    auto words = shell(prog() + " --keys= -- --help", true);
    EXPECT_EQ(words.status, 2);
    EXPECT_NE(words.out.find("unknown word"), std::string::npos);
}

TEST(Machine, EveryEndRunsTheSameWay) {
    pctest::TempDir t;
    auto err = shell(prog() + " --keys= --screen=" + t.file("e.txt") + " error");
    EXPECT_EQ(err.status, 1);
    EXPECT_EQ(err.out, "\n? Error: something broke\n");
    EXPECT_NE(t.read("e.txt").find("--- screen 1: exit 1\n"), std::string::npos);
    auto thrown = shell(prog() + " --keys= throw", true);
    EXPECT_EQ(thrown.status, 1);
    EXPECT_NE(thrown.out.find("internal error: thrown on purpose"), std::string::npos);
    auto brk = shell(prog() + " --keys=ab{CTRL-BREAK}c break");
    EXPECT_EQ(brk.status, 1);
    EXPECT_EQ(brk.out, "^C\n");
}

TEST(Machine, PrinterFileInTheWorkingDirectoryByDefault) {
    pctest::TempDir t;
    auto r = shell("cd " + t.path() + " && " + prog() + " --keys= print hello && " + prog() + " --keys= print _again");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(t.read("LPT1.OUT"), "hello_again");
    EXPECT_EQ(shell(prog() + " --keys= --lpt1=fault:paperout print x").status, 3);
}

TEST(Machine, APrinterCommandThatCannotStartIsRefusedBeforeTheProgramRuns) {
    auto r = shell(prog() + " '--lpt2=|no-such-command -x' echo", true);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("pc_testprog: the printer command \"no-such-command\" is not found\n", 0), 0u)
        << r.out;
    EXPECT_EQ(r.out.find("key "), std::string::npos);
}

// What the printer still holds when the program ends, and the host does not
// take (here a file size limit of 1024 bytes), is said on stderr with the
// target and the cause, and the exit status is not 0; what fitted is there.
// A DOS file near the limit takes no bytes into its buffer: the write itself
// comes back short, as on a full disk (the program's status 3), and the end
// says the bytes it did not take.
TEST(Machine, BytesThatCannotBeWrittenAtTheEndAreSaidAndFailTheExit) {
    pctest::TempDir t;
    const std::string text(3000, 'p');
    struct Case { std::string words; std::string file; int status; std::string said; };
    for (const Case& c : {Case{"--lpt1=" + t.file("lpt") + " print " + text, "lpt", 1,
                                "pc_testprog: LPT1 (" + t.file("lpt") + "): 1976 bytes could not be written (File too large)\n"},
                           Case{"file " + t.file("f") + " " + text, "f", 3,
                                "pc_testprog: " + t.file("f") + ": 1976 bytes could not be written (File too large)\n"}}) {
        SCOPED_TRACE(c.file);
        auto r = shell("ulimit -f 2; " + prog() + " --keys= " + c.words + " 2>" + t.file("err"));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(t.read("err"), c.said);
        EXPECT_EQ(t.read(c.file), text.substr(0, 1024));
    }
}

// Output that does not reach stdout (a full disk, a closed stdout, a pipe
// whose reader has gone) is said once on stderr, how much and why, and the
// exit status is not 0; a status the program had stays. A closed pipe does
// not end the program either: its end still writes the printer's bytes out
// and takes the final snapshot.
TEST(Machine, OutputThatCannotReachStdoutIsSaidAndFailsTheExit) {
    pctest::TempDir t;
    const std::string closedPipe = "sh " WB_SOURCE_DIR "/tests/pc/closedpipe.sh ";
    const std::string help = std::to_string(shell(prog() + " --help").out.size());
    const std::string version = std::to_string(shell(prog() + " --version").out.size());
    const std::string report = "26";   // "\n? Error: something broke\n"
    const std::string rc = "; echo rc=$? >&2";   // closedpipe.sh says it itself
    struct Case { std::string run, bytes, cause; };
    for (const Case& c : {Case{prog() + " --help >/dev/full" + rc, help, "No space left on device"},
                          Case{prog() + " --version >&-" + rc, version, "Bad file descriptor"},
                          Case{prog() + " '--keys=a{ESC}' echo >/dev/full" + rc, "18", "No space left on device"},
                          Case{prog() + " --keys= error >/dev/full" + rc, report, "No space left on device"},
                          Case{closedPipe + prog() + " --help", help, "Broken pipe"},
                          Case{closedPipe + prog() + " --keys= --lpt1=" + t.file("p.out") + " --screen=" +
                                   t.file("s.txt") + " error printed",
                               report, "Broken pipe"}}) {
        SCOPED_TRACE(c.run);
        auto r = shell("{ " + c.run + "; } 2>&1");
        std::string said = "pc_testprog: stdout: " + c.bytes + " bytes could not be written (" + c.cause + ")\n";
        EXPECT_EQ(r.out, said + "rc=1\n");
    }
    EXPECT_EQ(t.read("p.out"), "printed");
    EXPECT_NE(t.read("s.txt").find("--- screen 1: exit 1\n"), std::string::npos);
}

// A snapshot file that takes nothing (a full disk, a missing directory) is
// said at the end, once for each file, and the exit status is not 0.
TEST(Machine, SnapshotsThatCannotBeWrittenAreSaidAndFailTheExit) {
    pctest::TempDir t;
    auto r = shell(prog() + " '--keys=a{ESC}' --screen=/dev/full --screen-attr=" + t.file("none/s.attr") +
                       " echo 2>" + t.file("err"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "key 1E61\nkey 011B\n");
    EXPECT_EQ(t.read("err"),
              "pc_testprog: /dev/full: a screen snapshot could not be written (No space left on device)\n"
              "pc_testprog: " + t.file("none/s.attr") + ": a screen snapshot could not be written (No such file or directory)\n");
}

TEST(Machine, ASignalToStopLosesNothingPrinted) {
    // The program has printed (the bytes still in the printer file's buffer)
    // and computes; SIGTERM or SIGHUP ends it through the machine's end, so
    // the printer file is complete, the final snapshot written, and the
    // process still dies of the signal. SIGINT is a Ctrl-Break, which ends a
    // program without a handler as DOS does (1), with nothing lost either.
    for (const char* sig : {"TERM", "HUP", "INT"}) {
        SCOPED_TRACE(sig);
        pctest::TempDir t;
        std::string kill = std::string("kill -") + sig + " $p";
        auto r = shell("cd " + t.path() + " && { timeout -s KILL 20 " + prog() + " --keys= --screen=s.txt --lpt1=p.out busy hello >out & p=$!; "
                       "for i in $(seq 200); do grep -q printed out 2>/dev/null && break; sleep 0.05; done; " +
                       kill + "; wait $p; echo rc=$?; }");
        EXPECT_EQ(t.read("p.out"), "hello");
        std::string code = std::string(sig) == "TERM" ? "143" : sig[0] == 'H' ? "129" : "1";
        EXPECT_NE(r.out.find("rc=" + code), std::string::npos) << r.out;
        EXPECT_NE(t.read("s.txt").find("--- screen 1: exit " + code + "\n"), std::string::npos);
    }
}

TEST(Machine, ARequestToStopEndsTheProgramAtItsNextCallIntoTheMachine) {
    // No DOS call comes after the request, only calls of one other kind (a
    // long phase of far calls into the resident manager, screen work, port
    // queries, the clock): the first of them ends the program, which dies of
    // the signal; the far routine never runs.
    for (const char* how : {"far", "video", "printer", "clock"}) {
        SCOPED_TRACE(how);
        pctest::TempDir t;
        auto r = shell("cd " + t.path() + " && { timeout -s KILL 20 " + prog() + " --keys= --screen=s.txt stopped " +
                       how + " 2>err; echo rc=$?; }");
        EXPECT_EQ(r.out, "rc=143\n");
        EXPECT_EQ(t.read("err").find("went on"), std::string::npos) << t.read("err");
        EXPECT_NE(t.read("s.txt").find("--- screen 1: exit 143\n"), std::string::npos);
    }
}

TEST(Machine, TheTerminalIsRestoredAfterAnErrorExit) {
    if (shell("command -v script >/dev/null").status != 0) GTEST_SKIP() << "no script(1)";
    pctest::TempDir t;
    // script(1) gives the program a terminal, so the ncurses front end runs;
    // its stdin stays open for a while so that it sends nothing.
    for (const char* how : {"error", "throw"}) {
        std::string inner = "stty -g > " + t.file("before") + "; " + prog() + " " + how +
                            "; echo rc=$?; stty -g > " + t.file("after");
        auto r = shell("(sleep 2 | TERM=xterm timeout 30 script -qec '" + inner + "' /dev/null)");
        EXPECT_NE(r.out.find("\033[?1049h"), std::string::npos) << "no full-screen mode: " << how;
        EXPECT_NE(r.out.find("rc=1"), std::string::npos) << r.out;
        ASSERT_TRUE(t.exists("after")) << how;
        EXPECT_EQ(t.read("before"), t.read("after")) << how;
        size_t left = r.out.rfind("\033[?1049l");
        ASSERT_NE(left, std::string::npos) << how;
        // What the program wrote after its last key wait stays readable after
        // the full screen is gone.
        if (std::string(how) == "error") {
            EXPECT_NE(r.out.find("? Error: something broke", left), std::string::npos);
        }
    }
}
