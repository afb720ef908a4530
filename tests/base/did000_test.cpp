// Dates in the country's order: display dates to YYYYMMDD and back.
#include <gtest/gtest.h>

#include <string>

#include "base/did000.h"
#include "pc/testmachine.h"

using namespace base;

namespace {

// Converts dates between the ten-character display form and YYYYMMDD, first with the order number
// passed in, then through the DT_ routines, which take it from the machine's country setting. This
// helper turns the unterminated buffer of dateFromYmd into a string.
std::string display(uint16_t order, std::string_view ymd, char fill = '/') {
    char out[10];
    dateFromYmd(order, ymd, fill, out);
    return std::string(out, 10);
}

TEST(Dates, EveryOrderRoundTrips) {
    struct Case { uint16_t order; const char* shown; };
    const Case cases[] = {{0, "03/05/1987"}, {1, "05/03/1987"}, {2, "1987/03/05"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(display(c.order, "19870305"), c.shown);
        char ymd[8];
        ASSERT_TRUE(dateToYmd(c.order, c.shown, ymd));
        EXPECT_EQ(std::string(ymd, 8), "19870305");
    }
}

TEST(Dates, PlainCharacterCopies) {
    // Any character in a digit place, no range checks, separators never read.
    char ymd[8];
    // Order 1 is day, month, year: "4x" is taken as the day, "9?" as the month and "ABCD" as the
    // year, then put together year first.
    ASSERT_TRUE(dateToYmd(1, "4x-9?-ABCD", ymd));
    EXPECT_EQ(std::string(ymd, 8), "ABCD9?4x");
    EXPECT_EQ(display(2, "99991399"), "9999/13/99");
    EXPECT_EQ(display(0, "1987"), "00/00/1987");  // a short text: missing characters count as '0'
}

TEST(Dates, UnknownOrder) {
    EXPECT_EQ(display(3, "19870305"), "//////////");
    EXPECT_EQ(display(255, "19870305", '-'), "----------");
    // Filled beforehand to show that a refused order returns false without touching the output.
    char ymd[8] = {'k', 'e', 'p', 't', 'a', 's', 'i', 's'};
    EXPECT_FALSE(dateToYmd(3, "05/03/1987", ymd));
    EXPECT_EQ(std::string(ymd, 8), "keptasis");
}

TEST(Dates, FollowTheCountrySetting) {
    struct Case { const char* order; const char* shown; };
    const Case cases[] = {{"mdy", "03/05/1987"}, {"dmy", "05/03/1987"}, {"ymd", "1987/03/05"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        // Must exist before the DT_ calls, as its option sets the date order they follow.
        pc::TestMachine m({std::string("--date-order=") + c.order});
        CountedString<8> ymd;
        DT_DISPTOYMD(c.shown, ymd);
        EXPECT_EQ(ymd, "19870305");
        char out[10];
        DT_YMDTODISP(ymd, out);
        EXPECT_EQ(std::string(out, 10), c.shown);
    }
}

}  // namespace
