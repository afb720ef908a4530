// The five programs as a user runs them: --routines, the procedure files of
// sample/procs with their output (BROQUIN's on the fixture design database),
// names a program does not bind, run-time errors and wrong command lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "xbase/tables.h"
#include "tests/support/Files.h"
#include "xbase_support.h"

using namespace xbtest;

namespace {

const xrt::RoutineTable* const TABLES[] = {&VORNAP_TABLE, &KELTRUM_TABLE, &MIRVOST_TABLE, &SPENDAL_TABLE,
                                           &BROQUIN_TABLE};

// A program run from the project's folder, as the README shows it.
RunResult inSource(const std::string& program, const std::string& words) {
    return command("cd " + std::string(WB_SOURCE_DIR) + " && " + bin(program) +
                   " --date=1991-03-14 --time=10:00:00 " + words);
}

// The expected output kept under tests/xbase/expected/<name>; with the
// environment variable WB_UPDATE_EXPECTED set, `actual` is written there.
std::string expected(const std::string& name, const std::string& actual) {
    std::string path = std::string(WB_SOURCE_DIR) + "/tests/xbase/expected/" + name;
    if (std::getenv("WB_UPDATE_EXPECTED")) {
        testsupport::writeFile(path, actual);
        return actual;
    }
    return testsupport::readFile(path);
}

}  // namespace

TEST(Programs, RoutinesListsTheNamesTheSymbolTableBinds) {
    for (const xrt::RoutineTable* t : TABLES) {
        std::string names;
        for (const std::string& n : xrt::routineNames(*t)) names += n + "\n";
        RunResult r = command(bin(t->program) + " --no-db --routines");
        EXPECT_EQ(r.status, 0) << t->program;
        EXPECT_EQ(r.out, names) << t->program;
        EXPECT_EQ(command(bin(t->program) + " --memory=1M -- --routines").out, names) << t->program;
    }
}

TEST(Programs, TheSampleProceduresAndTheirOutput) {
    for (const char* p : {"vornap", "keltrum", "mirvost", "spendal"}) {
        std::string file = std::string(p);
        for (char& c : file) c = char(std::toupper(uint8_t(c)));
        RunResult r = inSource(p, "sample/procs/" + file + ".PRG");
        EXPECT_EQ(r.status, 0) << p << "\n" << r.out;
        EXPECT_EQ(r.out, expected(std::string(p) + ".out", r.out)) << p;
    }
}

TEST(Programs, TheReadmeShowsEachSampleProcedureWithItsOutput) {
    auto indented = [](const std::string& text) {
        std::string out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out += line.empty() ? "\n" : "    " + line + "\n";
        return out;
    };
    auto file = [](const std::string& path) {
        return testsupport::readFile(std::string(WB_SOURCE_DIR) + "/" + path);
    };
    std::string readme = file("README.md");
    for (const char* p : {"VORNAP", "KELTRUM", "MIRVOST", "SPENDAL", "BROQUIN"}) {
        std::string lower = p;
        for (char& c : lower) c = char(std::tolower(uint8_t(c)));
        EXPECT_NE(readme.find(indented(file(std::string("sample/procs/") + p + ".PRG"))), std::string::npos) << p;
        std::string out = lower == "broquin" ? "broquin-sample" : lower;
        EXPECT_NE(readme.find(indented(file("tests/xbase/expected/" + out + ".out"))), std::string::npos) << p;
    }
}

TEST(Programs, BroquinListsTheSubjectDataModelsThroughTheBridge) {
    TempDir dir;
    makeDesignDatabase(dir.file("VESK.DES"));
    RunResult r = inSource("broquin", "--db=" + dir.file("VESK.DES") + " sample/procs/BROQUIN.PRG");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, expected("broquin.out", r.out));
    // Without the manager every bridge routine says 060; the lists are empty.
    RunResult none = inSource("broquin", "--no-db sample/procs/BROQUIN.PRG");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, expected("broquin-nodb.out", none.out));
    // An empty database has neither.
    ASSERT_EQ(command(bin("designdb") + " create " + dir.file("NEW.DES")).status, 0);
    RunResult empty = inSource("broquin", "--db=" + dir.file("NEW.DES") + " sample/procs/BROQUIN.PRG");
    EXPECT_EQ(empty.status, 0);
    EXPECT_NE(empty.out.find("Design database: 000\nLogical data structures:\nPhysical schemas:\n"),
              std::string::npos)
        << empty.out;
}

TEST(Programs, BroquinOnTheDatabaseLoadedFromTheSample) {
    TempDir dir;
    std::string work = "cd " + dir.path() + " && ";
    ASSERT_EQ(command(work + "cp -r " + std::string(WB_BUILD_DIR) + "/sys SYS && cp " + WB_SOURCE_DIR +
                      "/sample/dif/VESKDIF.001 .").status, 0);
    RunResult load = command(work + bin("r83") + " --keys='{F9}{F9}' --db=VESK.DES --lpt1=REPORT.TXT -- SYS PRN");
    ASSERT_EQ(load.status, 0) << load.out;
    RunResult r = inSource("broquin", "--db=" + dir.file("VESK.DES") + " sample/procs/BROQUIN.PRG");
    EXPECT_EQ(r.status, 0) << r.out;
    // The README shows this output: after a change of the sample, regenerate
    // it with WB_UPDATE_EXPECTED=1 and copy it into the README.
    EXPECT_EQ(r.out, expected("broquin-sample.out", r.out));
}

TEST(Programs, ANameTheProgramDoesNotBindIsRefusedBeforeAnythingRuns) {
    TempDir dir;
    struct Case { const char* program; const char* line; const char* message; };
    const Case cases[] = {
        {"broquin", "CALL DMSSOM WITH S, \"ENTITIES,LDSDIAGS\"", "DMSSOM is not a routine of broquin"},
        {"broquin", "? ISPRINTER()", "ISPRINTER is not a routine of broquin"},
        {"keltrum", "? COLORVID()", "COLORVID is not a routine of keltrum"},
        {"keltrum", "CURSON()", "CURSON is not a routine of keltrum"},
        {"mirvost", "? LUGTNEXT()", "LUGTNEXT is not a routine of mirvost"},
        {"vornap", "CURSONC()", "CURSONC is not a routine of vornap"},
        {"spendal", "? HEXSTR(1)", "HEXSTR is not a routine of spendal"},
        {"vornap", "SCROLL(0, 0, 1, 1, 1, \"U\")", "SCROLL is a CALL routine: call it with CALL SCROLL WITH ..."},
        {"vornap", "CALL CLEARIT WITH 0", "CLEARIT is not a CALL routine: call it as CLEARIT(...)"},
    };
    for (const Case& c : cases) {
        dir.write("P.PRG", std::string("S = \"   \"\n? \"started\"\n") + c.line + "\n");
        RunResult r = command(bin(c.program) + " --no-db " + dir.file("P.PRG"));
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.out, std::string(c.program) + ": " + dir.file("P.PRG") + ", line 3: " + c.message + "\n")
            << c.line;
    }
}

TEST(Programs, RunTimeErrorsAndWrongCommandLines) {
    TempDir dir;
    dir.write("ERR.PRG", "? \"one\"\n? NOVALUE\n? \"never\"\n");
    RunResult r = command(bin("spendal") + " " + dir.file("ERR.PRG"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "one\nspendal: " + dir.file("ERR.PRG") + ", line 2: variable NOVALUE has no value\n");

    RunResult missing = command(bin("vornap") + " " + dir.file("NONE.PRG"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "vornap: cannot read the procedure file " + dir.file("NONE.PRG") + ": file not found\n");
    RunResult folder = command(bin("vornap") + " " + dir.path());
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.out.find("cannot read the procedure file"), std::string::npos);

    const char* usage = "Usage: vornap [machine options] [--] PROCFILE | --routines\n";
    EXPECT_EQ(command(bin("vornap")).out, std::string("vornap: no procedure file given\n") + usage);
    EXPECT_EQ(command(bin("vornap") + " A B").status, 2);
    EXPECT_EQ(command(bin("vornap") + " --routines A").out, std::string("vornap: --routines takes no other words\n") + usage);
    RunResult help = command(bin("mirvost") + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--routines  prints the names of the routines the program binds"), std::string::npos);
    EXPECT_EQ(command(bin("mirvost") + " --bogus x").status, 2);
    // An empty procedure runs and prints nothing.
    dir.write("EMPTY.PRG", "");
    RunResult empty = command(bin("keltrum") + " " + dir.file("EMPTY.PRG"));
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
}

TEST(Programs, BroquinLeavesNoDatabaseBehindWhenItsProcedureCannotRun) {
    // The manager goes resident only for a procedure that is read and checked,
    // and never makes a missing database.
    TempDir dir;
    dir.write("BAD.PRG", "? \"never\"\nCALL DMSSOM WITH S, \"ENTITIES,LDSDIAGS\"\n");
    dir.write("BROKEN.PRG", "? \"never\n");
    for (const char* file : {"NONE.PRG", "BAD.PRG", "BROKEN.PRG"}) {
        RunResult r = command("cd " + dir.path() + " && " + bin("broquin") + " " + file);
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_FALSE(dir.exists("VESK.DES")) << file;
    }
    dir.write("GOOD.PRG", "S = \"   \"\nCALL DMSDBINIT WITH S\n? S\n");
    RunResult good = command("cd " + dir.path() + " && " + bin("broquin") + " GOOD.PRG");
    EXPECT_EQ(good.out, "database manager: the design database VESK.DES does not exist\n060\n");
    EXPECT_FALSE(dir.exists("VESK.DES"));
}

TEST(Programs, BroquinOnADatabasePathThatIsNotThereFindsNoManager) {
    // A misspelt --db: nothing is made, stderr names the path, and the bridge
    // answers as without a manager (060); the database that is there is
    // found under its own name.
    TempDir dir;
    makeDesignDatabase(dir.file("VESK.DES"));
    dir.write("GOOD.PRG", "S = \"   \"\nCALL DMSDBINIT WITH S\n? S\n");
    struct Case { std::string options, out; };
    const Case cases[] = {
        {"--db=VEKS.DES", "database manager: the design database VEKS.DES does not exist\n060\n"},
        {"--db=" + dir.file("NO/VESK.DES"), "database manager: the design database " + dir.file("NO/VESK.DES") +
                                               " does not exist\n060\n"},
        {"--no-db", "060\n"},
        {"--db=VESK.DES", "000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        RunResult r = command("cd " + dir.path() + " && " + bin("broquin") + " " + c.options + " GOOD.PRG");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_FALSE(dir.exists("VEKS.DES"));
    EXPECT_FALSE(dir.exists("NO"));
}

TEST(Programs, OutputThatCannotBeWrittenIsAFailure) {
    // What the program prints goes to a full disk or to a pipe whose reader
    // has gone: it says once on stderr how much was lost and why, and does
    // not end with 0, for the list, a procedure's lines and the help.
    const std::string inSource = "cd " + std::string(WB_SOURCE_DIR) + " && ";
    for (const char* words : {"--routines", "sample/procs/KELTRUM.PRG", "--help"}) {
        const std::string keltrum = bin("keltrum") + " " + words;
        const std::string bytes = std::to_string(command(inSource + keltrum).out.size());
        struct Case { std::string run, cause; };
        for (const Case& c : {Case{"sh -c '" + keltrum + " >/dev/full; echo rc=$?'", "No space left on device"},
                              Case{"sh tests/pc/closedpipe.sh " + keltrum, "Broken pipe"}}) {
            RunResult r = command(inSource + c.run);
            EXPECT_EQ(r.out, "keltrum: stdout: " + bytes + " bytes could not be written (" + c.cause + ")\nrc=1\n")
                << c.run;
        }
    }
}

TEST(Programs, DosfuncFindNextAfterAFindFirstThatFoundNothingFindsNothing) {
    // A find first that finds nothing ends the search before it: the find
    // next after it gives 18 (no more files), not that search's next name.
    TempDir dir;
    dir.write("A.TXT", "");
    dir.write("B.TXT", "");
    dir.write("FIND.PRG",
              "* The masks are typed (3Fh on handle 0): *.TXT at DS:0000, *.XYZ at DS:0010.\n"
              "* The transfer area is at DS:0080 (1Ah); 40h on handle 1 shows the name in it.\n"
              "FLAGS = 0\n"
              "SHOWN = 0\n"
              "CALL DOSFUNC WITH \"3F000000000500000000000000000000\", FLAGS\n"
              "CALL DOSFUNC WITH \"3F000000000200400000000000000000\", FLAGS\n"
              "CALL DOSFUNC WITH \"3F000000000500100000000000000000\", FLAGS\n"
              "CALL DOSFUNC WITH \"1A000000000000800000000000000000\", FLAGS\n"
              "REGS = \"4E000000000000000000000000000000\"\n"
              "CALL DOSFUNC WITH REGS, FLAGS\n"
              "CALL DOSFUNC WITH \"400000010005009E0000000000000000\", SHOWN\n"
              "? \" after find first *.TXT:\", REGS, FLAGS\n"
              "REGS = \"4E000000000000100000000000000000\"\n"
              "CALL DOSFUNC WITH REGS, FLAGS\n"
              "CALL DOSFUNC WITH \"400000010005009E0000000000000000\", SHOWN\n"
              "? \" after find first *.XYZ:\", REGS, FLAGS\n"
              "REGS = \"4F000000000000000000000000000000\"\n"
              "CALL DOSFUNC WITH REGS, FLAGS\n"
              "CALL DOSFUNC WITH \"400000010005009E0000000000000000\", SHOWN\n"
              "? \" after find next:       \", REGS, FLAGS\n");
    RunResult r = command("cd " + dir.path() + " && " + bin("vornap") + " '--keys=*.TXT{ENTER}*.XYZ{ENTER}' FIND.PRG");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "*.TXT\n*.XYZ\n"
                     "A.TXT after find first *.TXT: 4E000000000000000000000010001000 514\n"
                     "A.TXT after find first *.XYZ: 00120000000000100000000010001000 515\n"
                     "A.TXT after find next:        00120000000000000000000010001000 515\n");
}

TEST(Programs, APrinterThatCannotBeOpenedIsNotReadyUntilItIsPutRight) {
    // LPT1 is a file in a directory that is not there: before anything is
    // printed the printer routines say it is not ready (the I/O error status,
    // which PRNSTATUS does not name), and the loop that waits for it ends
    // once the directory is made. The queries create nothing.
    struct Case { const char* program; const char* status; const char* notReady; const char* ready; };
    for (const Case& c : {Case{"keltrum", "ISPRINTER()", ".F.", ".T."}, Case{"vornap", "PRNSTATUS()", "-1", "0"}}) {
        SCOPED_TRACE(c.program);
        TempDir dir;
        const std::string status = c.status;
        dir.write("WAIT.PRG", "? \"Printer:\", " + status + "\nDO WHILE " + status + " = " + c.notReady +
                                  "\nENDDO\n? \"Printer:\", " + status + "\n");
        RunResult r = command("cd " + dir.path() + " && { timeout 20 " + bin(c.program) + " --lpt1=" +
                              dir.file("LPT/P.PRN") + " WAIT.PRG >out.txt & p=$!; "
                              "for i in $(seq 400); do grep -qs Printer out.txt && break; sleep 0.05; done; "
                              "mkdir LPT; wait $p; echo rc=$?; cat out.txt; }");
        EXPECT_EQ(r.out, "rc=0\nPrinter: " + std::string(c.notReady) + "\nPrinter: " + c.ready + "\n");
        EXPECT_FALSE(dir.exists("LPT/P.PRN"));
    }
}

TEST(Programs, OnlyTheProgramsThatUseTheManagerShowItsOptionsInTheirHelp) {
    struct Case { const char* program; bool database; };
    for (const Case& c : {Case{"r83", true}, Case{"broquin", true}, Case{"w5", false}, Case{"vornap", false},
                          Case{"keltrum", false}, Case{"mirvost", false}, Case{"spendal", false}}) {
        SCOPED_TRACE(c.program);
        RunResult help = command(bin(c.program) + " --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("--lpt1=TARGET"), std::string::npos);
        for (const char* opt : {"--db=PATH", "--no-db", "--db-int=HEX"})
            EXPECT_EQ(help.out.find(opt) != std::string::npos, c.database) << opt;
    }
}

TEST(Programs, ThePrinterRoutinesNameEveryFaultOfThePrinter) {
    // Each kind of printer LPT1 can be, as VORNAP's PRNSTATUS() and KELTRUM's
    // ISPRINTER() tell it: off line answers 18h, out of paper B0h (ready but
    // without paper), a status fault its own byte.
    struct Case { const char* lpt1; const char* prnstatus; const char* isprinter; };
    const Case cases[] = {
        {"P.PRN", "0", ".T."},
        {"fault:offline", "1", ".F."},
        {"fault:paperout", "3", ".F."},
        {"fault:status=F8", "2", ".F."},
        {"fault:status=18", "1", ".F."},
        {"fault:status=B0", "3", ".F."},
        {"fault:status=90", "0", ".T."},
        {"fault:status=D0", "-1", ".F."},
    };
    TempDir dir;
    dir.write("S.PRG", "? PRNSTATUS()\n");
    dir.write("R.PRG", "? ISPRINTER()\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpt1);
        const std::string in = "cd " + dir.path() + " && ";
        RunResult status = command(in + bin("vornap") + " --lpt1=" + c.lpt1 + " S.PRG");
        EXPECT_EQ(status.status, 0);
        EXPECT_EQ(status.out, std::string(c.prnstatus) + "\n");
        RunResult ready = command(in + bin("keltrum") + " --lpt1=" + c.lpt1 + " R.PRG");
        EXPECT_EQ(ready.status, 0);
        EXPECT_EQ(ready.out, std::string(c.isprinter) + "\n");
    }
}

TEST(Programs, AProcedureThatLoopsForeverStopsAtCtrlBreakOrASignal) {
    // The loop calls nothing: the run time still looks for a Ctrl-Break (SIGINT,
    // which ends the program with 1 as DOS does) and a request to stop between
    // statements. KILL after 10 seconds keeps the test from hanging.
    TempDir dir;
    dir.write("LOOP.PRG", "? \"looping\"\nDO WHILE .T.\nENDDO\n");
    for (const char* sig : {"INT", "TERM"}) {
        SCOPED_TRACE(sig);
        RunResult r = command("cd " + dir.path() + " && { timeout -s KILL 10 " + bin("vornap") +
                              " LOOP.PRG >OUT 2>&1 & p=$!; for i in $(seq 200); do grep -q looping OUT && break; "
                              "sleep 0.05; done; kill -" + sig + " $p; wait $p; echo rc=$?; }");
        EXPECT_NE(r.out.find(std::string("rc=") + (sig[0] == 'I' ? "1" : "143") + "\n"), std::string::npos) << r.out;
        EXPECT_EQ(dir.read("OUT"), sig[0] == 'I' ? "looping\n^C\n" : "looping\n");
    }
}

TEST(Programs, ScreenRoutinesShowOnTheScreen) {
    TempDir dir;
    dir.write("S.PRG",
              "? \"top line\"\n? \"second\"\n? \"third\"\n"
              "CALL SCROLL WITH 0, 0, 2, 79, 1, \"u\"\n"
              "CLEARIT(0, 0, 0, 3)\n");
    RunResult r = command("cd " + dir.path() + " && " + bin("vornap") + " --screen=S.TXT S.PRG");
    EXPECT_EQ(r.status, 0) << r.out;
    std::string screen = dir.read("S.TXT");
    EXPECT_EQ(screen.substr(0, screen.find('\n')), "--- screen 1: exit 0");
    std::string first = screen.substr(screen.find('\n') + 1, 80);
    EXPECT_EQ(first.substr(0, 10), "    nd    ");   // "second" came up, its first 4 cleared
    EXPECT_EQ(screen.substr(screen.find('\n') + 1 + 81, 5), "third");
}

TEST(Programs, AProcedureFileThatIsADirectorySaysSo) {
    TempDir dir;
    dir.write("PROCS/A.PRG", "");
    for (const std::string& folder : {dir.file("PROCS"), dir.path(), dir.path() + "/"}) {
        RunResult r = command(bin("vornap") + " --no-db " + folder);
        EXPECT_EQ(r.status, 1) << folder;
        EXPECT_EQ(r.out, "vornap: cannot read the procedure file " + folder + ": is a directory\n");
    }
}

TEST(Programs, TextsAndVariablesAreBoundedByTheMachinesMemory) {
    // 150000 bytes hold two texts of 65535 characters, not three: a text
    // overwritten or a variable that takes a number gives its bytes back, and
    // the texts a statement works on count as well.
    struct Case { const char* lines; const char* out; };
    const Case cases[] = {
        {"A = SPACE(65535)\nB = SPACE(65535)\nA = \"\"\nC = SPACE(65535)\n? \"two held\"\n"
         "B = 1\nD = SPACE(65535)\n? \"three made, two held\"\nE = SPACE(65535)\n? \"never\"\n",
         "two held\nthree made, two held\nvornap: P.PRG, line 9: not enough memory\n"},
        {"A = SPACE(65535)\n? \"one\"\n? TRIM(SPACE(65535)), \"two\"\n? SPACE(60000), SPACE(60000)\n",
         "one\n two\nvornap: P.PRG, line 4: not enough memory\n"},
        {"A = SPACE(65535)\nB = A\nCALL SCROLL WITH 0, 0, 0, 0, 0, SPACE(65535)\n? \"never\"\n",
         "vornap: P.PRG, line 3: not enough memory\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("P.PRG", c.lines);
        RunResult r = command("cd " + dir.path() + " && " + bin("vornap") + " --no-db --memory=150000 P.PRG");
        EXPECT_EQ(r.status, 1) << c.lines;
        EXPECT_EQ(r.out, c.out) << c.lines;
    }
}
