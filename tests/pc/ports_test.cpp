// Printer and serial ports: file targets, pipes, simulated faults with the PC
// printer BIOS status bits, and what DOS makes of them.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "pc/bios/ports.h"
#include "pc/detail.h"
#include "pc/dos/dos.h"
#include "pc/testmachine.h"
#include "pctest.h"

using namespace pc::ports;

namespace {
constexpr uint8_t READY = PRN_NOT_BUSY | PRN_SELECTED;
}

TEST(Ports, AFileTargetIsCreatedOnlyWhenSomethingIsPrintedAndAppendedTo) {
    pctest::TempDir t;
    t.write("old.prn", "before|");
    {
        pc::TestMachine m({"--lpt1=" + t.file("old.prn"), "--lpt2=" + t.file("unused.prn")});
        EXPECT_EQ(printerStatus(0), READY);
        EXPECT_EQ(printerSend(0, 'A'), READY);
        EXPECT_EQ(pc::dos::printerOut('B'), pc::dos::OK);
        EXPECT_EQ(printerStatus(1), READY);
        EXPECT_EQ(printerStatus(3), PRN_TIMEOUT);  // no LPT4
    }
    EXPECT_EQ(t.read("old.prn"), "before|AB");
    EXPECT_FALSE(t.exists("unused.prn"));
}

TEST(Ports, PipeTarget) {
    pctest::TempDir t;
    {
        pc::TestMachine m({"--lpt3=|cat > " + t.file("piped")});
        for (char c : std::string("via pipe")) printerSend(2, uint8_t(c));
    }
    EXPECT_EQ(t.read("piped"), "via pipe");
}

// The machine ignores SIGPIPE and SIGXFSZ (a closed pipe, a file at the
// size limit are failed writes); the printer's command does not inherit
// that: it starts with the defaults.
TEST(Ports, APipeCommandStartsWithTheDefaultSignals) {
    pctest::TempDir t;
    {
        pc::TestMachine m({"--lpt1=|cat >/dev/null; grep SigIgn /proc/self/status >" + t.file("ignored")});
        printerSend(0, 'x');
    }
    std::string line = t.read("ignored");
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    uint64_t ignored = std::stoull(line.substr(7), nullptr, 16);
    for (int sig : {SIGPIPE, SIGXFSZ}) EXPECT_EQ(ignored & (1ull << (sig - 1)), 0u) << sig << " " << line;
}

TEST(Ports, FaultsFailFromByteNForKSendsWithTheirStatusBits) {
    pctest::TempDir t;
    {
        pc::TestMachine m({"--lpt1=fault:paperout,at=2,times=2:" + t.file("f.prn"),
                           "--lpt2=fault:offline"});
        EXPECT_EQ(printerStatus(0), READY);
        EXPECT_EQ(printerSend(0, '1'), READY);
        EXPECT_EQ(printerSend(0, '2'), READY);
        EXPECT_EQ(printerStatus(0), PRN_NOT_BUSY | PRN_PAPER_OUT | PRN_SELECTED);  // B0h
        EXPECT_EQ(printerSend(0, 'x'), PRN_NOT_BUSY | PRN_PAPER_OUT | PRN_SELECTED | PRN_TIMEOUT);
        EXPECT_EQ(pc::dos::printerOut('y'), pc::dos::ERR_WRITE_FAULT);
        EXPECT_EQ(printerStatus(0), READY);  // the paper is back
        EXPECT_EQ(printerSend(0, '3'), READY);
        EXPECT_EQ(printerStatus(1), PRN_SELECTED | PRN_IO_ERROR);  // off line: 18h, busy
        EXPECT_EQ(printerInit(1), PRN_SELECTED | PRN_IO_ERROR);
        EXPECT_EQ(printerSend(1, 'z'), PRN_SELECTED | PRN_IO_ERROR | PRN_TIMEOUT);
    }
    EXPECT_EQ(t.read("f.prn"), "123");
}

TEST(Ports, AStatusFaultAnswersItsStatusByte) {
    pctest::TempDir t;
    {
        pc::TestMachine m({"--lpt1=fault:status=B0,at=1,times=1:" + t.file("s.prn"), "--lpt2=fault:status=d0"});
        EXPECT_EQ(printerSend(0, '1'), READY);
        EXPECT_EQ(printerStatus(0), 0xB0);
        EXPECT_TRUE(printerSend(0, 'x') & PRN_TIMEOUT);   // the one failing send
        EXPECT_EQ(printerStatus(0), READY);
        EXPECT_EQ(printerSend(0, '2'), READY);
        EXPECT_EQ(printerStatus(1), 0xD0);
        EXPECT_EQ(printerInit(1), 0xD0);
    }
    EXPECT_EQ(t.read("s.prn"), "12");
    std::string error;
    for (const char* bad : {"fault:status=", "fault:status=100", "fault:status=XY", "fault:status"})
        EXPECT_FALSE(pc::detail::validTarget(bad, error)) << bad;
    EXPECT_TRUE(pc::detail::validTarget("fault:status=0", error)) << error;
}

TEST(Ports, DosWritesToAFailingPrinterReportTheBytesThatWentThrough) {
    pc::TestMachine m({"--lpt1=fault:offline,at=3"});
    auto h = pc::dos::open("LPT1", pc::dos::OPEN_WRITE);
    auto r = pc::dos::write(h.handle, "abcdef", 6);
    EXPECT_EQ(r.err, pc::dos::ERR_WRITE_FAULT);
    EXPECT_EQ(r.count, 3u);
    EXPECT_TRUE(pc::dos::isCritical(r.err));
}

TEST(Ports, SerialLines) {
    pctest::TempDir t;
    {
        pc::TestMachine m({"--com1=" + t.file("c1"), "--com2=fault:offline"});
        EXPECT_EQ(serialInit(0, 0xE3) >> 8, COM_TSRE | COM_THRE);
        EXPECT_EQ(serialSend(0, 'S'), COM_TSRE | COM_THRE);
        EXPECT_EQ(pc::dos::auxOut('T'), pc::dos::OK);
        EXPECT_TRUE(serialSend(1, 'x') & COM_TIMEOUT);
        EXPECT_EQ(pc::dos::write(pc::dos::STDAUX, "U", 1).count, 1u);
        EXPECT_TRUE(serialStatus(5) >> 8 & COM_TIMEOUT);
    }
    EXPECT_EQ(t.read("c1"), "STU");
}

TEST(Ports, BadTargetsAreRefused) {
    std::string error;
    for (const char* bad : {"fault:smoke", "fault:offline,at=x", "fault:offline,when=3", "|", "",
                            "|no-such-command -x", "| LANG=C no-such-command", "|/no/such/file"})
        EXPECT_FALSE(pc::detail::validTarget(bad, error)) << bad;
    EXPECT_EQ(error, "the printer command \"/no/such/file\" is not found");
    // A command the shell finds (a file on PATH, a builtin), or one that
    // starts with shell syntax, which is the shell's business.
    for (const char* good : {"fault:offline", "fault:paperout,at=10,times=1:/tmp/x", "|cat >x",
                             "|LANG=C cat", "|exec cat", "|(cat)", "|\"cat\"", "out.prn"})
        EXPECT_TRUE(pc::detail::validTarget(good, error)) << good;
}

// A target that takes nothing (a full disk): the first byte fails with the
// status of an I/O error, and so does every retry while it fails; once it
// works, the retry sends the byte and nothing is lost or sent twice.
TEST(Ports, AHostTargetThatFailsFailsTheSendAndTheRetrySendsItOnceItWorks) {
    pctest::TempDir t;
    ASSERT_EQ(symlink("/dev/full", t.file("lpt").c_str()), 0);
    {
        pc::TestMachine m({"--lpt1=" + t.file("lpt"), "--com1=" + t.file("lpt")});
        EXPECT_EQ(printerSend(0, 'A'), PRN_IO_ERROR | PRN_TIMEOUT);
        EXPECT_EQ(printerStatus(0), PRN_IO_ERROR);
        EXPECT_EQ(pc::dos::printerOut('A'), pc::dos::ERR_WRITE_FAULT);
        EXPECT_TRUE(serialSend(0, 'S') & COM_TIMEOUT);
        std::filesystem::remove(t.file("lpt"));
        ASSERT_EQ(symlink(t.file("out").c_str(), t.file("lpt").c_str()), 0);
        EXPECT_EQ(printerSend(0, 'A'), READY);
        EXPECT_EQ(printerStatus(0), READY);
        EXPECT_EQ(pc::dos::write(pc::dos::STDPRN, "BCD", 3).count, 3u);
        EXPECT_EQ(serialSend(0, 'S'), COM_TSRE | COM_THRE);
    }
    EXPECT_EQ(t.read("out"), "ASBCD");   // the first byte of each port at once, then the rest
}

// The command stops reading once it has had its first byte: what the port
// held fails when it is written (here at a key wait), the next send fails
// with it, and the end of the program says what was lost.
TEST(Ports, APipeWhoseReaderHasGoneFailsTheNextSend) {
    pctest::TempDir t;
    testing::internal::CaptureStderr();
    {
        pc::TestMachine m({"--lpt1=|head -c 1 >" + t.file("got") + "; exec 0<&-; touch " + t.file("gone")});
        EXPECT_EQ(printerSend(0, '1'), READY);   // the first byte is written at once
        for (int i = 0; i < 200 && !t.exists("gone"); ++i) usleep(10000);
        ASSERT_TRUE(t.exists("gone"));
        EXPECT_EQ(printerSend(0, '2'), READY);   // held
        pc::detail::flushWrites();               // as at a key wait: the pipe is broken
        EXPECT_EQ(printerSend(0, '3'), PRN_IO_ERROR | PRN_TIMEOUT);
        EXPECT_EQ(printerStatus(0), PRN_IO_ERROR);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("test: LPT1 (|head -c 1 >"), std::string::npos) << err;
    EXPECT_NE(err.find(": 1 bytes could not be written (Broken pipe)"), std::string::npos) << err;
    EXPECT_EQ(t.read("got"), "1");
}

// A form feed sent as DOS printer output (text) ends a page: the page goes to
// the target with it. Sent through the printer BIOS or written to a device
// handle (a picture's raster, whose bytes may be 0Ch) it stays held.
TEST(Ports, AFormFeedOfDosPrinterOutputWritesThePage) {
    struct Case { const char* name; std::function<void(uint8_t)> send; std::string onHost; };
    const Case cases[] = {
        {"DOS printer output", [](uint8_t c) { EXPECT_EQ(pc::dos::printerOut(c), pc::dos::OK); }, "ab\f"},
        {"printer BIOS", [](uint8_t c) { EXPECT_EQ(printerSend(0, c), READY); }, "a"},
        {"device handle", [](uint8_t c) {
             pc::dos::HandleResult h = pc::dos::open("PRN", 1);
             ASSERT_EQ(h.err, pc::dos::OK);
             EXPECT_EQ(pc::dos::write(h.handle, &c, 1).count, 1u);
             pc::dos::close(h.handle);
         }, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pctest::TempDir t;
        pc::TestMachine m({"--lpt1=" + t.file("p.prn")});
        for (uint8_t b : {uint8_t('a'), uint8_t('b'), uint8_t('\f')}) c.send(b);
        EXPECT_EQ(t.read("p.prn"), c.onHost);   // the first byte is written at once
    }
}

TEST(Ports, APrinterThatCannotBeOpenedFails) {
    pc::TestMachine m({"--lpt1=/nonexistent-dir/x.prn"});
    EXPECT_TRUE(printerSend(0, 'a') & PRN_IO_ERROR);
    EXPECT_EQ(pc::dos::printerOut('a'), pc::dos::ERR_WRITE_FAULT);
}

// A target that cannot be opened answers a status query and an
// initialisation as a failed send does, before anything is sent, and is
// tried again at each, so that it answers ready once it has been put right;
// nothing is created by the queries.
TEST(Ports, ATargetThatCannotBeOpenedIsNotReadyUntilItIsPutRight) {
    pctest::TempDir t;
    struct Case {
        const char* what;
        std::string target;
        std::function<void()> breakIt, putRight;
    };
    const std::string dir = t.file("dir"), file = t.file("dir/p.prn");
    const std::vector<Case> cases = {
        {"a missing directory", file, [] {}, [&] { std::filesystem::create_directory(dir); }},
        {"a directory", dir, [&] { std::filesystem::create_directory(dir); },
         [&] { std::filesystem::remove(dir); }},
        {"a file for a directory", file, [&] { t.write("dir", ""); },
         [&] {
             std::filesystem::remove(dir);
             std::filesystem::create_directory(dir);
         }},
        {"no write permission", file,
         [&] {
             t.write("dir/p.prn", "");
             chmod(file.c_str(), 0444);
         },
         [&] { chmod(file.c_str(), 0644); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "no write permission" && geteuid() == 0) continue;  // root writes anyway
        std::filesystem::remove_all(dir);
        c.breakIt();
        {
            pc::TestMachine m({"--lpt1=" + c.target, "--com1=" + c.target});
            EXPECT_EQ(printerStatus(0), PRN_IO_ERROR);
            EXPECT_EQ(printerInit(0), PRN_IO_ERROR);
            EXPECT_EQ(printerStatus(0), PRN_IO_ERROR);
            EXPECT_TRUE(serialStatus(0) >> 8 & COM_TIMEOUT);
            EXPECT_TRUE(serialInit(0, 0xE3) >> 8 & COM_TIMEOUT);
            c.putRight();
            bool existed = std::filesystem::exists(c.target);
            EXPECT_EQ(printerStatus(0), READY);
            EXPECT_EQ(printerInit(0), READY);
            EXPECT_EQ(serialStatus(0) >> 8, COM_TSRE | COM_THRE);
            EXPECT_EQ(std::filesystem::exists(c.target), existed);   // nothing made by a query
            EXPECT_EQ(printerSend(0, 'P'), READY);
            EXPECT_EQ(serialSend(0, 'S'), COM_TSRE | COM_THRE);
        }
        std::ifstream printed(c.target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printed), {}), "PS");
    }
}
