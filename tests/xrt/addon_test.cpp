// The add-on library's helpers (number and hexadecimal conversions, DOS memory
// blocks) and the extension interface's parameter access, on the PC
// stand-in's test machine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pc/dos/dos.h"
#include "pc/testmachine.h"
#include "xrt/addon.h"
#include "xrt/extend.h"

namespace {
// Checks the conversions at the edges of their ranges, and the block and parameter routines
// against a test machine. The block tests depend on order: each expected segment follows from what
// was allocated and freed before it. Parameters are tested by LOOK, which runs as an extension
// routine and leaves what it saw in seen.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
}  // namespace

TEST(Addon, NumberToIntTakesTheWholePartAndRefusesWhatDoesNotFit) {
    struct Case { double v; bool ok; int16_t out; };
    // The range applies after the fraction is dropped: 32767.99 becomes 32767 and -32768.5 becomes
    // -32768, which fit, while 32768 does not.
    const Case cases[] = {
        {0, true, 0}, {5.9, true, 5}, {-5.9, true, -5}, {32767.99, true, 32767},
        {-32768.5, true, -32768}, {32768, false, 0}, {-32769, false, 0}, {1e300, false, 0},
        {NaN, false, 0}, {INF, false, 0}, {-INF, false, 0},
    };
    for (const Case& c : cases) {
        // 99 is the result of no case, so finding it afterwards shows that a refused number leaves
        // out untouched.
        int16_t out = 99;
        EXPECT_EQ(xrt::numberToInt(c.v, out), c.ok) << c.v;
        EXPECT_EQ(out, c.ok ? c.out : 99) << c.v;
    }
    EXPECT_EQ(xrt::intToNumber(-2), -2.0);
    EXPECT_EQ(xrt::intToNumber(0x0203), 515.0);
}

TEST(Addon, HexadecimalTextOfOneToFourDigits) {
    struct Case { const char* text; int32_t value; };
    // Four digits reach 0xFFFF = 65535, so the result needs more than 16 signed bits and -1 stays
    // free to mean refused. Blanks, signs and a 0x prefix are refused, not skipped.
    const Case cases[] = {
        {"0", 0}, {"9F3A", 0x9F3A}, {"9f3a", 0x9F3A}, {"FFFF", 0xFFFF}, {"00A", 10},
        {"", -1}, {"12345", -1}, {"12G4", -1}, {" 12", -1}, {"12 ", -1}, {"-1", -1}, {"0x1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(xrt::hexToNumber(c.text), c.value) << c.text;
    EXPECT_EQ(xrt::hexToNumber(nullptr), -1);
}

TEST(Addon, BlocksComeFromTheTopOfMemoryAndOnlyThoseAreFreed) {
    pc::TestMachine m;
    uint16_t a = xrt::allocateBlock(100);   // 100 div 16 + 1 = 7 paragraphs
    EXPECT_EQ(a, 0xA000 - 7);
    // 16 div 16 + 1 = 2: an exact multiple of 16 still gets the extra paragraph.
    uint16_t b = xrt::allocateBlock(16);    // 2 paragraphs, just below
    EXPECT_EQ(b, a - 2);
    EXPECT_EQ(pc::dos::allocStrategy(), pc::dos::FIRST_FIT);   // put back
    EXPECT_EQ(xrt::allocateBlock(0), 0);
    EXPECT_EQ(xrt::allocateBlock(-16), 0);
    // 0xFFFF0 div 16 + 1 = 65536, one more than a 16-bit paragraph count can hold.
    EXPECT_EQ(xrt::allocateBlock(0xFFFF0), 0);               // 65536 paragraphs
    EXPECT_EQ(xrt::allocateBlock(0x7FFFFFFF), 0);
    EXPECT_EQ(xrt::allocateBlock(600 * 1024), 0);           // more than there is

    // A block the library did not hand out is not freed, even a live one.
    pc::dos::AllocResult own = pc::dos::allocate(4);
    ASSERT_EQ(own.err, 0);
    EXPECT_EQ(xrt::freeBlock(own.segment), -1);
    EXPECT_EQ(pc::dos::release(own.segment), 0);
    EXPECT_EQ(xrt::freeBlock(xrt::dataSegment()), -1);
    // Lies inside the first block; a block is known by its starting segment alone.
    EXPECT_EQ(xrt::freeBlock(uint16_t(a + 1)), -1);
    EXPECT_EQ(xrt::freeBlock(a), 0);
    EXPECT_EQ(xrt::freeBlock(a), -1);                       // freed already
    EXPECT_EQ(xrt::freeBlock(b), 0);
    // The same address as at first, which needs both blocks to have been given back.
    EXPECT_EQ(xrt::allocateBlock(100), a);                  // the top is free again

    // With the last-fit strategy set by someone else, it stays set.
    ASSERT_EQ(pc::dos::setAllocStrategy(pc::dos::LAST_FIT), 0);
    EXPECT_NE(xrt::allocateBlock(16), 0);
    EXPECT_EQ(pc::dos::allocStrategy(), pc::dos::LAST_FIT);
}

TEST(Addon, ANewMachineForgetsTheBlocksOfTheLast) {
    uint16_t a;
    {
        pc::TestMachine m;
        a = xrt::allocateBlock(100);
        ASSERT_NE(a, 0);
    }
    pc::TestMachine m;
    // The new machine has not handed out a, so the number alone must not free it. The next
    // allocation gives that same number again, and then it can be freed.
    EXPECT_EQ(xrt::freeBlock(a), -1);
    EXPECT_EQ(xrt::allocateBlock(100), a);
    EXPECT_EQ(xrt::freeBlock(a), 0);
}

TEST(Addon, TheRunTimesDataSegmentIsItsOwnBlock) {
    pc::TestMachine m;
    ASSERT_TRUE(xrt::startRunTime());
    uint16_t ds = xrt::dataSegment();
    EXPECT_NE(ds, 0);
    EXPECT_EQ(xrt::dataSegment(), ds);
    EXPECT_EQ(pc::dos::release(ds), 0);   // it is a DOS block
    // With 32K the start fails, and dataSegment() must then give 0 and not the segment of the
    // machine before.
    pc::TestMachine small({"--memory=32K"});
    EXPECT_FALSE(xrt::startRunTime());
    EXPECT_EQ(xrt::dataSegment(), 0);
}

namespace {
// LOOK has no parameters or result of its own, so it reports through this variable.
std::vector<std::string> seen;
void LOOK() {
    seen.clear();
    // Runs from 0 to one past the last parameter, to include a number out of range at each end:
    // five parameters give seven entries.
    for (uint16_t n = 0; n <= xrt::paramCount() + 1; ++n) {
        int16_t i = 0;
        int32_t l = 0;
        const char* t = xrt::paramText(n);
        seen.push_back(std::to_string(int(xrt::paramType(n))) + (xrt::paramInt(n, i) ? " i" + std::to_string(i) : "") +
                       (xrt::paramLong(n, l) ? " l" + std::to_string(l) : "") + (t ? std::string(" t") + t : ""));
    }
}
}  // namespace

TEST(Extend, ParametersByNumberTypeAndValue) {
    pc::TestMachine m;
    using xrt::Value;
    Value r = xrt::callExtension(LOOK, {Value::ofText("ab"), Value::ofNumber(70000.5), Value::ofNumber(-3),
                                        Value::ofLogical(true), Value{}});
    EXPECT_EQ(r.type, xrt::Type::None);
    // 70000.5 shows a long but no int, because 70000 does not fit 16 bits; -3 shows both. The
    // empty value in fifth place reports type 0, the same as the numbers out of range.
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1 tab", "2 l70000", "2 i-3 l-3", "3", "0", "0"}));
}
