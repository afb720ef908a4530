// The two value rules of the logical data structure loader: the bit of a
// composite character in an entity's ENEDCOMP, and a relationship's exclusion
// byte made of its two exclusion flags.
#include <gtest/gtest.h>

#include "loader/r83lds.h"

namespace {

TEST(Lds, CompositeBits) {
    struct Case {
        char c;
        uint16_t bit;
    };
    const Case cases[] = {
        {'1', 1}, {'0', 1}, {' ', 1}, {'\x01', 1},  // everything below '2'
        {'2', 2}, {'5', 16}, {'9', 256}, {':', 512}, {'@', 32768},
        // No bit fits from 'A' on, nor for the codes above 127.
        {'A', 0}, {'z', 0}, {'\x80', 0}, {'\xff', 0},
    };
    for (const Case& k : cases) EXPECT_EQ(DL_COMPOSITEBIT(k.c), k.bit) << int(uint8_t(k.c));
}

TEST(Lds, ExclusionByte) {
    struct Case {
        char m, d;
        uint8_t byte;
    };
    const Case cases[] = {
        {'N', 'N', 0}, {'Y', 'N', 16}, {'N', 'Y', 1}, {'Y', '3', 21}, {'0', '9', 43},
        {'9', '9', 187},
        // Other characters count their code minus 46, and the byte wraps.
        {'~', '~', 80}, {' ', 'N', 32},
    };
    for (const Case& k : cases) EXPECT_EQ(DL_EXCLUSIONCODE(k.m, k.d), k.byte) << k.m << k.d;
}

}  // namespace
