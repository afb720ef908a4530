// Dates in the country's order (did000): display dates in the order of the DOS
// country setting to and from the YYYYMMDD form of the interchange file.
#include "base/did000.h"

#include "base/SYX000.h"

namespace base {

namespace {

// Where year, month and day and the two separators stand in a display date
// (0-based), per date order.
struct DatePlaces { int year, month, day, sep1, sep2; };
constexpr DatePlaces PLACES[3] = {
    {6, 0, 3, 2, 5},  // 0 month-day-year
    {6, 3, 0, 2, 5},  // 1 day-month-year
    {0, 5, 8, 4, 7},  // 2 year-month-day
};

// The YYYYMMDD text's character at 0-based index i ('0' beyond its end).
char ymdAt(std::string_view ymd, int i) { return size_t(i) < ymd.size() ? ymd[size_t(i)] : '0'; }

}  // namespace

uint16_t DT_DATEORDER() {
    // DOS function 38h: the date format word of the country information.
    uint16_t format = 0;
    SY_COUNTRY(format);
    return format;
}

void dateFromYmd(uint16_t order, std::string_view ymd, char fill, char* display) {
    for (int i = 0; i < 10; ++i) display[i] = fill;
    if (order > 2) return;
    const DatePlaces& p = PLACES[order];
    display[p.sep1] = display[p.sep2] = '/';
    for (int i = 0; i < 4; ++i) display[p.year + i] = ymdAt(ymd, i);
    for (int i = 0; i < 2; ++i) display[p.month + i] = ymdAt(ymd, 4 + i);
    for (int i = 0; i < 2; ++i) display[p.day + i] = ymdAt(ymd, 6 + i);
}

bool dateToYmd(uint16_t order, const char* display, char* ymd) {
    if (order > 2) return false;
    const DatePlaces& p = PLACES[order];
    for (int i = 0; i < 4; ++i) ymd[i] = display[p.year + i];
    for (int i = 0; i < 2; ++i) ymd[4 + i] = display[p.month + i];
    for (int i = 0; i < 2; ++i) ymd[6 + i] = display[p.day + i];
    return true;
}

void DT_DISPTOYMD(const char* display, CountedRef ymd) {
    if (ymd.max < 8) stringOverflow();
    *ymd.len = 8;
    dateToYmd(DT_DATEORDER(), display, reinterpret_cast<char*>(ymd.chars()));
}

void DT_YMDTODISP(TextArg ymd, char* display) { dateFromYmd(DT_DATEORDER(), ymd.view(), '/', display); }

}  // namespace base
