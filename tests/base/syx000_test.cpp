// The DOS and BIOS call layer SYX000 and the run time's error stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "base/SYX000.h"
#include "base/runtime.h"
#include "pc/bios/video.h"
#include "pc/dos/dos.h"
#include "pc/testmachine.h"
#include "tests/support/TempDir.h"

using namespace base;

namespace {

using Dir = testsupport::TempDir;

// Reads all 80 cells of the row from video memory and drops the blanks at the right end. An
// untouched row therefore compares equal to "", and a printed one to its bare text.
std::string screenRow(int r) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += char(pc::video::cellAt(r, c).ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

TEST(Syx000, ConsoleInAndKeyReady) {
    pc::TestMachine m({"--keys={AHEAD}k"});  // typed before the program looks
    EXPECT_EQ(SY_KEYREADY(), 1u);
    EXPECT_EQ(SY_KEYREADY(), 1u);  // the key stays
    EXPECT_EQ(SY_CONSOLEIN(), 'k');
    // With no key left the call does not wait. It returns FF00h, which lies above the character
    // codes 00h to FFh and so cannot be taken for a key.
    EXPECT_EQ(SY_CONSOLEIN(), 0xFF00);
    EXPECT_EQ(SY_KEYREADY(), 0u);
}

TEST(Syx000, ConsoleInAfterACtrlBreakReadFromTheBiosTakesNoKey) {
    // The keyboard unit reads Ctrl-Break (0000h) from the BIOS and then takes
    // DOS's pending Ctrl-C with one SY_CONSOLEIN: the next key stays.
    pc::TestMachine m({"--keys={CTRL-BREAK}{AHEAD}y"});
    SY_BREAKOFF();
    REG_BLOCK r;
    r.AX = 0x0000;
    SY_INTERRUPT(0x16, r);
    EXPECT_EQ(r.AX, 0x0000);
    EXPECT_EQ(SY_CONSOLEIN(), 0x0003);
    // Had the Ctrl-Break left more than the one 0003h behind, or had that read used up a key, this
    // would not be 'y'.
    EXPECT_EQ(SY_CONSOLEIN(), 'y');
}

TEST(Syx000, DiskFree) {
    Dir d;
    pc::TestMachine m({"--drive=A:" + d.path(), "--drive=B:" + d.path() + "/door-open"});
    uint16_t f = 1, t = 2, b = 3;
    EXPECT_EQ(SY_DISKFREE(' ', f, t, b), 0);
    EXPECT_GT(t, 0);
    EXPECT_GE(b, 512);
    EXPECT_EQ(SY_DISKFREE('A', f, t, b), 0);
    // The good call for A has overwritten the three values. They are set to 1, 2, 3 again so that
    // the checks at the end can tell that a failing call leaves its outputs alone.
    f = 1, t = 2, b = 3;
    EXPECT_EQ(SY_DISKFREE('Q', f, t, b), 1);
    EXPECT_EQ(SY_DISKFREE('a', f, t, b), 1);  // a lower-case letter is no drive
    EXPECT_EQ(SY_DISKFREE('B', f, t, b), 2);  // not ready
    EXPECT_EQ(f, 1);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(b, 3);
}

TEST(Syx000, FindFile) {
    Dir d;
    d.write("abc", "1234");
    d.write("abd.x", "");
    pc::TestMachine m({"--drive=A:" + d.path()});
    CountedString<40> name = "A:\\*.*";
    uint8_t attr = 0;
    uint32_t size = 0;
    // The third argument is 1 to start a search and 0 to go on with it. The name is both pattern
    // and result: after this call it holds "ABC", so the next call cannot take the pattern from it
    // and has to continue from the state of the first.
    ASSERT_EQ(SY_FINDFILE(name, 0, 1, attr, size), 0);
    EXPECT_EQ(name.str(), "ABC");
    EXPECT_EQ(name.length(), 3);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(attr, pc::dos::ATTR_ARCHIVE);
    ASSERT_EQ(SY_FINDFILE(name, 0, 0, attr, size), 0);
    EXPECT_EQ(name.str(), "ABD.X");
    EXPECT_EQ(SY_FINDFILE(name, 0, 0, attr, size), pc::dos::ERR_NO_MORE_FILES);
    // A search that ends or finds nothing leaves the name as the caller passed it.
    EXPECT_EQ(name.str(), "ABD.X");
    name = "A:NOTHERE.*";
    EXPECT_EQ(SY_FINDFILE(name, 0, 1, attr, size), pc::dos::ERR_NO_MORE_FILES);
    EXPECT_EQ(name.str(), "A:NOTHERE.*");
}

TEST(Syx000, DriveWritableAndPrintByte) {
    Dir d;
    mkdir((d.path() + "/ro").c_str(), 0555);
    Dir out;
    // Drive B is a directory without write permission and drive D one that does not exist. The
    // printer fault is set at 1, so the first byte still goes out and the second fails.
    pc::TestMachine m({"--drive=A:" + d.path(), "--drive=B:" + d.path() + "/ro", "--drive=D:" + d.path() + "/none",
                       "--lpt1=fault:offline,at=1:" + out.path() + "/p"});
    EXPECT_EQ(SY_DRIVEWRITABLE('A'), 0);
    // The check for a writable drive must leave no trial file behind.
    EXPECT_FALSE(std::filesystem::exists(d.path() + "/@.TMP"));
    // The superuser may write in spite of mode 0555, so the result for B holds only for an
    // ordinary user.
    if (geteuid() != 0) {
        EXPECT_EQ(SY_DRIVEWRITABLE('B'), 1);  // write-protected
    }
    EXPECT_EQ(SY_DRIVEWRITABLE('D'), 1);
    EXPECT_EQ(SY_DRIVEWRITABLE('Q'), 1);
    EXPECT_EQ(SY_PRINTBYTE('x'), 0);
    EXPECT_EQ(SY_PRINTBYTE('y'), 1);  // printer off line: a result, no question
}

TEST(Syx000, DirectoriesDeleteRenameAndLongNames) {
    Dir d;
    pc::TestMachine m({"--drive=A:" + d.path()});
    CountedString<80> dir = "A:\\SUB";
    EXPECT_EQ(SY_MKDIR(dir), 0);
    EXPECT_EQ(SY_MKDIR(dir), pc::dos::ERR_ACCESS_DENIED);
    // DOS counts drives from 0, so this selects A. The names without a drive letter further down
    // depend on it.
    pc::dos::setDrive(0);
    EXPECT_EQ(SY_CHDIR(dir), 0);
    CountedString<63> cur;
    SY_CURDIR(cur);
    EXPECT_EQ(cur.str(), "SUB");
    char letter = 0;
    SY_CURDRIVE(letter);
    EXPECT_EQ(letter, 'A');
    CountedString<10> root = "\\";
    // Back to the root first, because DOS does not remove a directory while it is the current one.
    EXPECT_EQ(SY_CHDIR(root), 0);
    EXPECT_EQ(SY_RMDIR(dir), 0);
    d.write("old.txt", "x");
    CountedString<20> from = "OLD.TXT", to = "NEW.TXT";
    EXPECT_EQ(SY_RENAME(from, to), 0);
    EXPECT_EQ(SY_DELETE(from), pc::dos::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(SY_DELETE(to), 0);
    // A name longer than the 80-character buffer: path not found, nothing done.
    CountedString<100> longName(std::string(81, 'x'));
    // A host file with this very name exists, so the status 3 below cannot come from a missing
    // file, and a delete that got through would show.
    d.write(std::string(81, 'x'), "keep");
    EXPECT_EQ(SY_DELETE(longName), 3);
    EXPECT_EQ(SY_MKDIR(longName), 3);
    EXPECT_EQ(SY_RENAME(longName, to), 3);
    EXPECT_TRUE(std::filesystem::exists(d.path() + "/" + std::string(81, 'x')));
    uint8_t attr;
    uint32_t size;
    EXPECT_EQ(SY_FINDFILE(longName, 0, 1, attr, size), 3);
}

TEST(Syx000, CopyFileKeepsDateAndTime) {
    Dir d;
    d.write("empty", "");
    d.write("big", std::string(10000, 'b'));
    pc::TestMachine m({"--drive=A:" + d.path()});
    // DOS packs the time as hour, minute and half seconds: 09:30 is 9 * 2048 + 30 * 32 = 4BC0h.
    // The date is years since 1980, month and day: 15 March 1990 is 10 * 512 + 3 * 32 + 15 =
    // 146Fh.
    uint16_t when = uint16_t(9 << 11 | 30 << 5), day = uint16_t((1990 - 1980) << 9 | 3 << 5 | 15);
    auto h = pc::dos::open("A:EMPTY", pc::dos::OPEN_READWRITE);
    pc::dos::setFileTime(h.handle, when, day);
    pc::dos::close(h.handle);
    char buf[512];
    CountedString<20> src = "A:EMPTY", dst = "A:COPY";
    // An empty source has no data to write, yet the target must still be created and given the
    // source's date and time.
    EXPECT_EQ(SY_COPYFILE(src, dst, buf, sizeof buf), 0);
    EXPECT_EQ(std::filesystem::file_size(d.path() + "/COPY"), 0u);
    h = pc::dos::open("A:COPY", pc::dos::OPEN_READ);
    pc::dos::FileTime ft = pc::dos::getFileTime(h.handle);
    pc::dos::close(h.handle);
    EXPECT_EQ(ft.time, when);
    EXPECT_EQ(ft.date, day);
    src = "A:BIG";
    // 10000 bytes are 19 full buffers of 512 and a last one of 272, so this covers the loop and
    // its short final read. The target exists from the copy before and is replaced.
    EXPECT_EQ(SY_COPYFILE(src, dst, buf, sizeof buf), 0);
    EXPECT_EQ(std::filesystem::file_size(d.path() + "/COPY"), 10000u);
    src = "A:MISSING";
    EXPECT_EQ(SY_COPYFILE(src, dst, buf, sizeof buf), pc::dos::ERR_FILE_NOT_FOUND);
    src = "A:BIG";
    CountedString<20> badTarget = "A:\\NODIR\\X";
    EXPECT_EQ(SY_COPYFILE(src, badTarget, buf, sizeof buf), pc::dos::ERR_PATH_NOT_FOUND);
    // A buffer of no size could never move any data, so the call is refused with an error.
    EXPECT_EQ(SY_COPYFILE(src, dst, buf, 0), pc::dos::ERR_INVALID_FUNCTION);
}

TEST(Syx000, InterruptsReachTheVideoKeyboardAndDos) {
    pc::TestMachine m({"--keys={AHEAD}{F9}", "--date=1995-12-24", "--time=08:09:10", "--date-order=ymd"});
    REG_BLOCK r;
    r.AX = 0x0200; r.DX = 0x0503;  // cursor to row 5, column 3
    SY_INTERRUPT(0x10, r);
    // Function 09h writes the character in AL with the attribute in BL, CX times, without moving
    // the cursor. The two copies land in columns 3 and 4, and column 4 shows that the count was
    // used.
    r.AX = 0x0941; r.BX = 0x001E; r.CX = 2;
    SY_INTERRUPT(0x10, r);
    EXPECT_EQ(pc::video::cellAt(5, 4).ch, 'A');
    EXPECT_EQ(pc::video::cellAt(5, 4).attr, 0x1E);
    // Function 08h reads the cell under the cursor, still at column 3: attribute 1Eh in AH, 'A'
    // (41h) in AL.
    r.AX = 0x0800;
    SY_INTERRUPT(0x10, r);
    EXPECT_EQ(r.AX, 0x1E41);
    r.AX = 0x0300;
    SY_INTERRUPT(0x10, r);
    EXPECT_EQ(r.DX, 0x0503);
    // CX and DX are the corners, row and column in each: 0,0 to 18h,4Fh, which is 24,79. BH is the
    // attribute for the row that comes free at the bottom.
    r.AX = 0x0601; r.BX = 0x7000; r.CX = 0x0000; r.DX = 0x184F;  // whole screen up one
    SY_INTERRUPT(0x10, r);
    EXPECT_EQ(pc::video::cellAt(4, 4).ch, 'A');
    EXPECT_EQ(pc::video::cellAt(24, 0).attr, 0x70);
    r.AX = 0x0F00;
    SY_INTERRUPT(0x10, r);
    // AH is the number of columns, 50h = 80, and AL the video mode, 3.
    EXPECT_EQ(r.AX, 0x5003);
    // Function 01h only looks at the key, so function 00h after it must give the same F9: scan
    // code 43h with character 0.
    r.AX = 0x0100;
    SY_INTERRUPT(0x16, r);
    EXPECT_EQ(r.AX, 0x4300);
    r.AX = 0x0000;
    SY_INTERRUPT(0x16, r);
    EXPECT_EQ(r.AX, 0x4300);
    r.AX = 0x2A00;
    SY_INTERRUPT(0x21, r);
    EXPECT_EQ(r.CX, 1995);
    // DH is the month, 0Ch = 12, and DL the day, 18h = 24.
    EXPECT_EQ(r.DX, 0x0C18);
    r.AX = 0x2C00;
    SY_INTERRUPT(0x21, r);
    EXPECT_EQ(r.CX, 0x0809);
    // The seconds are in DH. The hundredths in DL are left out of the check.
    EXPECT_EQ(r.DX >> 8, 10);
    // Function 06h with FFh in DL reads without waiting. F9 was taken through the BIOS above, so
    // nothing is left.
    r.AX = 0x0600; r.DX = 0x00FF;  // no key: AL 0
    SY_INTERRUPT(0x21, r);
    EXPECT_EQ(r.AX & 0xFF, 0);
    uint16_t order = 9;
    SY_COUNTRY(order);
    // DOS numbers the date orders 0 for month first, 1 for day first and 2 for year first. The 9
    // set before shows that the call wrote the value.
    EXPECT_EQ(order, 2);
}

TEST(Runtime, ErrorStopReport) {
    pc::TestMachine m;
    pc::video::setCursor(3, 0);
    try {
        RT_ERRORSTOP("Kiro-Vane error", 5017, 0x00FF);
        // Reached only if the error stop returns to its caller, which it must not do.
        FAIL() << "no stop";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
        EXPECT_FALSE(e.normalEnd);  // the run's database changes are rolled back
    }
    // The report starts on the line below the cursor, so the row it stood on stays blank.
    EXPECT_EQ(screenRow(3), "");
    EXPECT_EQ(screenRow(4), "? Error: Kiro-Vane error");
    EXPECT_EQ(screenRow(5), "  Error Code 5017, Status  00FF");
    EXPECT_EQ(screenRow(6), "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000");
    pc::video::setCursor(10, 0);
    EXPECT_THROW(RT_ERRORSTOP("Message file missing", 5000, 0), pc::ProgramExit);
    // With status 0 the Status part is left out. The cursor was in row 10, the message is in row
    // 11 and the code in row 12.
    EXPECT_EQ(screenRow(12), "  Error Code 5000");
}
