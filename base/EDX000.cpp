// EDX000, the one-line field editor and the number fields built on it. The
// editor works on the value padded with blanks to the field's width, so the
// field always holds width characters; the value it gives back is that text
// without leading and trailing white space.
#include "base/EDX000.h"

#include <string>

#include "base/DSX000.h"
#include "base/KBX001.h"
#include "base/STX000.h"

namespace base {
namespace {

constexpr int MAX_WIDTH = 80;

const CharSet EDITING_KEYS{KEY_BACKSPACE, KEY_ENTER, KEY_CTRLBACKSPACE, KEY_LEFT,
                           KEY_RIGHT,     KEY_INS,   KEY_DEL,           KEY_CTRLLEFT,
                           KEY_CTRLRIGHT};

struct Field {
    int16_t row, column, width;
    uint8_t attribute;
    std::string text;  // exactly width characters
    int16_t pos;       // 1 to width

    void place() const { DS_SETCURSOR(row, int16_t(column + pos - 1)); }
    // Redraws from position p to the end of the field.
    void drawFrom(int p) const {
        DS_WRITESTR(row, int16_t(column + p - 1), attribute, std::string_view(text).substr(size_t(p - 1)));
    }
    // Writes c at the cursor in the attribute the cell has.
    void putAtCursor(uint8_t c) const { DS_WRITECHAR(row, int16_t(column + pos - 1), 0, c); }
    char& at(int p) { return text[size_t(p - 1)]; }

    // Deletes the character at the position; a blank enters at the end.
    void deleteHere() {
        text.erase(size_t(pos - 1), 1);
        text.push_back(' ');
        drawFrom(pos);
    }

    void editingKey(uint8_t key) {
        switch (key) {
        case KEY_BACKSPACE:
            if (pos == 1) { DS_BEEP(); return; }
            --pos;
            place();
            deleteHere();
            return;
        case KEY_DEL: deleteHere(); return;
        case KEY_CTRLBACKSPACE:
            if (pos == 1) { DS_BEEP(); return; }
            text.erase(0, size_t(pos - 1));
            text.append(size_t(pos - 1), ' ');
            pos = 1;
            drawFrom(1);
            return;
        case KEY_LEFT:
            if (pos == 1) DS_BEEP();
            else --pos;
            return;
        case KEY_RIGHT:
            if (pos == width) DS_BEEP();
            else ++pos;
            return;
        case KEY_CTRLLEFT: pos = 1; return;
        case KEY_CTRLRIGHT:
            for (int i = width; i >= 1; --i)
                if (at(i) != ' ') {
                    pos = int16_t(i == width ? i : i + 1);
                    return;
                }
            return;
        default: return;  // Enter, Ins: nothing (the BIOS flips the insert toggle)
        }
    }

    void type(uint8_t c) {
        if (!KB_INSERTON) {
            at(pos) = char(c);
            putAtCursor(c);
            if (pos < width) ++pos;
            return;
        }
        if (at(width) != ' ') { DS_BEEP(); return; }  // the field is full
        text.pop_back();
        if (pos == width) {
            text.push_back(char(c));
            putAtCursor(c);
            return;
        }
        text.insert(size_t(pos - 1), 1, char(c));
        drawFrom(pos);
        ++pos;
    }
};

// The number-field text: an optional sign directly before the digits, nothing else.
bool parseWhole(std::string_view s, long& number) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i >= s.size()) return false;
    long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > 99999) return false;  // beyond every range asked for
    }
    number = negative ? -v : v;
    return true;
}

// Repeats the edit of a number text until it is valid; `fromText` checks the text
// and gives the number, `inBounds` checks it against the bounds.
template <typename Decode, typename InBounds>
long editNumber(int16_t row, int16_t column, int16_t width, const std::string& start, int16_t& position,
                uint8_t& key, CharSet terminators, uint8_t attribute, long none, Decode fromText,
                InBounds inBounds, bool& escaped) {
    static const CharSet VALUE_KEYS = CharSet{' ', '-'} + CharSet::range('0', '9');
    CountedString<MAX_WIDTH> text;
    text.ref().cut(start);
    for (;;) {
        ED_EDIT(row, column, width, text, position, key, VALUE_KEYS, terminators, attribute);
        escaped = key == KEY_ESC;
        if (escaped) return none;
        if (text.empty()) return none;
        long number;
        if (!fromText(text.view(), number)) { DS_BEEP(); continue; }
        if (key == KEY_ENTER && !inBounds(number)) { DS_BEEP(); continue; }
        return number;
    }
}

}  // namespace

void ED_EDIT(int16_t row, int16_t column, int16_t width, CountedRef value, int16_t& position,
             uint8_t& key, CharSet allowed, CharSet terminators, uint8_t attribute) {
    if (width < 1) width = 1;
    if (width > MAX_WIDTH) width = MAX_WIDTH;
    std::string old = value.str();
    Field f{row, column, width, attribute, old.substr(0, size_t(width)), 0};
    f.text.resize(size_t(width), ' ');
    f.drawFrom(1);

    if (position <= 0 || value.length() == 0) position = int16_t(value.length() + 1);
    if (position > width) position = width;  // also a position given beyond the field
    f.pos = position;
    f.place();

    const CharSet readable = allowed + EDITING_KEYS + terminators;
    for (;;) {
        uint8_t k = KB_GETKEY(readable);
        if (terminators.has(k)) { key = k; break; }
        if (k == KEY_ESC) DS_BEEP();
        else if (EDITING_KEYS.has(k)) f.editingKey(k);
        else f.type(k);
        f.place();
    }
    position = f.pos;

    if (key == KEY_ESC) {
        DS_WRITESTR(row, column, attribute, std::string(size_t(width), ' '));
        if (!old.empty()) DS_WRITESTR(row, column, attribute, std::string_view(old).substr(0, size_t(width)));
        return;
    }
    CountedString<MAX_WIDTH> edited;
    edited.ref().cut(f.text);
    ST_TRIM(edited, 2);
    value.cut(edited.view());
}

void ED_EDITINT(int16_t row, int16_t column, int16_t low, int16_t high, int16_t width,
                int16_t& value, int16_t& position, uint8_t& key, CharSet terminators,
                uint8_t attribute) {
    std::string start = value == ED_NOINT ? std::string() : std::to_string(value);
    bool escaped;
    long number = editNumber(
        row, column, width, start, position, key, terminators, attribute, ED_NOINT,
        [](std::string_view s, long& n) { return parseWhole(s, n) && n >= -32767 && n <= 32767; },
        [&](long n) { return (low == 0 && high == 0) || (n >= low && n <= high); }, escaped);
    if (!escaped) value = int16_t(number);
}

void ED_EDITWORD(int16_t row, int16_t column, uint16_t low, uint16_t high, int16_t width,
                 uint16_t& value, int16_t& position, uint8_t& key, CharSet terminators,
                 uint8_t attribute) {
    std::string start = value == ED_NOWORD ? std::string() : std::to_string(value);
    bool escaped;
    long number = editNumber(
        row, column, width, start, position, key, terminators, attribute, ED_NOWORD,
        [](std::string_view s, long& n) {
            return !s.empty() && s[0] != '-' && parseWhole(s, n) && n >= 0 && n <= 65535;
        },
        [&](long n) { return (low == 0 && high == 0) || (n >= long(low) && n <= long(high)); },
        escaped);
    if (!escaped) value = uint16_t(number);
}

}  // namespace base
