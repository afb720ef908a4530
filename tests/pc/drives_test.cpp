// Drives and files of the stand-in's DOS: DOS and host names, case, missing
// drives and directories, wildcard search, directories, times and free space.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "pc/detail.h"
#include "pc/dos/dos.h"
#include "pc/dos/find.h"
#include "pc/testmachine.h"
#include "pctest.h"

using namespace pc::dos;

namespace {

// The DOS form of a host path on the default C: ("/" as root).
std::string dosPath(const std::string& host) {
    // The host path must be absolute: its leading slash becomes the root's backslash, so "/tmp/x"
    // turns into "C:\tmp\x".
    std::string p = "C:" + host;
    for (auto& c : p)
        if (c == '/') c = '\\';
    return p;
}

// Reads a file through the DOS calls alone, 64 bytes at a time until a read counts 0. A failed
// open comes back as a text such as "error 2", so a comparison with the expected contents fails
// and shows the code.
std::string readAll(const std::string& name) {
    HandleResult h = pc::dos::open(name, OPEN_READ);
    if (h.err) return "error " + std::to_string(h.err);
    std::string out;
    char buf[64];
    for (CountResult r; (r = pc::dos::read(h.handle, buf, sizeof buf)).count > 0;) out.append(buf, r.count);
    pc::dos::close(h.handle);
    return out;
}

// Collects the names of one search. The area carries the search from findFirst to each findNext,
// so the same one has to be passed throughout. Any non-zero result ends the loop, which means a
// search that fails at once and one without matches both give an empty list.
std::vector<std::string> findAll(const std::string& pattern, uint8_t attr = 0) {
    std::vector<std::string> names;
    FindArea dta{};
    // The find record holds the name as a zero-terminated string at offset 1E hex.
    for (uint16_t err = findFirst(pattern, attr, dta); err == 0; err = findNext(dta))
        names.emplace_back(reinterpret_cast<const char*>(dta.bytes + 0x1E));
    return names;
}

}  // namespace

TEST(Drives, DosAndHostNamesReachTheSameFile) {
    pctest::TempDir t;
    t.write("Sys/Params.dat", "P");
    pc::TestMachine m({"--drive=D:" + t.path()});
    // The first three names go through the host root on C:, the last two through the mapping of
    // D:. "D:sys/params.dat" has no backslash after the colon and so starts at D:'s current
    // directory, which is still the root here.
    for (std::string name : {dosPath(t.path()) + "\\SYS\\PARAMS.DAT", t.file("sys/params.DAT"),
                             t.path() + "/./SYS/../sys/Params.dat", std::string("D:\\SYS\\PARAMS.DAT"),
                             std::string("D:sys/params.dat")})
        EXPECT_EQ(readAll(name), "P") << name;
    // Relative to the current directory of the current drive.
    EXPECT_EQ(setDrive(3), 26);
    // setDrive and currentDrive count from 0, so 3 is D:. curdir and diskFree count from 1, where
    // D: is 4, and curdir takes 0 as the current drive.
    EXPECT_EQ(currentDrive(), 3);
    EXPECT_EQ(readAll("SYS\\PARAMS.DAT"), "P");
    EXPECT_EQ(pc::dos::chdir("sys"), OK);
    // The directory was asked for as "sys" but is reported in the host's spelling, without drive
    // letter or leading backslash.
    EXPECT_EQ(curdir(0).dir, "Sys");
    EXPECT_EQ(readAll("params.dat"), "P");
    EXPECT_EQ(readAll("..\\SYS\\PARAMS.DAT"), "P");
    EXPECT_EQ(readAll("\\Sys\\Params.dat"), "P");
}

TEST(Drives, TheDefaultCurrentDirectoryIsTheWorkingDirectory) {
    pctest::TempDir t;
    pc::TestMachine m;
    EXPECT_EQ(currentDrive(), 2);
    std::string cwd = std::filesystem::current_path().string();
    // substr(3) drops "C:\" and the second substr keeps the 63 characters that fit DOS's 64-byte
    // directory buffer with its closing zero. For a working directory of "/" the first cut leaves
    // an empty text, which is what DOS reports for a root.
    std::string expected = dosPath(cwd).substr(3).substr(0, 63);
    EXPECT_EQ(curdir(3).dir, expected);
    // A bare name lands in the process's real working directory, outside any temporary directory,
    // so the test has to delete the file itself at its end.
    HandleResult h = create("pc_here.tmp");
    ASSERT_EQ(h.err, OK);
    pc::dos::close(h.handle);
    EXPECT_TRUE(std::filesystem::exists(cwd + "/pc_here.tmp"));
    EXPECT_EQ(pc::dos::remove("PC_HERE.TMP"), OK);
}

namespace {

// Goes `levels` directories of 200 characters deep below `top` (as the working
// directory) and at the end comes back up, removing them.
struct DeepDown {
    // Opened by the member initializer, before the constructor body changes directory. A
    // descriptor is kept instead of a path, so the way back does not depend on the length of any
    // name.
    int back = ::open(".", O_RDONLY | O_DIRECTORY);
    // Counts the levels that were both made and entered; the destructor climbs exactly this many.
    int made = 0;
    const std::string name = std::string(200, 'd');
    DeepDown(const std::string& top, int levels) {
        // With nothing entered, made stays 0 and the destructor has no level to remove.
        if (::chdir(top.c_str()) != 0) return;
        while (made < levels && ::mkdir(name.c_str(), 0755) == 0 && ::chdir(name.c_str()) == 0) ++made;
    }
    // Undoes the levels from the deepest up: a directory can only be removed once it is empty and
    // has been left, so each step goes to the parent first and then removes the child by its short
    // relative name.
    ~DeepDown() {
        for (; made > 0; --made)
            if (::chdir("..") != 0 || ::rmdir(name.c_str()) != 0) break;
        // The climb ends in top, not where the process started; this returns there, so that later
        // tests find their usual working directory.
        if (::fchdir(back) != 0) std::perror("back to the working directory");
        ::close(back);
    }
};

}  // namespace

// A working directory longer than a host path buffer holds is C:'s current
// directory all the same.
TEST(Drives, AWorkingDirectoryOfAnyLengthIsTheCurrentDirectory) {
    // Declared before deep and therefore destroyed after it: the climb back still needs this
    // directory.
    pctest::TempDir t;
    DeepDown deep(t.path(), 25);
    ASSERT_EQ(deep.made, 25);
    std::string cwd = std::filesystem::current_path().string();
    // 25 levels of 200 characters and a slash each add 5025 characters, which is beyond Linux's
    // path limit of 4096 whatever the temporary directory is called.
    ASSERT_GT(cwd.size(), 4096u);
    pc::TestMachine m;
    EXPECT_EQ(curdir(3).dir, dosPath(cwd).substr(3).substr(0, 63));
}

TEST(Drives, ErrorsComeBackAsDosCodes) {
    pctest::TempDir t;
    t.write("a/file.txt", "x");
    // D: exists, E: is mapped to a directory that was never made, and F: is not mapped at all. The
    // last two must give different errors.
    pc::TestMachine m({"--drive=D:" + t.path(), "--drive=E:" + t.file("gone")});
    struct Case { std::string name; uint16_t err; } cases[] = {
        {"D:\\A\\NOFILE.TXT", ERR_FILE_NOT_FOUND},
        {"D:\\NODIR\\FILE.TXT", ERR_PATH_NOT_FOUND},
        {"D:\\A\\FILE.TXT\\X", ERR_PATH_NOT_FOUND},   // a file is no directory
        {"D:\\..\\X", ERR_PATH_NOT_FOUND},
        {"F:X.TXT", ERR_INVALID_DRIVE},               // unmapped
        {"E:X.TXT", ERR_NOT_READY},                   // mapped, directory missing
        {"D:\\A", ERR_ACCESS_DENIED},                 // a directory
    };
    for (auto& c : cases) EXPECT_EQ(pc::dos::open(c.name, OPEN_READ).err, c.err) << c.name;
    EXPECT_TRUE(isCritical(ERR_NOT_READY));
    EXPECT_FALSE(isCritical(ERR_PATH_NOT_FOUND));
    // Counted from 1, drive 5 is E: and drive 6 is F:.
    EXPECT_EQ(diskFree(5).err, ERR_NOT_READY);
    EXPECT_EQ(diskFree(6).err, ERR_INVALID_DRIVE);
    EXPECT_EQ(create("F:X.TXT").err, ERR_INVALID_DRIVE);
    EXPECT_EQ(create("D:\\NODIR\\X.TXT").err, ERR_PATH_NOT_FOUND);
    EXPECT_EQ(pc::dos::close(77), ERR_INVALID_HANDLE);
}

TEST(Drives, NewFilesKeepTheNameAsGivenAndExistingOnesAreMatchedByCase) {
    pctest::TempDir t;
    t.write("Data.TXT", "old");
    pc::TestMachine m({"--drive=D:" + t.path()});
    HandleResult h = create("D:\\DATA.TXT");  // the existing file, truncated
    ASSERT_EQ(h.err, OK);
    EXPECT_EQ(pc::dos::write(h.handle, "new", 3).count, 3u);
    pc::dos::close(h.handle);
    EXPECT_EQ(t.read("Data.TXT"), "new");
    // On a host that tells case apart, a create that missed the existing file would leave a second
    // one here.
    EXPECT_FALSE(t.exists("DATA.TXT"));
    h = create("D:\\NewOne.Dat");
    pc::dos::close(h.handle);
    EXPECT_TRUE(t.exists("NewOne.Dat"));
}

TEST(Drives, ReadWriteSeekAndModes) {
    pctest::TempDir t;
    pc::TestMachine m({"--drive=D:" + t.path()});
    HandleResult h = create("D:F.BIN");
    pc::dos::write(h.handle, "0123456789", 10);
    // The count returned by seek is the new absolute position. From 2, three bytes give "234"; one
    // back from the end of ten is 9; then position 4 is where the empty write cuts, leaving
    // "0123".
    EXPECT_EQ(seek(h.handle, 2, SEEK_FROM_START).count, 2u);
    char buf[4] = {};
    EXPECT_EQ(pc::dos::read(h.handle, buf, 3).count, 3u);
    EXPECT_EQ(std::string(buf, 3), "234");
    EXPECT_EQ(seek(h.handle, -1, SEEK_FROM_END).count, 9u);
    EXPECT_EQ(seek(h.handle, 4, SEEK_FROM_START).count, 4u);
    EXPECT_EQ(pc::dos::write(h.handle, "", 0).err, OK);  // zero bytes cut the file here
    pc::dos::close(h.handle);
    EXPECT_EQ(t.read("F.BIN"), "0123");
    h = pc::dos::open("D:F.BIN", OPEN_READ);
    EXPECT_EQ(pc::dos::write(h.handle, "x", 1).err, ERR_ACCESS_DENIED);
    pc::dos::close(h.handle);
    // DOS knows the access modes 0 to 2 (read, write, both), so 5 is refused as a mode although
    // the file exists.
    EXPECT_EQ(pc::dos::open("D:F.BIN", 5).err, ERR_INVALID_ACCESS);
}

// Writes are held by their handle and written in large pieces, but every
// later call sees them: a name looked up, the handle moved, read or closed,
// a wait for a key.
TEST(Drives, HeldWritesAreThereForEveryLaterCall) {
    pctest::TempDir t;
    pc::TestMachine m({"--drive=D:" + t.path()});
    HandleResult h = create("D:F.BIN");
    EXPECT_EQ(pc::dos::write(h.handle, "abc", 3).count, 3u);
    // t.read looks at the host file directly, past the DOS calls, and so does not trigger the
    // writing out that an open by name does.
    EXPECT_EQ(t.read("F.BIN"), "");                  // held
    EXPECT_EQ(readAll("D:F.BIN"), "abc");            // the open of the name writes it
    EXPECT_EQ(pc::dos::write(h.handle, "def", 3).count, 3u);
    // A move by nothing still reports the position, and it counts the held bytes: 3 written out
    // plus 3 held make 6.
    EXPECT_EQ(seek(h.handle, 0, SEEK_FROM_CURRENT).count, 6u);
    EXPECT_EQ(pc::dos::write(h.handle, "g", 1).count, 1u);
    pc::detail::flushWrites();                       // as at a key wait
    EXPECT_EQ(t.read("F.BIN"), "abcdefg");
    EXPECT_EQ(pc::dos::write(h.handle, "h", 1).count, 1u);
    FindArea dta{};
    ASSERT_EQ(findFirst("D:F.BIN", 0, dta), OK);
    // Offset 1A hex starts the 32-bit size, lowest byte first. "abcdefg" and the held "h" make 8,
    // so one byte is enough to check.
    EXPECT_EQ(dta.bytes[0x1A], 8);                   // the size with what was held
    // More than a 16-bit count can express, in a single call. The temporary string lives until the
    // end of the statement, so its data stays valid for the write.
    EXPECT_EQ(pc::dos::write(h.handle, std::string(300000, 'z').data(), 300000).count, 300000u);
    EXPECT_EQ(pc::dos::close(h.handle), OK);
    EXPECT_EQ(t.read("F.BIN"), "abcdefgh" + std::string(300000, 'z'));
}

// A name that is an endless host device reads as ended after 1 MiB.
TEST(Drives, AnEndlessHostDeviceReadsAsEndedAfterABound) {
    pc::TestMachine m;
    HandleResult h = pc::dos::open("/dev/zero", OPEN_READ);
    ASSERT_EQ(h.err, OK);
    // 60000 does not divide 1 MiB evenly, so the bound falls inside a read and not on a boundary
    // between two.
    std::vector<char> buf(60000);
    uint64_t total = 0;
    for (CountResult r; (r = pc::dos::read(h.handle, buf.data(), uint32_t(buf.size()))).count > 0;)
        total += r.count;
    EXPECT_EQ(total, 1u << 20);
    // The end is lasting: a further read, even of one byte, still gives nothing.
    EXPECT_EQ(pc::dos::read(h.handle, buf.data(), 1).count, 0u);
    pc::dos::close(h.handle);
}

TEST(Drives, DeviceNamesOpenTheDevices) {
    // Declared outside the inner block so that the directory is still there when the printer file
    // is read after the machine has gone.
    pctest::TempDir t;
    {
    pc::TestMachine m({"--drive=D:" + t.path(), "--lpt1=" + t.file("p.out")});
    // A device is known by its base name alone: case, extension, a closing colon and even a
    // directory that does not exist make no difference.
    for (std::string name : {"NUL", "D:\\X\\NUL.TXT", "con", "LPT1:", "PRN.DAT", "COM2"})
        EXPECT_GE(pc::detail::deviceOf(name), 0) << name;
    // Starting with the letters of CON is not enough; the whole base name has to match.
    EXPECT_LT(pc::detail::deviceOf("CONFIG.SYS"), 0);
    HandleResult h = pc::dos::open("PRN", OPEN_WRITE);
    ASSERT_EQ(h.err, OK);
    EXPECT_TRUE(isDevice(h.handle));
    EXPECT_EQ(pc::dos::write(h.handle, "to paper", 8).count, 8u);
    pc::dos::close(h.handle);
    h = create("D:\\NUL");
    EXPECT_EQ(pc::dos::write(h.handle, "gone", 4).count, 4u);
    pc::dos::close(h.handle);
    EXPECT_FALSE(t.exists("NUL"));
    // The standard printer handle and the name PRN reach the same file, so this "!" follows "to
    // paper".
    EXPECT_EQ(pc::dos::write(STDPRN, "!", 1).count, 1u);
    }  // the machine's end closes the printer file
    EXPECT_EQ(t.read("p.out"), "to paper!");
}

TEST(Find, WildcardsFollowTheEightThreeSplit) {
    struct Case { const char* pattern; const char* name; bool match; } cases[] = {
        {"*.*", "README", true},       {"*.*", "A.B", true},          {"*", "README", true},
        {"*", "A.B", false},           {"*.", "README", true},        {"*.TXT", "a.txt", true},
        {"A?C.*", "AC.X", false},      {"A?C.*", "ABC.X", true},      {"AB??.D", "AB.D", true},
        {"AB*Z.D", "ABQQ.D", true},    {"VESKDIF.*", "VESKDIF.001", true},
        {"VESKDIF.00?", "VESKDIF.01", false}, {"????????.???", "X", true},
        {"*.*", "TOOLONGNAME.TXT", false}, {"*.*", "A.B.C", false}, {"X.TXT", "x.txt", true},
    };
    for (auto& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Find, SearchListsMatchesWithAttributesSizesAndDirectoriesOnRequest) {
    pctest::TempDir t;
    t.write("veskdif.001", "12345");
    t.write("VESKDIF.002", "");
    t.write("other.txt", "x");
    t.write("Long file name.txt", "x");
    t.write("sub/inner.dat", "x");
    // Taking away the host's write permission is what makes the file read-only for DOS.
    chmod(t.file("VESKDIF.002").c_str(), 0444);
    pc::TestMachine m({"--drive=D:" + t.path()});
    EXPECT_EQ(findAll("D:\\VESKDIF.*"), (std::vector<std::string>{"VESKDIF.001", "VESKDIF.002"}));
    // Names come back in upper case and in order. "Long file name.txt" is no 8.3 name and stays
    // hidden.
    EXPECT_EQ(findAll("D:*.*"), (std::vector<std::string>{"OTHER.TXT", "VESKDIF.001", "VESKDIF.002"}));
    // The directory attribute adds directories to the ordinary files; it does not replace them. A
    // root has no "." and "..", unlike the subdirectory searched next.
    EXPECT_EQ(findAll("D:*.*", ATTR_DIRECTORY),
              (std::vector<std::string>{"OTHER.TXT", "SUB", "VESKDIF.001", "VESKDIF.002"}));
    EXPECT_EQ(findAll("D:\\SUB\\*.*", ATTR_DIRECTORY), (std::vector<std::string>{".", "..", "INNER.DAT"}));
    // "*" wants an empty extension, which "." and ".." have and INNER.DAT has not.
    EXPECT_EQ(findAll("D:\\SUB\\*", ATTR_DIRECTORY), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(findAll("D:\\SUB\\*.DAT", ATTR_DIRECTORY), (std::vector<std::string>{"INNER.DAT"}));
    EXPECT_EQ(findAll("D:\\SUB\\*.XYZ", ATTR_DIRECTORY), (std::vector<std::string>{}));
    FindArea dta{};
    ASSERT_EQ(findFirst("D:veskdif.001", 0, dta), OK);
    // Offset 15 hex holds the attribute byte of the file found.
    EXPECT_EQ(dta.bytes[0x15], ATTR_ARCHIVE);
    EXPECT_EQ(dta.bytes[0x1A], 5);
    EXPECT_EQ(findNext(dta), ERR_NO_MORE_FILES);
    ASSERT_EQ(findFirst("D:VESKDIF.002", 0, dta), OK);
    EXPECT_EQ(dta.bytes[0x15], ATTR_ARCHIVE | ATTR_READONLY);
    // Three failures, three codes: a wildcard without matches, a plain name that is missing, and a
    // directory part that is missing.
    EXPECT_EQ(findFirst("D:*.XYZ", 0, dta), ERR_NO_MORE_FILES);
    EXPECT_EQ(findFirst("D:NONE.TXT", 0, dta), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(findFirst("D:\\NODIR\\*.*", 0, dta), ERR_PATH_NOT_FOUND);
    // An area that no findFirst has filled holds no search, so findNext reports the end.
    FindArea blank{};
    EXPECT_EQ(findNext(blank), ERR_NO_MORE_FILES);
    // Unix would allow this deletion, since it asks for rights on the directory and not on the
    // file; DOS refuses because of the file's own attribute.
    EXPECT_EQ(pc::dos::remove("D:VESKDIF.002"), ERR_ACCESS_DENIED);  // read-only
    EXPECT_EQ(pc::dos::open("D:VESKDIF.002", OPEN_WRITE).err, ERR_ACCESS_DENIED);
    EXPECT_EQ(pc::dos::open("D:VESKDIF.002", OPEN_READWRITE).err, ERR_ACCESS_DENIED);
    HandleResult ro = pc::dos::open("D:VESKDIF.002", OPEN_READ);
    EXPECT_EQ(ro.err, OK);
    pc::dos::close(ro.handle);
    EXPECT_EQ(getAttributes("D:SUB").attr, ATTR_DIRECTORY);
}

// Whatever makes a find first fail, it ends the search the area held: the
// find next after it gives 18, never the next name of the search before.
TEST(Find, AFindFirstThatFailsEndsTheSearchBeforeIt) {
    pctest::TempDir t;
    t.write("a.txt", "");
    t.write("b.txt", "");
    pc::TestMachine m({"--drive=D:" + t.path(), "--drive=E:" + t.path() + "/gone"});
    struct Case { const char* pattern; uint16_t err; };
    for (const Case& c : {Case{"D:*.XYZ", ERR_NO_MORE_FILES}, Case{"D:NONE.TXT", ERR_FILE_NOT_FOUND},
                          Case{"D:\\NODIR\\*.*", ERR_PATH_NOT_FOUND}, Case{"Q:*.*", ERR_INVALID_DRIVE},
                          Case{"D:\\", ERR_NO_MORE_FILES}, Case{"E:*.*", ERR_NOT_READY}}) {
        SCOPED_TRACE(c.pattern);
        // Each case starts from a fresh area, so one failed search cannot hide the effect of
        // another.
        FindArea dta{};
        // This finds the first of two matches and leaves the second pending. If a failing
        // findFirst left the area alone, the next findNext would return that second name with OK.
        ASSERT_EQ(findFirst("D:*.TXT", 0, dta), OK);
        EXPECT_EQ(findFirst(c.pattern, 0, dta), c.err);
        EXPECT_EQ(findNext(dta), ERR_NO_MORE_FILES);
        EXPECT_EQ(findNext(dta), ERR_NO_MORE_FILES);
    }
}

TEST(Drives, DirectoriesRenameAndDelete) {
    pctest::TempDir t;
    t.write("a.txt", "a");
    // Both letters lead to the same directory, so the refused rename from D: to E: shows that
    // drive letters are compared, not host places.
    pc::TestMachine m({"--drive=D:" + t.path(), "--drive=E:" + t.path()});
    EXPECT_EQ(pc::dos::mkdir("D:\\NEW"), OK);
    EXPECT_EQ(pc::dos::mkdir("D:\\new"), ERR_ACCESS_DENIED);
    EXPECT_EQ(pc::dos::mkdir("D:\\X\\Y"), ERR_PATH_NOT_FOUND);
    EXPECT_EQ(pc::dos::rename("D:A.TXT", "D:\\NEW\\B.TXT"), OK);
    EXPECT_EQ(t.read("NEW/B.TXT"), "a");
    EXPECT_EQ(pc::dos::rename("D:A.TXT", "D:C.TXT"), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(pc::dos::rename("D:\\NEW\\B.TXT", "E:C.TXT"), ERR_NOT_SAME_DEVICE);
    EXPECT_EQ(pc::dos::rmdir("D:\\NEW"), ERR_ACCESS_DENIED);  // not empty
    EXPECT_EQ(pc::dos::chdir("D:\\NEW"), OK);
    // The chdir named D: and changed only D:'s directory; the current drive is still C:, so D: has
    // to be asked for by its number, 4.
    EXPECT_EQ(curdir(4).dir, "NEW");
    // "D:B.TXT" is looked up in D:'s current directory, NEW. This empties NEW, so the refusal that
    // follows can only be due to its being current.
    EXPECT_EQ(pc::dos::remove("D:B.TXT"), OK);
    EXPECT_EQ(pc::dos::rmdir("D:\\NEW"), ERR_CURRENT_DIR);
    EXPECT_EQ(pc::dos::chdir("D:\\"), OK);
    EXPECT_EQ(pc::dos::rmdir("D:\\NEW"), OK);
    EXPECT_EQ(pc::dos::rmdir("D:\\NEW"), ERR_PATH_NOT_FOUND);
    EXPECT_EQ(pc::dos::chdir("D:\\NOWHERE"), ERR_PATH_NOT_FOUND);
}

TEST(Drives, FileTimesCopyAndFreeSpaceFitsSixteenBits) {
    pctest::TempDir t;
    t.write("f.txt", "x");
    pc::TestMachine m({"--drive=D:" + t.path()});
    HandleResult h = pc::dos::open("D:F.TXT", OPEN_READWRITE);
    // DOS packs the time as hours, minutes and half seconds: 13:45 with 10 is 13:45:20. The date
    // holds years since 1980, month and day: 11, 7 and 4 for 4 July 1991.
    uint16_t time = uint16_t(13 << 11 | 45 << 5 | 10), date = uint16_t((1991 - 1980) << 9 | 7 << 5 | 4);
    EXPECT_EQ(setFileTime(h.handle, time, date), OK);
    FileTime ft = getFileTime(h.handle);
    EXPECT_EQ(ft.time, time);
    EXPECT_EQ(ft.date, date);
    pc::dos::close(h.handle);
    DiskFree f = diskFree(4);
    ASSERT_EQ(f.err, OK);
    EXPECT_EQ(f.bytesPerSector, 512);
    // 64 sectors of 512 bytes make clusters of at most 32 KiB. Even 65535 of them come to
    // 2147450880 bytes, which fits in 32 bits.
    EXPECT_LE(f.sectorsPerCluster, 64);
    EXPECT_GT(f.totalClusters, 0);
    EXPECT_LE(f.freeClusters, f.totalClusters);
    // capacity in 32 bits cannot overflow
    EXPECT_LE(uint64_t(f.totalClusters) * f.sectorsPerCluster * f.bytesPerSector, 0xFFFFFFFFull);
}

TEST(Drives, HostDeviceNodesAreWrittenToButNeverTruncatedOrRemoved) {
    pctest::TempDir t;
    ASSERT_EQ(mkfifo(t.file("pipe").c_str(), 0666), 0);
    // A character device of our own where we may make one (the null device),
    // so that a fault here can never remove the system's.
    bool ownNode = mknod(t.file("nulldev").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    pc::TestMachine m({"--drive=D:" + t.path(), "--drive=V:/dev"});
    // Making a device node needs privileges. Without them the test writes to the system's null
    // device through V:, which bears writing without harm.
    std::string dev = ownNode ? "D:NULLDEV" : "V:\\NULL";
    // Both ways in are tried, because create would empty a regular file of that name and must not
    // do so to a device.
    for (bool viaCreate : {false, true}) {
        HandleResult h = viaCreate ? create(dev) : pc::dos::open(dev, OPEN_WRITE);
        ASSERT_EQ(h.err, OK) << viaCreate;
        EXPECT_TRUE(isDevice(h.handle)) << viaCreate;
        EXPECT_EQ(pc::dos::write(h.handle, "gone", 4).count, 4u);
        EXPECT_EQ(pc::dos::write(h.handle, "", 0).err, OK);   // no truncation of a device
        EXPECT_EQ(seek(h.handle, 5, SEEK_FROM_START).err, OK);
        pc::dos::close(h.handle);
    }
    // Only nodes made by this test are listed. The system's null device must never get here, since
    // a remove that wrongly worked would delete it.
    std::vector<std::string> nodes = {"D:PIPE"};
    if (ownNode) nodes.push_back("D:NULLDEV");
    for (const std::string& node : nodes) {
        EXPECT_EQ(pc::dos::remove(node), ERR_ACCESS_DENIED) << node;
        EXPECT_EQ(pc::dos::rename(node, node + "2"), ERR_ACCESS_DENIED) << node;
    }
    EXPECT_TRUE(t.exists("pipe"));
    if (ownNode) {
        EXPECT_TRUE(t.exists("nulldev"));
    }
    // A pipe nobody reads does not hang the open; a regular file is no device.
    EXPECT_NE(create("D:PIPE").err, OK);
    HandleResult f = create("D:PLAIN.TXT");
    EXPECT_FALSE(isDevice(f.handle));
    pc::dos::close(f.handle);
    EXPECT_EQ(pc::dos::remove("D:PLAIN.TXT"), OK);
}

// Every function reads a name as DOS does: cut to 8.3 and folded, refused
// with 3 when DOS refuses it, and blind to host names that are no DOS names,
// so that open, the attributes and the search always agree.
TEST(Drives, EveryFunctionReadsANameAlike) {
    pctest::TempDir t;
    // The only file here whose host name is a DOS name. The other three entries exist on the host
    // but have an overlong part or two dots.
    t.write("LONGFILE.TXT", "short");
    t.write("longfilename.dat", "host only");
    t.write("a.b.c", "two dots");
    t.write("longdirectory/IN.TXT", "");
    pc::TestMachine m({"--drive=D:" + t.path()});
    struct Case { std::string name; uint16_t open, attr, find, chdir; };
    // "LONGFILENAME.TXT" is cut to LONGFILE.TXT and found. "longfilename.dat" is cut to
    // LONGFILE.DAT, which does not exist, though the host has a file of exactly the name given. A
    // wildcard is good for the search alone; the other functions refuse it as a bad path.
    const Case cases[] = {
        {"D:LONGFILENAME.TXT", OK, OK, OK, ERR_PATH_NOT_FOUND},
        {"D:longfilename.dat", ERR_FILE_NOT_FOUND, ERR_FILE_NOT_FOUND, ERR_FILE_NOT_FOUND, ERR_PATH_NOT_FOUND},
        {"D:longdirectory", ERR_FILE_NOT_FOUND, ERR_FILE_NOT_FOUND, ERR_FILE_NOT_FOUND, ERR_PATH_NOT_FOUND},
        {"D:a.b.c", ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND},
        {"D:OUT.TXT\r\n", ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND},
        {"D:X|Y.TXT", ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND},
        {"D:L*.TXT", ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND, OK, ERR_PATH_NOT_FOUND},
        {"", ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND},
        // A directory part DOS finds nothing by goes through the host's own.
        {"D:\\longdirectory\\IN.TXT", OK, OK, OK, ERR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandleResult h = pc::dos::open(c.name, OPEN_READ);
        EXPECT_EQ(h.err, c.open);
        if (h.err == OK) pc::dos::close(h.handle);
        EXPECT_EQ(getAttributes(c.name).err, c.attr);
        FindArea dta{};
        EXPECT_EQ(findFirst(c.name, ATTR_DIRECTORY, dta), c.find);
        // No row expects this to succeed, so D:'s current directory stays the root for the rows
        // that follow.
        EXPECT_EQ(pc::dos::chdir(c.name), c.chdir);
    }
    // The extension is cut as well: "txtx" becomes "txt".
    EXPECT_EQ(readAll("D:longfile.txtx"), "short");
    EXPECT_EQ(findAll("D:*.*", ATTR_DIRECTORY), (std::vector<std::string>{"LONGFILE.TXT"}));
}

// What the functions that make or change a name leave on the host: the name
// cut as DOS cuts it, never one that DOS refuses.
TEST(Drives, OnlyNamesDosWouldMakeReachTheHost) {
    pctest::TempDir t;
    t.write("LONGFILE.TXT", "short");
    t.write("longfilename.dat", "host only");
    pc::TestMachine m({"--drive=D:" + t.path()});
    struct Case { std::string name; uint8_t attr; uint16_t err; };
    // The cut keeps the case given, so "NewLongName.Html" reaches the host as "NewLongN.Htm". The
    // last two names are good ones and are refused for the attribute: create makes neither
    // directories nor volume labels.
    const Case creates[] = {
        {"D:NewLongName.Html", 0, OK},
        {"D:TWO.DOTS.TXT", 0, ERR_PATH_NOT_FOUND},
        {"D:OUT.TXT\r\n", 0, ERR_PATH_NOT_FOUND},
        {"D:Q\"Q.TXT", 0, ERR_PATH_NOT_FOUND},
        {"D:[X].TXT", 0, ERR_PATH_NOT_FOUND},
        {"D:A<B", 0, ERR_PATH_NOT_FOUND},
        {"D:A B", 0, ERR_PATH_NOT_FOUND},
        {"D:.TXT", 0, ERR_PATH_NOT_FOUND},
        {"D:DIR.X", ATTR_DIRECTORY, ERR_ACCESS_DENIED},
        {"D:VOL.X", ATTR_VOLUME, ERR_ACCESS_DENIED},
    };
    for (const Case& c : creates) {
        HandleResult h = create(c.name, c.attr);
        EXPECT_EQ(h.err, c.err) << c.name;
        if (h.err == OK) pc::dos::close(h.handle);
    }
    EXPECT_EQ(pc::dos::mkdir("D:LongDirName"), OK);
    EXPECT_EQ(pc::dos::mkdir("D:A+B"), ERR_PATH_NOT_FOUND);
    // Both spellings are cut to eight characters before they are compared, so "LONGDIRNAMES" finds
    // the directory made as "LongDirName".
    EXPECT_EQ(pc::dos::chdir("D:\\LONGDIRNAMES"), OK);
    EXPECT_EQ(curdir(4).dir, "LongDirN");
    EXPECT_EQ(pc::dos::chdir("D:\\"), OK);
    EXPECT_EQ(pc::dos::rename("D:LONGFILE.TXT", "D:RENAMEDFILE.TXT"), OK);
    EXPECT_EQ(pc::dos::rename("D:RENAMEDF.TXT", "D:X=Y"), ERR_PATH_NOT_FOUND);
    // Cut to LONGFILE.DAT, the name finds nothing, and the longer host file must still be in the
    // listing below.
    EXPECT_EQ(pc::dos::remove("D:longfilename.dat"), ERR_FILE_NOT_FOUND);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t.path())) names.push_back(e.path().filename().string());
    // The host lists a directory in no fixed order. Sorting by character code puts capitals first,
    // which is why "longfilename.dat" comes last.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LongDirN", "NewLongN.Htm", "RENAMEDF.TXT", "longfilename.dat"}));
}

TEST(Drives, AClosedHandleIsTheFirstGivenAgain) {
    pctest::TempDir t;
    t.write("F.TXT", "f");
    pc::TestMachine m({"--drive=D:" + t.path()});
    HandleResult first = pc::dos::open("D:F.TXT", OPEN_READ);
    // Handles 0 to 4 are the standard devices that every DOS program starts with, so the first
    // file opened gets 5.
    EXPECT_EQ(first.handle, 5);
    for (uint16_t h = 0; h < 5; ++h) EXPECT_EQ(pc::dos::close(h), OK);
    EXPECT_EQ(pc::dos::open("D:F.TXT", OPEN_READ).handle, 0);
    EXPECT_EQ(create("D:G.TXT").handle, 1);
    EXPECT_EQ(pc::dos::close(5), OK);
    // The lowest free handle is given, not the one closed last: 0 and 1 are taken again, so the
    // answer is 2 although 5 has just been freed.
    EXPECT_EQ(pc::dos::open("D:F.TXT", OPEN_READ).handle, 2);
}
