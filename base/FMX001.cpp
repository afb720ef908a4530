// Number display and number fields (FMX001): numbers written at a screen
// position and the whole-number entry fields built on the forms layer's field.
#include "base/FMX001.h"

#include <charconv>
#include <string>

#include "base/FMX000.h"

namespace base {

namespace {

constexpr int MAX_WIDTH = 80;
constexpr int16_t MSG_NOT_A_NUMBER = 31;

// A number right-aligned in the width has its blanks removed before it is
// written, so only the digits (and a '-') reach the screen.
void writeNumber(int16_t row, int16_t column, int16_t width, uint16_t attr, const std::string& digits) {
    if (width > MAX_WIDTH) return;
    FM_WRITESTR(row, column, attr, digits);
}

// A whole number: an optional '-' directly before one or more digits, within
// [low, high].
bool decodeWhole(std::string_view text, long long low, long long high, long long& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > 99999999999LL) return false;  // far outside every range
    }
    if (negative) v = -v;
    if (v < low || v > high) return false;
    out = v;
    return true;
}

// The entry loop shared by the three number fields.
template <class T>
uint8_t numberField(int16_t row, int16_t column, CharSet terminators, int16_t width, int16_t& position,
                    T& value, bool& empty, long long low, long long high) {
    CountedString<MAX_WIDTH> text;
    if (width <= MAX_WIDTH) text = std::to_string(value);
    const CharSet digits = CharSet::range('0', '9');
    for (;;) {
        uint8_t key = FM_FIELD(row, column, terminators, width, digits, position, text, empty);
        if (empty || key == 27) return key;
        long long number = 0;
        if (decodeWhole(text.view(), low, high, number)) {
            value = T(number);
            return key;
        }
        FM_ERRMSG(MSG_NOT_A_NUMBER);
    }
}

}  // namespace

void FM_WRITECHAR(int16_t row, int16_t column, uint16_t attr, char c) {
    FM_WRITESTR(row, column, attr, std::string_view(&c, 1));
}

void FM_WRITEINT(int16_t row, int16_t column, int16_t width, uint16_t attr, int16_t value) {
    writeNumber(row, column, width, attr, std::to_string(value));
}

void FM_WRITEWORD(int16_t row, int16_t column, int16_t width, uint16_t attr, uint16_t value) {
    writeNumber(row, column, width, attr, std::to_string(value));
}

void FM_WRITELONG(int16_t row, int16_t column, int16_t width, uint16_t attr, int32_t value) {
    writeNumber(row, column, width, attr, std::to_string(value));
}

void FM_WRITEREAL(int16_t row, int16_t column, int16_t width, int16_t decimals, uint16_t attr,
                  float value) {
    char text[128];
    int places = decimals < 0 ? 0 : decimals > 40 ? 40 : decimals;
    auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places);
    writeNumber(row, column, width, attr, std::string(text, r.ptr));
}

uint8_t FM_INTFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                    int16_t& position, int16_t& value, bool& empty) {
    return numberField(row, column, terminators, width, position, value, empty, -32767, 32767);
}

uint8_t FM_WORDFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                     int16_t& position, uint16_t& value, bool& empty) {
    return numberField(row, column, terminators, width, position, value, empty, 0, 65535);
}

uint8_t FM_LONGFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                     int16_t& position, int32_t& value, bool& empty) {
    return numberField(row, column, terminators, width, position, value, empty, INT32_MIN, INT32_MAX);
}

}  // namespace base
