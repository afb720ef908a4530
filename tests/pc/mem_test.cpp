// Memory: the address space and vectors, resident reservations, far entries,
// DOS memory blocks and the heap budget; the clock and country options.
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/dos/dos.h"
#include "pc/mem.h"
#include "pc/testmachine.h"

using namespace pc::mem;

namespace {
// Written by entry() on each call, so a test can tell that farCall really reached the function and
// which code it passed.
uint16_t lastCode = 0;
// Returns code + 1, so code 7 answers 8, which cannot be mistaken for the 0xFFFF that farCall
// gives when nothing is registered.
uint16_t entry(uint16_t code, uint16_t, const void*) {
    lastCode = code;
    return uint16_t(code + 1);
}
}  // namespace

TEST(Memory, VectorsAndFarEntriesAsTheDatabaseManagerUsesThem) {
    pc::TestMachine m;
    uint16_t seg = reserveResident(2);
    ASSERT_NE(seg, 0);
    EXPECT_NE(reserveResident(1), seg);
    const char sig[] = "SIGNATURE-16BYTE";
    copyIn(seg, 0, sig, 16);
    // The 16 signature bytes fill offsets 0 to 0Fh, so the entry point comes right after them at
    // 10h.
    setVector(0x66, FarPtr{0x0010, seg});
    FarPtr v = getVector(0x66);
    EXPECT_EQ(v.seg, seg);
    EXPECT_EQ(v.off, 0x10);
    // A vector takes four bytes, offset word first: 66h * 4 = 198h holds the offset and 19Ah the
    // segment.
    EXPECT_EQ(peekWord(0, 0x66 * 4 + 2), seg);
    char back[17] = {};
    copyOut(v.seg, 0, back, 16);
    EXPECT_STREQ(back, sig);
    EXPECT_EQ(farCall(v, 7, 0, nullptr), 0xFFFF);  // nothing behind it yet
    registerFarEntry(v, entry);
    EXPECT_EQ(farCall(v, 7, 0, nullptr), 8);
    EXPECT_EQ(lastCode, 7);
    // FFFF:0010 is linear 100000h, which becomes address 0. The word is stored low byte first, so
    // EFh lands there.
    pokeWord(0xFFFF, 0x0010, 0xBEEF);  // wraps at 1 MiB
    EXPECT_EQ(peek(0, 0), 0xEF);
}

// The inner scope destroys the first machine before the second is built; neither the vector nor
// the registered entry may survive that.
TEST(Memory, AFreshMachineForgetsTheLastOne) {
    {
        pc::TestMachine m;
        setVector(0x66, FarPtr{1, 2});
        registerFarEntry(FarPtr{1, 2}, entry);
    }
    pc::TestMachine m;
    EXPECT_NE(getVector(0x66).seg, 2);
    EXPECT_EQ(farCall(FarPtr{1, 2}, 1, 0, nullptr), 0xFFFF);
}

TEST(Memory, DosBlocks) {
    pc::TestMachine m({"--memory=64K"});
    auto a = pc::dos::allocate(0x400);  // 16 KiB
    ASSERT_EQ(a.err, 0);
    auto b = pc::dos::allocate(0x400);
    ASSERT_EQ(b.err, 0);
    // 64 KiB is 1000h paragraphs; two blocks of 400h leave 800h as the largest free run.
    auto big = pc::dos::allocate(0x1000);
    EXPECT_EQ(big.err, 8);
    EXPECT_EQ(big.largest, 0x800);
    EXPECT_EQ(pc::dos::resize(a.segment, 0x200).err, 0);
    // Block b still starts 400h paragraphs after a, so a can grow back to 400h but not to 500h.
    EXPECT_EQ(pc::dos::resize(a.segment, 0x500).largest, 0x400);
    EXPECT_EQ(pc::dos::release(b.segment), 0);
    EXPECT_EQ(pc::dos::release(b.segment), 9);
    // A00h is more than the 800h tail, so this works only if b's freed space joins the free space
    // on both sides of it.
    EXPECT_EQ(pc::dos::resize(a.segment, 0xA00).err, 0);
}

TEST(Memory, AllocationStrategies) {
    pc::TestMachine m({"--memory=64K"});   // paragraphs 1000h to 2000h
    using namespace pc::dos;
    // Free gaps of 80h at 1100h, 40h at 1280h and C40h at 13C0h.
    uint16_t at[5];
    for (int i = 0; i < 5; ++i) at[i] = allocate(i == 1 ? 0x80 : i == 3 ? 0x40 : 0x100).segment;
    ASSERT_EQ(at[4], 0x12C0);
    ASSERT_EQ(release(at[1]), 0);
    ASSERT_EQ(release(at[3]), 0);
    ASSERT_EQ(allocate(0x1000).largest, 0xC40);
    struct Case { uint8_t strategy; uint16_t segment; };
    const Case cases[] = {{FIRST_FIT, 0x1100}, {BEST_FIT, 0x1280}, {LAST_FIT, 0x2000 - 0x30}};
    EXPECT_EQ(allocStrategy(), FIRST_FIT);
    // Each block is released again, so every strategy meets the same gaps. For 30h paragraphs,
    // first fit takes the 80h gap, best fit the tighter 40h one, and last fit the top end of
    // memory, 1FD0h.
    for (const Case& c : cases) {
        ASSERT_EQ(setAllocStrategy(c.strategy), 0);
        EXPECT_EQ(allocStrategy(), c.strategy);
        AllocResult r = allocate(0x30);
        EXPECT_EQ(r.segment, c.segment) << int(c.strategy);
        EXPECT_EQ(release(r.segment), 0);
    }
    // A refused strategy leaves the current one in place, so the allocations below still run with
    // LAST_FIT.
    EXPECT_EQ(setAllocStrategy(3), ERR_INVALID_FUNCTION);
    EXPECT_EQ(allocStrategy(), LAST_FIT);
    EXPECT_EQ(allocate(0xC40).segment, 0x13C0);   // a gap's whole size fits from its top too
    // With the C40h gap taken, the largest one left is 80h, one paragraph too small.
    EXPECT_EQ(allocate(0x81).err, 8);
}

TEST(Memory, HeapBudget) {
    pc::TestMachine m({"--memory=1000"});
    EXPECT_EQ(freeBytes(), 1000u);
    void* p = heapAllocate(600);
    ASSERT_NE(p, nullptr);
    // Only 400 bytes remain. The refused request must not be charged to the budget, as the next
    // check shows.
    EXPECT_EQ(heapAllocate(600), nullptr);
    EXPECT_EQ(freeBytes(), 400u);
    heapRelease(p);
    heapRelease(nullptr);
    EXPECT_EQ(freeBytes(), 1000u);
}

TEST(Clock, FixedDateTimeAndCountry) {
    pc::TestMachine m({"--date=1992-02-29", "--time=23:59:58", "--date-order=dmy"});
    pc::dos::Date d = pc::dos::getDate();
    EXPECT_EQ(d.year, 1992);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(d.dayOfWeek, 6);  // a Saturday
    pc::dos::Time t = pc::dos::getTime();
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.second, 58);
    EXPECT_EQ(pc::dos::country().dateOrder, 1);
    // At about 18.2 ticks a second, 23:59:58 is roughly 1573000 ticks after midnight.
    EXPECT_GT(pc::clock::ticks(), 1570000u);
    for (const char* bad : {"--date=1993-02-29", "--date=92-1-1", "--time=24:00:00", "--date-order=ydm",
                            "--memory=lots", "--db-int=1FF", "--drive=CX", "--frobnicate"})
        EXPECT_THROW(pc::TestMachine({bad}), std::invalid_argument) << bad;
}
