// DOS and memory routines: HEXSTR's widths, ALLOCATE and DEALLOC in pairs,
// and DOSFUNC with functions the stand-in's DOS offers and those it refuses,
// addresses in and outside its memory, and register texts it cannot read.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/dos/dos.h"
#include "pc/testmachine.h"
#include "pc/mem.h"
#include "xbase/routines.h"
#include "xbase_support.h"
#include "xrt/extend.h"

using namespace xbtest;

namespace {

// A register text from the eight values.
std::string regs(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t si = 0,
                 uint16_t di = 0, uint16_t ds = 0, uint16_t es = 0) {
    std::string t;
    // The order here is the layout that field() and the register indexes rely on: eight values of
    // four digits, 32 characters. HEXSTR reuses one buffer, so each result is appended before the
    // next call.
    for (uint16_t v : {ax, bx, cx, dx, si, di, ds, es}) t += HEXSTR(v);
    return t;
}

// Register i starts at character 4 * i: DX, index 3, is characters 12 to 15. The text must reach
// that far, or substr throws.
uint16_t field(const std::string& text, int i) { return uint16_t(std::stoul(text.substr(size_t(i) * 4, 4), nullptr, 16)); }

struct DosCall {
    std::string text;
    double flags;
};

// The routine changes its arguments in place, so both are read back after the call. The default -1
// has its lowest bit set: a flags number that was never written looks like a set carry and fails
// the checks for success.
DosCall dosfunc(const std::string& text, double flags = -1) {
    std::vector<xrt::Value> args = {T(text), N(flags)};
    call(DOSFUNC, args);
    return DosCall{args[0].text, args[1].number};
}

// Positions for field(), in the order in which regs() writes the values.
constexpr uint16_t AX = 0, BX = 1, CX = 2, DX = 3, SI = 4, DI = 5, DS = 6, ES = 7;

}  // namespace

// Four digits also serve a negative 16-bit value extended to 32 bits: 0xFFFF8000 is -32768 and
// gives "8000", while 0xFFFF7FFF, one lower, needs all eight.
TEST(Hexstr, FourDigitsForASixteenBitValueElseEight) {
    struct Case { uint32_t v; const char* text; };
    const Case cases[] = {
        {0, "0000"}, {0x9F3A, "9F3A"}, {0xFFFF, "FFFF"}, {0x10000, "00010000"},
        {0x12345678, "12345678"}, {0xFFFF8000, "8000"}, {0xFFFFFFFF, "FFFF"},
        {0xFFFF7FFF, "FFFF7FFF"}, {0xABCDEF01, "ABCDEF01"},
    };
    for (const Case& c : cases) EXPECT_STREQ(HEXSTR(c.v), c.text) << c.v;
    const char* a = HEXSTR(1);
    // Compares the two pointers, not the characters.
    EXPECT_EQ(HEXSTR(2), a);   // one buffer, overwritten by every call
    EXPECT_STREQ(a, "0002");
}

TEST(Memory, AllocateAndDeallocInPairs) {
    pc::TestMachine m;
    // The count is bytes / 16 + 1 paragraphs: 100 / 16 is 6, so 7, and 0xA000 - 7 = 0x9FF9. The
    // extra paragraph comes even for a multiple of 16, as 40000 / 16 = 2500 gives 2501 below.
    xrt::Value a = ext(ALLOCATE, {N(100)});   // 7 paragraphs from the top of memory
    ASSERT_EQ(a.type, xrt::Type::Text);
    EXPECT_EQ(a.text, "9FF9");
    xrt::Value b = ext(ALLOCATE, {N(40000)});   // 2501 paragraphs, below it
    EXPECT_EQ(b.text, HEXSTR(0x9FF9 - 2501));
    EXPECT_TRUE(ext(DEALLOC, {a}).logical);
    EXPECT_FALSE(ext(DEALLOC, {a}).logical);                 // freed already
    EXPECT_EQ(b.text, "9634");
    EXPECT_TRUE(ext(DEALLOC, {T("9634")}).logical);
    EXPECT_EQ(ext(ALLOCATE, {N(100)}).text, "9FF9");         // the same place again
    // The gap left at 9FF9 is taken again by the line before, so this block goes under it: 0x9FF9
    // - 313 = 0x9EC0.
    EXPECT_EQ(ext(ALLOCATE, {N(5000)}).text, "9EC0");         // 313 paragraphs below it
    EXPECT_TRUE(ext(DEALLOC, {T("9ec0")}).logical);          // in either case

    // A failed ALLOCATE still returns a text, an empty one, so the caller sees no change of type.
    // 700000 bytes exceed the 655360 below segment A000.
    struct Case { const char* what; std::vector<xrt::Value> params; };
    const std::vector<Case> empty = {
        {"0 bytes", {N(0)}}, {"no parameter", {}}, {"a negative count", {N(-1)}},
        {"more than there is", {N(700000)}}, {"a text", {T("100")}},
    };
    for (const Case& c : empty) {
        xrt::Value r = ext(ALLOCATE, c.params);
        EXPECT_EQ(r.type, xrt::Type::Text) << c.what;
        EXPECT_EQ(r.text, "") << c.what;
    }
    // 9FF9 is allocated while these run, so "09FF9" and the number 0x9FF9 are refused for their
    // form, not because the block is unknown.
    const std::vector<Case> refused = {
        {"never allocated", {T("1234")}}, {"no parameter", {}}, {"not hexadecimal", {T("9FZ9")}},
        {"five digits", {T("09FF9")}}, {"empty", {T("")}}, {"a number", {N(0x9FF9)}},
        {"the run time's data", {T(HEXSTR(xrt::dataSegment()))}},
    };
    for (const Case& c : refused) {
        xrt::Value r = ext(DEALLOC, c.params);
        EXPECT_EQ(r.type, xrt::Type::Logical) << c.what;
        EXPECT_FALSE(r.logical) << c.what;
    }
    // Succeeds only because none of the refused calls above freed the block.
    EXPECT_TRUE(ext(DEALLOC, {T("9FF9")}).logical);
}

TEST(Dosfunc, VersionDateDriveAndFreeSpace) {
    pc::TestMachine m({"--date=1991-03-14", "--time=10:20:30"});
    DosCall v = dosfunc("30001111222233334444555566667777");
    // AX 1E03 is AL 3, the major version, and AH 0x1E = 30, the minor one. The registers from DX
    // on come back as given.
    EXPECT_EQ(v.text, "1E03000000003333444455556666" "7777");   // DOS 3.30; BX, CX 0
    EXPECT_EQ(int(v.flags) & 1, 0);
    // Bit 1 and the interrupt flag 0x0200 are set and the carry, bit 0, is clear; a refused call
    // gives 0x0203 instead.
    EXPECT_EQ(v.flags, 0x0202);

    DosCall d = dosfunc(regs(0x2A00));
    EXPECT_EQ(field(d.text, CX), 1991);
    // DH is the month 3, DL the day 14.
    EXPECT_EQ(field(d.text, DX), 0x030E);
    // AH keeps the function number; AL counts the weekday from Sunday = 0.
    EXPECT_EQ(field(d.text, AX), 0x2A04);   // a Thursday
    DosCall t = dosfunc(regs(0x2C00));
    // CH is the hour 10, CL the minute 20. Of DX only the high byte, the seconds, is compared, not
    // the hundredths below it.
    EXPECT_EQ(field(t.text, CX), 0x0A14);
    EXPECT_EQ(field(t.text, DX) >> 8, 30);

    DosCall drive = dosfunc(regs(0x1900));
    // This function counts drives from 0 = A:, but 36h below counts from 1, so there C: is 3 and
    // Z: is 26.
    EXPECT_EQ(field(drive.text, AX), 0x1902);   // C:
    DosCall space = dosfunc(regs(0x3600, 0, 0, 3));
    EXPECT_NE(field(space.text, AX), 0xFFFF);
    EXPECT_EQ(field(space.text, CX), 512);
    DosCall none = dosfunc(regs(0x3600, 0, 0, 26));   // Z: is not mapped
    EXPECT_EQ(field(none.text, AX), 0xFFFF);
}

TEST(Dosfunc, ZeroSegmentsKeepTheRunTimesAndComeBackAsDosLeftThem) {
    pc::TestMachine m;
    uint16_t ds = xrt::dataSegment();
    // Were the run time's segment itself 0, the checks below could not tell a replaced zero from
    // one left alone.
    ASSERT_NE(ds, 0);
    DosCall c = dosfunc(regs(0x3000));
    EXPECT_EQ(field(c.text, DS), ds);
    EXPECT_EQ(field(c.text, ES), ds);
    // The current directory of C: into DS:SI with DS 0000: the run time's data.
    DosCall dir = dosfunc(regs(0x4700, 0, 0, 3, 0x0100));
    EXPECT_EQ(int(dir.flags) & 1, 0);
    char got[64];
    pc::mem::copyOut(ds, 0x0100, got, 64);
    EXPECT_EQ(std::string(got), pc::dos::curdir(3).dir);
    // Given segments are used as they are, and come back unchanged.
    DosCall given = dosfunc(regs(0x3000, 0, 0, 0, 0, 0, 0x2345, 0x3456));
    EXPECT_EQ(field(given.text, DS), 0x2345);
    EXPECT_EQ(field(given.text, ES), 0x3456);
}

TEST(Dosfunc, FilesThroughTheStandInsMemory) {
    TempDir dir;
    pc::TestMachine m({"--drive=D:" + dir.path()});
    xrt::Value block = ext(ALLOCATE, {N(512)});   // 33 paragraphs
    // 512 / 16 + 1 = 33 = 0x21 paragraphs, and 0xA000 - 0x21 = 0x9FDF.
    ASSERT_EQ(block.text, "9FDF");
    uint16_t seg = 0x9FDF;
    const char name[] = "D:\\NEW.TXT";
    // sizeof includes the terminating zero that DOS needs to find the end of the name. The block
    // holds the name at 0, the data at 0x80, the search mask at 0x100 and the transfer area at
    // 0x180.
    pc::mem::copyIn(seg, 0, name, sizeof name);
    pc::mem::copyIn(seg, 0x80, "hello", 5);
    DosCall created = dosfunc(regs(0x3C00, 0, 0, 0, 0, 0, seg));
    ASSERT_EQ(int(created.flags) & 1, 0) << created.text;
    uint16_t handle = field(created.text, AX);
    // BX is the handle, CX the byte count and DS:DX the data; AX returns the number of bytes
    // written.
    DosCall wrote = dosfunc(regs(0x4000, handle, 5, 0x80, 0, 0, seg));
    EXPECT_EQ(field(wrote.text, AX), 5);
    // Closed before the file is read from the host side.
    EXPECT_EQ(int(dosfunc(regs(0x3E00, handle)).flags) & 1, 0);
    EXPECT_EQ(dir.read("NEW.TXT"), "hello");
    // Find first with the stand-in's own transfer area, then one of ours.
    const char mask[] = "D:*.TXT";
    pc::mem::copyIn(seg, 0x100, mask, sizeof mask);
    EXPECT_EQ(int(dosfunc(regs(0x1A00, 0, 0, 0x180, 0, 0, seg)).flags) & 1, 0);
    DosCall found = dosfunc(regs(0x4E00, 0, 0, 0x100, 0, 0, seg));
    ASSERT_EQ(int(found.flags) & 1, 0);
    char entry[13];
    // The found name lies at offset 0x1E of the search record: up to 12 characters and a zero.
    pc::mem::copyOut(seg, 0x180 + 0x1E, entry, 13);
    EXPECT_STREQ(entry, "NEW.TXT");
    DosCall next = dosfunc(regs(0x4F00));
    EXPECT_EQ(int(next.flags) & 1, 1);
    EXPECT_EQ(field(next.text, AX), pc::dos::ERR_NO_MORE_FILES);
    DosCall dta = dosfunc(regs(0x2F00));
    EXPECT_EQ(field(dta.text, ES), seg);
    EXPECT_EQ(field(dta.text, BX), 0x180);
}

// A find first that fails, however (no match, a name outside the memory, a
// name without its zero), ends the search in the transfer area: the find
// next after it gives 18 and the area keeps the last name found.
TEST(Dosfunc, AFindFirstThatFailsEndsTheSearchBeforeIt) {
    TempDir dir;
    // Two matches are needed: after A.TXT a search still alive would find B.TXT, so the error from
    // find next shows that it has ended.
    dir.write("A.TXT", "");
    dir.write("B.TXT", "");
    pc::TestMachine m({"--drive=D:" + dir.path()});
    uint16_t ds = xrt::dataSegment();
    const char all[] = "D:*.TXT", none[] = "D:*.XYZ";
    pc::mem::copyIn(ds, 0x000, all, sizeof all);
    pc::mem::copyIn(ds, 0x010, none, sizeof none);
    for (uint16_t at = 0x100; at < 0x181; ++at) pc::mem::poke(ds, at, 'N');   // no zero within 128
    pc::mem::poke(0xFFFF, 0x000F, 'N');   // the last byte of the 1 MiB, no zero after it
    struct Case { const char* what; uint16_t dx, dsField, err; };
    // A dsField of 0 stands for the run time's data segment, where the masks were put; only the
    // second case gives a segment of its own.
    for (const Case& c : {Case{"no match", 0x010, 0, pc::dos::ERR_NO_MORE_FILES},
                          Case{"a name outside the memory", 0x000F, 0xFFFF, 9},
                          Case{"a name without its zero", 0x100, 0, pc::dos::ERR_PATH_NOT_FOUND}}) {
        SCOPED_TRACE(c.what);
        // Each round sets the transfer area and starts a search that succeeds, so no case depends
        // on how the one before it ended.
        ASSERT_EQ(int(dosfunc(regs(0x1A00, 0, 0, 0x200)).flags) & 1, 0);
        ASSERT_EQ(int(dosfunc(regs(0x4E00, 0, 0, 0x000)).flags) & 1, 0);
        DosCall first = dosfunc(regs(0x4E00, 0, 0, c.dx, 0, 0, c.dsField));
        EXPECT_EQ(int(first.flags) & 1, 1);
        EXPECT_EQ(field(first.text, AX), c.err);
        DosCall next = dosfunc(regs(0x4F00));
        EXPECT_EQ(int(next.flags) & 1, 1);
        EXPECT_EQ(field(next.text, AX), pc::dos::ERR_NO_MORE_FILES);
        char name[13];
        pc::mem::copyOut(ds, 0x200 + 0x1E, name, sizeof name);
        // B.TXT here would mean that find next had gone on with the old search.
        EXPECT_STREQ(name, "A.TXT");
    }
}

TEST(Dosfunc, AddressesOutsideTheMemoryAreRefused) {
    pc::TestMachine m;
    pc::mem::poke(0xFFFF, 0x000E, 'A');   // the last two bytes of the 1 MiB: "A" and no zero after it
    pc::mem::poke(0xFFFF, 0x000F, 'B');
    struct Case { const char* what; std::string text; };
    // The memory ends at 0x100000. The write buffer starts at 0xFFFE0, which leaves 0x20 bytes for
    // the 0x21 asked for; the directory buffer of 64 bytes starts at 0xFFFC1 and would end one
    // byte too far.
    const Case cases[] = {
        {"a name that runs past the end", regs(0x3900, 0, 0, 0x000E, 0, 0, 0xFFFF)},
        {"a read buffer past the end", regs(0x3F00, 0, 0x20, 0xFFF0, 0, 0, 0xFFFF)},
        {"a write buffer past the end", regs(0x4000, 1, 0x21, 0x0000, 0, 0, 0xFFFE)},
        {"a country buffer past the end", regs(0x3800, 0, 0, 0x0000, 0, 0, 0xFFFE)},
        {"a directory buffer past the end", regs(0x4700, 0, 0, 3, 0xFFC1, 0, 0xF000)},
        {"a transfer area past the end", regs(0x1A00, 0, 0, 0xFFE0, 0, 0, 0xFFFF)},
        {"a rename target past the end", regs(0x5600, 0, 0, 0x0000, 0, 0x000E, 0x1000, 0xFFFF)},
    };
    for (const Case& c : cases) {
        DosCall r = dosfunc(c.text);
        EXPECT_EQ(int(r.flags) & 1, 1) << c.what;
        EXPECT_EQ(field(r.text, AX), 9) << c.what;
    }
    // The same buffer just inside the memory is taken.
    DosCall inside = dosfunc(regs(0x3800, 0, 0, 0xFFDE, 0, 0, 0xF000));
    // F000:FFDE is 0xFFFDE, and the 34 bytes of country data end exactly at 0x100000.
    EXPECT_EQ(int(inside.flags) & 1, 0);
    // Offset 0x0D of the country data is the time separator, which proves that the buffer was
    // filled.
    EXPECT_EQ(pc::mem::peek(0xF000, 0xFFDE + 0x0D), ':');
}

TEST(Dosfunc, FunctionsTheStandInDoesNotOfferAreRefusedAndTheProgramGoesOn) {
    pc::TestMachine m;
    uint16_t ds = xrt::dataSegment();
    // AH is the function and AL its subfunction, so 0x5702 and 0x3801 are refused for AL alone.
    // Several of these would end the program or change its memory if they were carried out.
    const uint16_t refused[] = {0x0000, 0x2523, 0x3100, 0x4B00, 0x4C00, 0x4800, 0x4900, 0x4A00,
                                0x5801, 0x0100, 0x0941, 0x2B00, 0x4301, 0x5700 | 2, 0x3800 | 1, 0xFF00};
    // Saved because 0x2523 asks DOS to replace this very vector.
    pc::mem::FarPtr vector23 = pc::mem::getVector(0x23);
    for (uint16_t ax : refused) {
        DosCall r = dosfunc(regs(ax, 0x1111, 0x2222, 0x3333));
        EXPECT_EQ(int(r.flags) & 1, 1) << std::hex << ax;
        EXPECT_TRUE(field(r.text, AX) == 1 || (ax == 0x3801 && field(r.text, AX) == 2)) << std::hex << ax;
        // Everything after AX comes back as given, with the zero DS and ES filled in by the run
        // time's segment.
        EXPECT_EQ(r.text.substr(4), regs(0, 0x1111, 0x2222, 0x3333, 0, 0, ds, ds).substr(4)) << std::hex << ax;
    }
    EXPECT_EQ(pc::mem::getVector(0x23).seg, vector23.seg);
    // 0x5801 would have set another allocation strategy.
    EXPECT_EQ(pc::dos::allocStrategy(), pc::dos::FIRST_FIT);
    EXPECT_EQ(dosfunc(regs(0x3000)).text.substr(0, 4), "1E03");   // still running
}

TEST(Dosfunc, RegisterTextsThatCannotBeReadIssueNothing) {
    pc::TestMachine m;
    // 28 zeros after a four-digit AX make the full 32 characters; substr(1) drops one to make room
    // for the "G" or to leave 31.
    const std::string zeros(28, '0');
    // axRewritten tells whether the text has room for the error code: from four characters on, AX
    // becomes 0001 and the rest stays; a shorter text is left alone.
    struct Case { const char* what; std::vector<xrt::Value> args; bool axRewritten; };
    const std::vector<Case> cases = {
        {"a field that is not hexadecimal", {T("3000" + zeros.substr(1) + "G"), N(0)}, true},
        {"a blank in a field", {T("30 0" + zeros), N(0)}, true},
        {"31 characters", {T("3000" + zeros.substr(1)), N(0)}, true},
        {"three characters", {T("300"), N(0)}, false},
        {"a number for the text", {N(0x3000), N(0)}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        std::vector<xrt::Value> args = c.args;
        call(DOSFUNC, args);
        if (!args.empty() && args[0].type == xrt::Type::Text) {
            std::string want = c.args[0].text;
            if (c.axRewritten) want.replace(0, 4, "0001");
            EXPECT_EQ(args[0].text, want) << c.what;
        }
        if (args.size() > 1) {
            // The carry is set even though no DOS call was made, so a caller that tests only the
            // flags still sees the failure.
            EXPECT_EQ(args[1].number, 0x0203) << c.what;
        }
    }
    // A longer text: the first 32 characters are the registers, the rest stays.
    DosCall longer = dosfunc("30000000000000000000000000000000 and more");
    EXPECT_EQ(longer.text.substr(0, 4), "1E03");
    EXPECT_EQ(longer.text.substr(32), " and more");
    // Without a flags number the registers still come back.
    std::vector<xrt::Value> noFlags = {T(regs(0x3000)), T("flags")};
    call(DOSFUNC, noFlags);
    EXPECT_EQ(noFlags[0].text.substr(0, 4), "1E03");
    // An argument of the wrong type is left as it was, not turned into a number.
    EXPECT_EQ(noFlags[1].text, "flags");
}
