// What the picture program sends: the job, page, heading and caption bytes,
// the devices and their ports, the not-on-line dialog and the form prompt.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "w5_support.h"
#include "tests/support/Command.h"

namespace {

// A page printer 8 dots wide whose control sequences are readable words and
// whose empty raster rows send nothing: its output is the framing alone.
const std::string kFrameHardware = crlf({
    "* framing only",
    "/A",
    "F1,1", "A0", "S8,0", "T1,2,0,0", "C0", "B1", "O0,0", "N0", "G0", "U0", "H1", "Y1", "R300",
    "K0",
    "E0,3,60,74,62",       // <J>
    "E1,4,60,47,74,62",    // </J>
    "E2,3,60,80,62",       // <P>
    "E3,3,60,66,62",       // <B>
    "E5,4,60,47,80,62",    // </P>
    "E9,1,124",            // |
    "/B  the same with manual feed",
    "F1,1", "A0", "S8,0", "T1,0,0,0", "C0", "B1", "O0,0", "N0", "G0", "U1", "H1", "Y1", "R150",
    "E0,3,60,74,62", "E1,4,60,47,74,62", "E2,3,60,80,62", "E5,4,60,47,80,62",
});

const std::string kTwoPages = crlf({
    "T,1,1,0,2,FRAMES,First caption,The heading, with comma",
    "P,1,1,1",
    "P,2,1,2",
});

const std::string kFramed =
    "<J>\x1b*t300R"
    "<P>The heading, with comma|First caption<B></P>"
    "<P>The heading, with comma|Page 2, Row 2, Col 1<B></P>"
    "</J>";

class W5Output : public W5Test {
protected:
    void SetUp() override {
        W5Test::SetUp();
        write("sys/FRAME.GHF", kFrameHardware);
        write("PIC.INT", kTwoPages);
    }
};

TEST_F(W5Output, JobPageHeadingAndCaptionBytes) {
    params({"PL 066", "PO FRAME,A,LPT1"});
    W5Result r = run("", {"sys", "PIC.INT"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(read("lpt1.out"), kFramed);
}

TEST_F(W5Output, FileDeviceIsCreatedAnewWithAProbeByte) {
    write("OUT.PRN", "old contents that must go");
    // A second name of the old file keeps what it held: the file was deleted
    // and a new one created, not written over in place.
    std::filesystem::create_hard_link(dir / "OUT.PRN", dir / "OLD.LNK");
    params({"PO FRAME,a,out.prn"});
    EXPECT_EQ(run("", {"sys", "PIC.INT"}).code, 0);
    EXPECT_EQ(read("OUT.PRN"), std::string(1, '\0') + kFramed);
    EXPECT_EQ(read("OLD.LNK"), "old contents that must go");
    EXPECT_FALSE(exists("lpt1.out"));
}

TEST_F(W5Output, Devices) {
    struct Case {
        const char* device;
        std::string option;   // the port's target
        const char* target;
        std::string probe;    // the probe byte of the DOS auxiliary device
    };
    const Case cases[] = {
        {"lpt1", "--lpt1=port.out", "port.out", ""},
        {"LPT2", "--lpt2=port.out", "port.out", ""},
        {"LPT3", "--lpt3=port.out", "port.out", ""},
        {"prn", "--lpt1=port.out", "port.out", ""},
        {"COM1", "--com1=port.out", "port.out", std::string(1, '\0')},
        {"aux", "--com1=port.out", "port.out", std::string(1, '\0')},
        {"com", "--com2=port.out", "port.out", std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        params({std::string("PO FRAME,A,") + c.device, "CP 2,9600,E,7,2,0"});
        W5Result r = run("", {"sys", "PIC.INT"}, {c.option});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(read(c.target), c.probe + kFramed);
        std::filesystem::remove(dir / c.target);
    }
}

TEST_F(W5Output, NotOnLineRetryGivesTheSameBytes) {
    params({"PO FRAME,A,LPT1"});
    W5Result r = run("x{ENTER}{ENTER}", {"sys", "PIC.INT"},
                     {"--lpt1=fault:offline,at=10,times=2:lpt1.out"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(read("lpt1.out"), kFramed);
    const std::string question = "W5 Output device is not on-line. [ENTER to retry, ESC to exit]. ";
    EXPECT_EQ(r.waitRow(0).rfind(question, 0), 0u) << r.waitRow(0);
    EXPECT_EQ(r.waitRow(1).rfind(question, 0), 0u);   // "x" only beeps
    EXPECT_EQ(r.waitRow(2).rfind(question, 0), 0u);   // the second failure
}

// A printer that goes off line in the middle of a graphics line: after the
// dialog the rest of the line follows the bytes that went before.
TEST_F(W5Output, NotOnLineInsideAGraphicsLineResumesAfterTheBytesSent) {
    std::filesystem::copy_file(std::filesystem::path(WB_SOURCE_DIR) / "sample/pictures/ORDERS.INT",
                               dir / "ORDERS.INT");
    params({"PL 066", "PO PIN8,A,LPT1"});
    ASSERT_EQ(run("", {"sys", "ORDERS.INT"}).code, 0);
    const std::string clean = read("lpt1.out");
    ASSERT_GT(clean.size(), 2000u);
    std::filesystem::remove(dir / "lpt1.out");
    W5Result r = run("{ENTER}{ENTER}", {"sys", "ORDERS.INT"},
                     {"--lpt1=fault:offline,at=1500,times=2:lpt1.out"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.waitRow(0).rfind("W5 Output device is not on-line.", 0), 0u) << r.waitRow(0);
    EXPECT_EQ(read("lpt1.out"), clean);
}

// However many rows come before it, the not-on-line dialog gets the script's
// next key: the keyboard polls between the rows take none.
TEST_F(W5Output, EnterAnswersTheNotOnLineDialogWhereverItComes) {
    std::filesystem::copy_file(std::filesystem::path(WB_SOURCE_DIR) / "sample/pictures/ORDERS.INT",
                               dir / "ORDERS.INT");
    params({"PL 066", "PO PIN8,A,LPT1"});
    ASSERT_EQ(run("", {"sys", "ORDERS.INT"}).code, 0);
    const std::string clean = read("lpt1.out");
    ASSERT_GT(clean.size(), 60000u);
    std::filesystem::remove(dir / "lpt1.out");
    for (int at : {1, 1500, 30000, 60000}) {
        SCOPED_TRACE(at);
        W5Result r = run("{ENTER}", {"sys", "ORDERS.INT"},
                         {"--lpt1=fault:offline,at=" + std::to_string(at) + ",times=1:lpt1.out"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.waitRow(0).rfind("W5 Output device is not on-line.", 0), 0u) << r.waitRow(0);
        EXPECT_TRUE(read("lpt1.out") == clean);
        std::filesystem::remove(dir / "lpt1.out");
    }
}

// Rows that send nothing (a page printer without slot 6, a pin printer
// without slots 6 to 8) have only the keyboard poll between them: the job
// runs headless to its end, with a key script or with stdin that gives no
// keys (ended, or a pipe left open, as another program starts it).
TEST_F(W5Output, RowsThatSendNothingPrintHeadlessToTheEnd) {
    std::filesystem::copy_file(std::filesystem::path(WB_SOURCE_DIR) / "sample/pictures/ORDERS.INT",
                               dir / "ORDERS.INT");
    write("sys/PCLN.GHF", stripSlots(read("sys/PCL.GHF"), "6"));
    write("sys/PIN8N.GHF", stripSlots(read("sys/PIN8.GHF"), "678"));
    params({"PL 066", "PO PCL,A,LPT1"});
    ASSERT_EQ(run("", {"sys", "ORDERS.INT"}).code, 0);
    std::string withRows = read("lpt1.out");
    for (size_t at; (at = withRows.find("\x1b*b0W")) != std::string::npos;) withRows.erase(at, 5);
    for (const char* hardware : {"PCLN", "PIN8N"}) {
        SCOPED_TRACE(hardware);
        params({"PL 066", std::string("PO ") + hardware + ",A,LPT1"});
        std::filesystem::remove(dir / "lpt1.out");
        W5Result r = run("", {"sys", "ORDERS.INT"});
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string bytes = read("lpt1.out");
        if (std::string(hardware) == "PCLN") {
            EXPECT_TRUE(bytes == withRows) << bytes.size() << " bytes, not " << withRows.size();
        }
        EXPECT_GT(bytes.size(), 40000u);
        // Without --keys, stdin is the key script: one that has ended, and a
        // pipe that stays open and gives nothing.
        const std::string w5 = std::string(WB_BIN_DIR) + "/w5 --lpt1=stdin.out sys ORDERS.INT";
        for (const std::string& stdinOf : {std::string("</dev/null"), std::string("<fifo")}) {
            SCOPED_TRACE(stdinOf);
            std::filesystem::remove(dir / "stdin.out");
            write("run.sh", "rm -f fifo; mkfifo fifo; sleep 30 >fifo & writer=$!\n"
                            "timeout 30 " + w5 + " " + stdinOf + "; echo $? >rc\n"
                            "exec 3<fifo; kill $writer; rm -f fifo\n");
            testsupport::CommandOptions in;
            in.directory = dir.string();
            ASSERT_EQ(testsupport::runCommand("sh run.sh", in).status, 0);
            EXPECT_EQ(read("rc"), "0\n");
            EXPECT_TRUE(read("stdin.out") == bytes) << read("stdin.out").size() << " bytes";
        }
    }
}

// A printer that is off line when the program starts and comes on line: the
// open waits, asks once, and after Enter the picture prints as on a clean run.
TEST_F(W5Output, PrinterOffLineAtTheOpenPrintsAfterTheRetry) {
    params({"PO FRAME,A,LPT1"});
    W5Result r = run("{ENTER}", {"sys", "PIC.INT"}, {"--lpt1=fault:offline,times=2:lpt1.out"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.waitRow(0).rfind("W5 Output device is not on-line.", 0), 0u) << r.waitRow(0);
    EXPECT_EQ(read("lpt1.out"), kFramed);
}

// A printer that is off line when the program starts: the open waits for it
// (about four seconds), then asks; Esc ends through "W599  User abort.".
TEST_F(W5Output, PrinterOffLineAtTheOpenAsksAfterItsTimeOut) {
    params({"PO FRAME,A,LPT1"});
    W5Result r = run("{ESC}{ENTER}", {"sys", "PIC.INT", "D"}, {"--lpt1=fault:offline:lpt1.out"});
    EXPECT_EQ(r.code, 99);
    EXPECT_EQ(r.waitRow(0).rfind("W5 Output device is not on-line. [ENTER to retry, ESC to exit]. ",
                                 0),
              0u) << r.waitRow(0);
    EXPECT_EQ(r.waitRow(1), "W599  User abort." + kEnterSign + std::string(80 - 17 - 4, ' '));
    EXPECT_FALSE(exists("PIC.INT"));      // the intermediate file was open
    EXPECT_EQ(read("lpt1.out"), "<missing>");   // nothing: the hardware file was not read yet
}

TEST_F(W5Output, NotOnLineEscEndsThroughUserAbort) {
    params({"PO FRAME,A,LPT1"});
    // Esc, Enter on "W599  User abort."; the job end fails too: Esc, Enter again.
    W5Result r = run("{ESC}{ENTER}{ESC}{ENTER}", {"sys", "PIC.INT", "D"},
                     {"--lpt1=fault:offline,at=10:lpt1.out"});
    EXPECT_EQ(r.code, 99);
    EXPECT_EQ(r.waitRow(1), "W599  User abort." + kEnterSign + std::string(80 - 17 - 4, ' '));
    EXPECT_EQ(read("lpt1.out"), std::string(kFramed).substr(0, 10));
    // The second message came while the termination ran: the program ends at
    // once, and the intermediate file stays although "D" was given.
    EXPECT_TRUE(exists("PIC.INT"));
}

TEST_F(W5Output, FormPromptWithManualFeed) {
    // The first prompt comes before any poll; the second after those of page 1.
    params({"PL 003", "PO FRAME,B,LPT1"});
    const std::string prompt = "W5 Insert new form now. [ENTER to continue, ESC to exit.] ";
    W5Result r = run("{ENTER}{ENTER}", {"sys", "PIC.INT"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.waitRow(0).rfind(prompt, 0), 0u) << r.waitRow(0);
    EXPECT_EQ(r.waitRow(1).rfind(prompt, 0), 0u) << r.waitRow(1);   // before every page
    EXPECT_EQ(r.waitRow(0, 14), std::string(26, ' ') + "\u2551     Page   1 of   2      \u2551" +
                                    std::string(26, ' '));
    EXPECT_EQ(r.waitRow(1, 14), std::string(26, ' ') + "\u2551     Page   2 of   2      \u2551" +
                                    std::string(26, ' '));
    EXPECT_EQ(read("lpt1.out"), "<J>\x1b*t150R<P></P><P></P></J>");

    std::filesystem::remove(dir / "lpt1.out");
    r = run("{ESC}{ENTER}", {"sys", "PIC.INT", "D"});   // Esc at the first form prompt
    EXPECT_EQ(r.code, 99);
    EXPECT_FALSE(exists("PIC.INT"));
    EXPECT_EQ(r.waitRow(1), "W599  User abort." + kEnterSign + std::string(80 - 17 - 4, ' '));
    EXPECT_EQ(read("lpt1.out"), "<J>\x1b*t150R</J>");   // the job end, no page
}

// The bands of a page read the page again each time: a small raster budget
// gives many bands and the same rows.
TEST_F(W5Output, BandsRereadThePage) {
    params({"PL 066", "PO PCL,A,LPT1"});
    std::filesystem::copy_file(std::filesystem::path(WB_SOURCE_DIR) / "sample/pictures/ORDERS.INT",
                               dir / "ORDERS.INT",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(run("", {"sys", "ORDERS.INT"}).code, 0);
    std::string oneBand = read("lpt1.out");
    std::filesystem::remove(dir / "lpt1.out");
    EXPECT_EQ(run("", {"sys", "ORDERS.INT"}, {"--memory=40000"}).code, 0);
    EXPECT_EQ(read("lpt1.out"), oneBand);
    EXPECT_EQ(oneBand.rfind("\x1b" "E\x1b*t150R", 0), 0u);
    EXPECT_GT(oneBand.size(), 1000u);
}

// Every sample hardware option prints the sample pictures.
TEST_F(W5Output, SampleHardwareFiles) {
    struct Case {
        const char* po;
        std::string start;
    };
    const Case cases[] = {
        {"PO PIN8,A,LPT1", "\x1b@\x1b" "CB"},
        {"PO PIN8,B,LPT1", "\x1b@\x1b" "CB"},
        {"PO PIN24,A,LPT1", "\x1b@\x1b" "CB"},
        {"PO PCL,A,LPT1", "\x1b" "E\x1b*t150R"},
        {"PO PCL,B,LPT1", "\x1b" "E\x1b*t300R"},
    };
    for (const char* picture : {"ORDERS.INT", "CUSTOMERS.INT"}) {
        std::filesystem::copy_file(std::filesystem::path(WB_SOURCE_DIR) / "sample/pictures" / picture,
                                   dir / picture);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(picture) + " " + c.po);
            params({"PL 066", c.po});
            W5Result r = run("", {"sys", picture});
            EXPECT_EQ(r.code, 0);
            std::string bytes = read("lpt1.out");
            EXPECT_EQ(bytes.rfind(c.start, 0), 0u);
            EXPECT_GT(bytes.size(), 2000u);
            std::filesystem::remove(dir / "lpt1.out");
        }
    }
}

}  // namespace

namespace {

// A printer port whose host target fails: a full disk fails the first byte
// and the not-on-line dialog asks; a command that stops reading after ten
// bytes leaves the rest unread, which the end says with an exit status of 1.
TEST_F(W5Output, PrinterTargetsThatFailAreNeverTakenForSuccess) {
    params({"PO FRAME,A,LPT1"});
    // Esc, Enter on "W599  User abort."; the job end fails too: Esc, Enter again.
    W5Result full = run("{ESC}{ENTER}{ESC}{ENTER}", {"sys", "PIC.INT"}, {"--lpt1=/dev/full"});
    EXPECT_EQ(full.code, 99);
    EXPECT_EQ(full.waitRow(0).rfind("W5 Output device is not on-line.", 0), 0u) << full.waitRow(0);
    EXPECT_EQ(full.waitRow(1), "W599  User abort." + kEnterSign + std::string(80 - 17 - 4, ' '));

    W5Result piped = run("", {"sys", "PIC.INT"}, {"--lpt1=|head -c 10 >head.out"});
    EXPECT_EQ(piped.code, 1);
    EXPECT_EQ(piped.err.rfind("w5: LPT1 (|head -c 10 >head.out): the command ended leaving ", 0), 0u)
        << piped.err;
    EXPECT_EQ(read("head.out"), kFramed.substr(0, 10));
}

TEST_F(W5Output, FileDeviceFailures) {
    // A full disk: the probe byte does not go.
    if (std::filesystem::exists("/dev/full")) {
        params({"PO FRAME,A,/dev/full"});
        W5Result r = run("{ENTER}", {"sys", "PIC.INT"});
        EXPECT_EQ(r.code, 99);
        EXPECT_EQ(r.waitRow(0).rfind("W509  Failed to write to output device." + kEnterSign, 0), 0u)
            << r.waitRow(0);
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));   // written to, never removed
    }
    // A read-only file is neither removed nor written.
    write("RO.PRN", "keep");
    std::filesystem::permissions(dir / "RO.PRN", std::filesystem::perms::owner_read);
    params({"PO FRAME,A,RO.PRN"});
    W5Result r = run("{ENTER}", {"sys", "PIC.INT"});
    EXPECT_EQ(r.code, 99);
    EXPECT_EQ(r.waitRow(0).rfind("W507  Failed to open output device : RO.PRN" + kEnterSign, 0), 0u)
        << r.waitRow(0);
    EXPECT_EQ(read("RO.PRN"), "keep");
}

// A file device that the disk cannot hold whole (here: the host's limit on
// the size of the files the run writes): the write that the disk does not
// take is the write error of a full disk, and the end says what never
// reached the file.
TEST_F(W5Output, AFileDeviceThatFillsTheDiskIsAWriteError) {
    std::ifstream picture(std::string(WB_SOURCE_DIR) + "/sample/pictures/ORDERS.INT", std::ios::binary);
    std::ostringstream text;
    text << picture.rdbuf();
    write("ORDERS.INT", text.str());   // some 60 KB for the printer at 150 dots an inch
    params({"PO PCL,A,OUT.PRN"});
    const rlim_t limit = 16384;       // room for the screen snapshots, not for the output
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{limit, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    // Enter at the message; the job end fails the same way: Enter again.
    W5Result r = run("{ENTER}{ENTER}", {"sys", "ORDERS.INT"});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(r.code, 99);
    ASSERT_FALSE(r.shots.empty());
    for (size_t wait : {0, 1})
        EXPECT_EQ(r.waitRow(wait).rfind("W509  Failed to write to output device." + kEnterSign, 0), 0u)
            << r.waitRow(wait);
    EXPECT_NE(r.err.find("OUT.PRN: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be written (File too large)"), std::string::npos) << r.err;
    EXPECT_LE(std::filesystem::file_size(dir / "OUT.PRN"), limit);
}

TEST_F(W5Output, SerialPortRetriesWithinItsTimeOut) {
    // Three failed sends are retried at once, without the dialog.
    params({"PO FRAME,A,COM", "CP 1,2400,O,8,1,5"});
    W5Result r = run("", {"sys", "PIC.INT"}, {"--com1=fault:offline,at=12,times=3:com.out"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(read("com.out"), std::string(1, '\0') + kFramed);

    // The probe byte of the open fails once: the dialog, Enter, the probe again.
    std::filesystem::remove(dir / "com.out");
    r = run("{ENTER}", {"sys", "PIC.INT"}, {"--com1=fault:offline,times=1:com.out"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.waitRow(0).rfind("W5 Output device is not on-line. [ENTER to retry, ESC to exit]. ",
                                 0),
              0u) << r.waitRow(0);
    EXPECT_EQ(read("com.out"), std::string(1, '\0') + kFramed);

    // Without a limit the program waits for the port, polling the keyboard;
    // Esc typed ahead opens the interrupt dialog there, and Esc in it ends
    // with 98 (a second time while the job end waits, when the termination
    // is already under way).
    std::filesystem::remove(dir / "com.out");
    params({"PO FRAME,A,COM", "CP 1,2400,O,8,1,9999"});
    r = run("{AHEAD}{ESC}{ESC}{AHEAD}{ESC}{ESC}", {"sys", "PIC.INT"},
            {"--com1=fault:offline,at=12:com.out"});
    EXPECT_EQ(r.code, 98);
    EXPECT_EQ(r.waitRow(0).rfind("W599  User Interrupt. [ENTER to continue, ESC to exit.] ", 0), 0u)
        << r.waitRow(0);
    EXPECT_EQ(read("com.out"), std::string(1, '\0') + std::string(kFramed).substr(0, 11));
}

}  // namespace
