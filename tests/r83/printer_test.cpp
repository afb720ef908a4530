// The load report on a printer whose host target fails, as a user meets it:
// the loader's own printer dialog, and the report whole once the target works.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "r83_support.h"
#include "tests/support/Files.h"

using r83test::WorkDir;

namespace {

const char* const SAMPLE = "sample/dif/VESKDIF.001";

// The printer is a link to a full disk: the first byte of the report fails
// and the dialog asks; the keys come from stdin, which gives Enter only once
// the dialog is on the screen and the link points at a file. The retry
// prints the whole report there, as a clean run does.
TEST(Printer, AFullDiskShowsTheDialogAndTheRetryPrintsTheWholeReport) {
    WorkDir w;
    w.copySource(SAMPLE, "VESKDIF.001");
    ASSERT_EQ(w.r83("{F9}{F9}").status, 0);
    const std::string clean = w.read("REPORT.TXT");
    ASSERT_GT(clean.size(), 500u);
    std::filesystem::remove(w / "REPORT.TXT");
    std::filesystem::remove(w / "VESK.DES");
    ASSERT_EQ(symlink("/dev/full", (w / "LPT.LNK").c_str()), 0);
    w.write("run.sh",
            "{ printf '{F9}{F9}'\n"
            "  for i in $(seq 200); do grep -q 'Please check the printer' SCREENS.TXT 2>/dev/null && break; sleep 0.05; done\n"
            "  ln -sfn PRINTED.TXT LPT.LNK; printf '{ENTER}'; } |\n"
            "timeout 60 " WB_BIN_DIR "/r83 --date=1987-03-10 --date-order=dmy --db=VESK.DES"
            " --lpt1=LPT.LNK --screen=SCREENS.TXT -- SYS NOPTR\n");
    r83test::Result r = r83test::runCommand("cd " + w.path().string() + " && sh run.sh");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(w.read("SCREENS.TXT").find("Please check the printer  (\u25c4\u2518 - Continue/Esc - Output to screen)"),
              std::string::npos);
    EXPECT_TRUE(w.read("PRINTED.TXT") == clean) << w.read("PRINTED.TXT");
}

// The report goes to a printer command that reads nothing, and it is larger
// than the pipe and the port's buffer together, so the loader's write blocks.
// One SIGTERM ends the run at once all the same: rolled back (the database
// as before), the command ended with it and not waited for (it would sleep
// for 30 seconds; the run is killed after 10), the bytes it did not get
// said on stderr. The signal reaches the loader alone (timeout --foreground
// passes it on to its command only).
TEST(Printer, OneSignalToStopEndsARunBlockedOnAPrinterCommand) {
    WorkDir w;
    w.load(SAMPLE);
    const std::string before = w.dump();
    std::string volume = "V3.2\r\n$GROUP DTINV SALES:MANY\r\n";
    // Each item has 21 synonyms, too many: four report lines each.
    for (int i = 0; i < 1000; ++i) {
        volume += "$DITEM\r\n";
        for (int j = 0; j < 21; ++j) volume += "$DETAIL DSYNONYM S" + std::to_string(i * 100 + j) + "\r\n";
        volume += "$$\r\n";
    }
    w.write("VESKDIF.001", volume + "$GROUPEND\r\n$END\r\n");
    r83test::Result r = r83test::runCommand(
        "cd " + w.path().string() + " && { timeout --foreground -s KILL 10 " WB_BIN_DIR "/r83 '--keys={F9}{F9}'"
        " --date=1987-03-10 --date-order=dmy --db=VESK.DES '--lpt1=|sleep 30' -- SYS NOPTR >out 2>err & p=$!;"
        " sleep 1; kill -TERM $p; wait $p; echo rc=$?; }");
    EXPECT_NE(r.out.find("rc=143\n"), std::string::npos) << r.out;
    EXPECT_NE(w.read("err").find("r83: LPT1 (|sleep 30): the load was not committed; "), std::string::npos)
        << w.read("err");
    EXPECT_NE(w.read("err").find(" bytes of the report could not be written (the run was stopped)\n"),
              std::string::npos);
    EXPECT_EQ(w.dump(), before);
}

// A parameter file or printer pointer file that is an endless device is read
// to a bound and then taken as ended (a device is no pointer file at all):
// the loader starts, loads and ends.
TEST(Printer, AnEndlessParameterOrPointerFileDoesNotHoldUpTheStart) {
    for (const char* file : {"SYS/PARAMS.DAT", "SYS/ZERO.PTR"}) {
        SCOPED_TRACE(file);
        WorkDir w;
        w.copySource(SAMPLE, "VESKDIF.001");
        std::filesystem::remove(w / file);
        ASSERT_EQ(symlink("/dev/zero", (w / file).c_str()), 0);
        r83test::Result r = w.r83("{F9}{F9}", {}, {"SYS", "SYS\\ZERO"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(w.exists("REPORT.TXT"));
    }
}

// The sample volume with 60 more data items that are each reported (too
// many synonyms): a load report of several pages.
void writeLongVolume(const WorkDir& w) {
    std::string volume = testsupport::readFile(std::string(WB_SOURCE_DIR) + "/" + SAMPLE);
    const std::string group = "$GROUP DTINV SALES:ORDERS\r\n";
    std::string items;
    for (int i = 0; i < 60; ++i) {
        items += "$DITEM\r\n";
        for (int j = 0; j < 22; ++j) items += "$DETAIL DSYNONYM I" + std::to_string(100 + i) + "_" + std::to_string(j) + "\r\n";
        items += "%DIREF " + std::to_string(100 + i) + "\r\n%DILENGTH 4\r\n$$\r\n";
    }
    size_t at = volume.find(group);
    ASSERT_NE(at, std::string::npos);
    volume.insert(at + group.size(), items);
    w.write("VESKDIF.001", volume);
}

// A printer command that reads the first 10 bytes and goes, while the load
// report is printed: the page it leaves unread fails the form feed that ends
// it, so the loader's own dialog asks. A retry on a printer that works prints
// everything the first command did not read; Esc sends the rest to the screen,
// and the exit says that the load was committed and how much of the report
// was not printed.
TEST(Printer, APrinterCommandThatGoesMidReportShowsTheDialogAtThePageEnd) {
    WorkDir w;
    writeLongVolume(w);
    ASSERT_EQ(w.r83("{F9}{F9}").status, 0);
    const std::string clean = w.read("REPORT.TXT");
    ASSERT_GE(std::count(clean.begin(), clean.end(), '\f'), 3);
    const size_t firstPage = clean.find('\f') + 1;
    const std::string firstTen = "|head -c 10 >/dev/null";
    const std::string once = "|if mkdir ONCE 2>/dev/null; then head -c 10 >/dev/null; else cat >>PRINTED.TXT; fi";
    struct Case { const char* name; std::string lpt1, keys; int status; std::string printed, said; };
    const Case cases[] = {
        {"retry", once, "{F9}{F9}{ENTER}", 0, clean.substr(10), ""},
        {"abandon", firstTen, "{F9}{F9}{ESC}", 1, "",
         "r83: LPT1 (" + firstTen + "): the load was committed; " + std::to_string(firstPage - 1 - 10) +
             " bytes of the report could not be written (Broken pipe)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(w / "VESK.DES");
        std::filesystem::remove(w / "SCREENS.TXT");
        std::string keys = c.keys;
        if (c.status != 0)
            for (int i = 0; i < 60; ++i) keys += "{ENTER}";   // the report's pages on the screen
        r83test::Result r = w.r83(keys, {"--lpt1=" + c.lpt1, "--screen=SCREENS.TXT"});
        EXPECT_EQ(r.status, c.status) << r.out;
        const std::string screens = w.read("SCREENS.TXT");
        EXPECT_NE(screens.find("Please check the printer  (\u25c4\u2518 - Continue/Esc - Output to screen)"),
                  std::string::npos);
        if (!c.printed.empty()) {
            EXPECT_TRUE(w.read("PRINTED.TXT") == c.printed) << w.read("PRINTED.TXT");
        }
        if (c.said.empty()) {
            EXPECT_EQ(r.out.find("r83:"), std::string::npos) << r.out;
        } else {
            EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        }
        EXPECT_TRUE(w.exists("VESK.DES"));   // the load was committed either way
    }
}

}  // namespace
