// Clock and country of the PC stand-in: the BIOS tick count, a monotonic clock
// for device time-outs, and the DOS date, time (functions 2Ah, 2Ch) and country
// information (38h). --date and --time fix the clock; --date-order sets the
// country's date order, which otherwise follows the host's locale.
#include "pc/clock.h"

#include <chrono>
#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <string>
#include <thread>

#include "pc/detail.h"
#include "pc/frontend/frontend.h"
#include "pc/dos/dos.h"

namespace pc::clock {
namespace {

struct State {
    bool fixedDate = false, fixedTime = false;
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    uint16_t dateOrder = 0;
    char separator = '-';
};
State s;

// The host locale's date order and separator, from its date format.
void localeOrder(uint16_t& order, char& sep) {
    order = 0;
    sep = '-';
    const char* old = std::setlocale(LC_TIME, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_TIME, "")) return;
    std::string fmt = nl_langinfo(D_FMT);
    std::setlocale(LC_TIME, saved.c_str());
    size_t p = fmt.find('%');
    if (p == std::string::npos || p + 1 >= fmt.size()) return;
    char first = fmt[p + 1];
    if (first == 'd' || first == 'e') order = 1;
    else if (first == 'Y' || first == 'y' || first == 'F') order = 2;
    if (first == 'F') return;
    if (p + 2 < fmt.size() && !std::isalnum(uint8_t(fmt[p + 2]))) sep = fmt[p + 2];
}

std::tm hostNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace
}  // namespace pc::clock

namespace pc::detail {
void startClock(const Options& o) {
    using clock::s;
    s = clock::State{};
    if (o.date) {
        s.fixedDate = true;
        s.year = std::stoi(o.date->substr(0, 4));
        s.month = std::stoi(o.date->substr(5, 2));
        s.day = std::stoi(o.date->substr(8, 2));
    }
    if (o.time) {
        s.fixedTime = true;
        s.hour = std::stoi(o.time->substr(0, 2));
        s.minute = std::stoi(o.time->substr(3, 2));
        s.second = std::stoi(o.time->substr(6, 2));
    }
    if (o.dateOrder) {
        s.dateOrder = uint16_t(*o.dateOrder);
        static const char seps[3] = {'-', '.', '-'};
        s.separator = seps[s.dateOrder];
    } else {
        clock::localeOrder(s.dateOrder, s.separator);
    }
}
}  // namespace pc::detail

namespace pc::clock {

uint32_t ticks() {
    dos::Time t = dos::getTime();
    uint32_t ms = ((t.hour * 60u + t.minute) * 60u + t.second) * 1000u + t.hundredths * 10u;
    return uint32_t(uint64_t(ms) * 1193180 / 65536 / 1000);
}

uint64_t monotonicMs() {
    detail::machineCall();
    frontend::drawWhenDue();  // a program that watches the clock is waiting
    detail::noteActivity();
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleepMs(uint32_t ms) {
    detail::noteActivity();
    // A changed screen is drawn now, or in the middle of the sleep when its
    // draw falls due then.
    frontend::drawWhenDue();
    uint64_t due = frontend::msUntilDrawDue();
    if (due > 0 && due < ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(due));
        frontend::drawWhenDue();
        ms -= uint32_t(due);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    dos::checkBreak();
}

}  // namespace pc::clock

namespace pc::dos {

Date getDate() {
    checkBreak();
    using clock::s;
    std::tm tm{};
    if (s.fixedDate) {
        tm.tm_year = s.year - 1900;
        tm.tm_mon = s.month - 1;
        tm.tm_mday = s.day;
        tm.tm_hour = 12;
        std::mktime(&tm);  // fills in the day of the week
    } else {
        tm = clock::hostNow();
    }
    return Date{uint16_t(tm.tm_year + 1900), uint8_t(tm.tm_mon + 1), uint8_t(tm.tm_mday),
                uint8_t(tm.tm_wday)};
}

Time getTime() {
    checkBreak();
    using clock::s;
    if (s.fixedTime) return Time{uint8_t(s.hour), uint8_t(s.minute), uint8_t(s.second), 0};
    using namespace std::chrono;
    auto now = system_clock::now();
    std::tm tm = clock::hostNow();
    auto cs = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    return Time{uint8_t(tm.tm_hour), uint8_t(tm.tm_min), uint8_t(tm.tm_sec), uint8_t(cs)};
}

Country country() {
    checkBreak();
    return Country{clock::s.dateOrder, clock::s.separator};
}

}  // namespace pc::dos
