// The load report on a printer whose host target fails, as a user meets it:
// the loader's own printer dialog, and the report whole once the target works.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "r83_support.h"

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
    EXPECT_NE(w.read("err").find("r83: LPT1 (|sleep 30): "), std::string::npos) << w.read("err");
    EXPECT_NE(w.read("err").find(" bytes could not be written (the run was stopped)\n"), std::string::npos);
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

}  // namespace
