// FMX000, the forms unit: start-up of the base services from the system
// parameter file, the fatal-error screen, and the loader's prompts, message line
// and form fields on top of the screen, keyboard and message units.
#include "base/FMX000.h"

#include <charconv>
#include <string>

#include "base/DSX000.h"
#include "base/DSX004.h"
#include "base/DSX006.h"
#include "base/DSX999.h"
#include "base/EDX000.h"
#include "base/KBX000.h"
#include "base/KBX001.h"
#include "base/MSX000.h"
#include "base/STX000.h"
#include "base/SYX000.h"
#include "base/TextFile.h"
#include "base/runtime.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/dos.h"

namespace base {

// ---- Start-up and the fatal-error screen ------------------------------------

uint16_t FM_FIELDATTR = 0, FM_BACKATTR = 0, FM_ATTR4 = 0, FM_HIGHATTR = 0, FM_PROMPTATTR = 0;

namespace {

// The order matters: the letter set is built from the upper and lower sets, and the later sets
// from those before. KB_GETKEY folds small letters only when they are in KB_LOWERSET, so
// upper-case mode has no effect until this has run.
void fillKeyboardSets() {
    KB_UPPERSET = CharSet::range('A', 'Z');
    KB_LOWERSET = CharSet::range('a', 'z');
    KB_DIGITSET = CharSet::range('0', '9');
    KB_LETTERSET = KB_UPPERSET + KB_LOWERSET;
    KB_ALNUMSET = KB_LETTERSET + KB_DIGITSET;
    KB_PUNCTSET = CharSet{' ', '-', '_', 123, 125};
    KB_PATHSET = KB_ALNUMSET + CharSet{':', '\\'};
    KB_PRINTSET = CharSet::range(32, 125);
}

// The table's 8-bit attribute ends up in the low byte and the high byte is zero, the form that
// lowByte takes apart again.
uint16_t colour(int16_t index) {
    uint8_t attr;
    DS_GETCOLOUR(index, attr);
    return attr;
}

// Pads on the left and never cuts: 16 in a width of 14 gives 12 blanks and "16", while a number
// longer than the width comes back whole.
std::string rightAligned(int value, size_t width) {
    std::string s = std::to_string(value);
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

}  // namespace

// Positions are 1-based. In "S1 007 112" the first value starts at p = 4 and gives 7, the second
// at 8 and gives 112; the third would start at 12, beyond the length of 10, so the loop ends
// there.
void applyColourLine(std::string_view line, int16_t first) {
    CountedString<TextFile::LINE_MAX> s;
    s.ref().cut(line);
    int16_t p;
    ST_SKIPWHITE(s, 3, p);
    if (p == 0) return;
    for (int k = 0; k < 9; ++k) {
        int at = p + 4 * k;
        if (at + 2 > s.length()) return;
        // The characters are not checked to be digits; each counts as its code minus 48. The sum
        // is then cut to its low byte, so 300 would be stored as 44.
        int value = 100 * (s[at] - 48) + 10 * (s[at + 1] - 48) + (s[at + 2] - 48);
        DS_SETCOLOUR(uint8_t(value & 0xFF), int16_t(first + k));
    }
}

void FM_READPARAMS(std::string_view directory) {
    CountedString<80> name;
    name = directory;
    name += "\\PARAMS.DAT";
    TextFile params(name.str());
    // FM_FATAL does not return, so the reading below runs only with an open file. The fatal screen
    // needs neither the colours nor the message file, neither of which is loaded at this point.
    if (params.error() != pc::dos::OK) FM_FATAL(16, 0, "System parameter file missing");
    CountedString<TextFile::LINE_MAX> line;
    while (params.readLine(line)) {
        // The length test comes first because both of the first two characters are looked at. S1
        // fills entries 0 to 8 and S2 entries 9 to 17, so the background colour, entry 10, is the
        // second value of the S2 line.
        if (line.length() < 2 || line[1] != 'S') continue;
        if (line[2] == '1') applyColourLine(line.view(), 0);
        else if (line[2] == '2') applyColourLine(line.view(), 9);
    }
}

// The colour lines have to be read before the attributes are fetched, and the video set-up comes
// before both. The message file is opened last.
void FM_STARTUP(std::string_view directory) {
    fillKeyboardSets();
    KB_UPPEROFF();
    SY_BREAKOFF();
    DS_VIDEOINIT();
    FM_READPARAMS(directory);
    // These five are copies of table entries. A later DS_SETCOLOUR does not reach them, so the
    // forms keep the start-up colours until they are fetched again.
    FM_FIELDATTR = colour(3);
    FM_BACKATTR = colour(10);
    FM_ATTR4 = colour(4);
    FM_HIGHATTR = colour(5);
    FM_PROMPTATTR = colour(6);
    MS_OPEN(directory);
}

void FM_FLUSHKEYS() {
    // The keyboard BIOS's own discard of the type-ahead: it drops what a user has
    // typed, and leaves a key script's keys to come, which reading them while
    // KB_KEYREADY reports one would use up.
    pc::keyboard::discardTypeAhead();
}

// Writes plain text through the DOS console instead of the DS_ screen calls, so it can be used
// while start-up is still under way.
void FM_FATAL(int16_t errorCode, int16_t databaseCode, std::string_view description) {
    const std::string endl = "\r\n";
    std::string text;
    // Thirty line ends are more than the 25 rows of a standard text screen, so what was shown
    // before scrolls away and the banner stands alone.
    for (int i = 0; i < 30; ++i) text += endl;
    const std::string stars(47, '*');
    text += stars + endl;
    text += "*****     B00  KIRO-VANE FATAL ERROR      *****" + endl;
    text += stars + endl;
    text += endl;
    text += "Error code    : " + rightAligned(errorCode, 14) + endl;
    text += "Database code : " + rightAligned(databaseCode, 14) + endl;
    text += "Description   : " + std::string(description) + endl;
    text += endl + endl;
    text += "\x11\xD9 to continue ";
    pc::dos::consoleWrite(text);
    // Keys typed before the error appeared must not dismiss it, so they are dropped before the
    // wait for Enter.
    FM_FLUSHKEYS();
    for (;;) {
        uint8_t character, scanCode;
        KB_READKEY(character, scanCode);
        if (character == 13) break;
        DS_BEEP();
    }
    // The code is moved up by 5000, so error 16 stops the program as 5016. The database code is
    // passed as unsigned: -1 arrives as 65535.
    RT_ERRORSTOP("Kiro-Vane error", 5000 + errorCode, uint16_t(databaseCode));
}

// ---- Prompts, message line and form fields -------------------------------

CharSet FM_EXITKEYS;

namespace {

constexpr int16_t MESSAGE_LINE = 22;
constexpr int16_t NAME_ROW = 20;
constexpr int16_t NAME_COLUMN = 18;
constexpr int16_t NAME_WIDTH = 30;
constexpr int16_t MSG_NAME_PROMPT = 20, MSG_NAME_REFUSED = 30, MSG_NOT_A_NUMBER = 31,
                  MSG_OUT_OF_RANGE = 32, MSG_REQUIRED_EMPTY = 33;
// Has to match the length of the entries and filled arrays in FIELD_TABLE, because the table
// functions use it as their bound.
constexpr int FIELD_MAX = 30;

uint8_t lowByte(uint16_t attr) { return uint8_t(attr & 0xFF); }

// The test for n <= 0 also keeps a negative count from turning into a huge size_t. The upper limit
// of 80 is one full row, whatever the starting column.
void blanks(int16_t row, int16_t column, int16_t n, uint16_t attr) {
    if (n <= 0) return;
    if (n > 80) n = 80;
    DS_WRITESTR(row, column, lowByte(attr), std::string(size_t(n), ' '));
}

bool isNameGap(uint8_t c) { return c == ' ' || c == '_'; }

// Leading and trailing blanks and underscores go; every run of them inside the
// name becomes one '_'.
void normaliseName(CountedRef name) {
    // The result is built apart because name is still being read. A gap is only remembered and is
    // written when the next real character comes, so gaps at either end vanish: "__AB _ C_"
    // becomes "AB_C".
    std::string out;
    bool gap = false;
    for (uint8_t c : name.view()) {
        if (isNameGap(c)) {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out += '_';
        gap = false;
        out += char(c);
    }
    name.cut(out);
}

// A name without a capital letter may hold no '_' and at most 5 characters.
bool nameRefused(std::string_view name) {
    // Digits do not count as capitals: "12345" passes, "123456" is too long and "12_3" holds an
    // underscore, while "A_1" passes. An empty name is not refused.
    bool capital = false, underscore = false;
    for (char c : name) {
        capital = capital || (c >= 'A' && c <= 'Z');
        underscore = underscore || c == '_';
    }
    return !capital && (underscore || name.size() > 5);
}

// A real number: digits with at most one '.', at least one digit.
bool decodeReal(std::string_view text, float& value) {
    // This check keeps out forms that from_chars would accept, such as "-3", "1e5" or "inf".
    // Requiring a digit also means that s.front() below is not reached with an empty string.
    int digits = 0, points = 0;
    for (char c : text) {
        if (c == '.') ++points;
        else if (c >= '0' && c <= '9') ++digits;
        else return false;
    }
    if (digits == 0 || points > 1) return false;
    std::string s(text);
    if (s.front() == '.') s.insert(s.begin(), '0');
    auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be used up. A number too large for a float sets an error code and is
    // reported as not a number.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Two-digit number i (1-based) of a field-table text, at positions 3i - 2 and
// 3i - 1; characters missing from a short text count as '0'.
int16_t tableNumber(std::string_view text, int i) {
    // For i = 2 in "05 07 09" p is 3, and the characters '0' and '7' give 7. Characters that are
    // present are not checked, so the texts must hold digits at these places.
    auto at = [&](size_t p) { return p < text.size() ? text[p] : '0'; };
    size_t p = size_t(3 * i - 3);
    return int16_t(10 * (at(p) - '0') + (at(p + 1) - '0'));
}

// The answer field of the message line, after the question already on row 22:
// N or Y confirmed with Enter; Enter alone beeps and asks again; Esc is N.
bool FM_YESNO(int16_t column) {
    // Typed-ahead keys are dropped so that an earlier Enter or Y cannot answer a question the user
    // has not yet seen.
    FM_FLUSHKEYS();
    const CharSet terminators{13, 27};
    // FM_CHARFIELD works in upper-case mode, so a typed 'y' arrives as 'Y'; that is why the loop
    // below tests capitals alone.
    const CharSet values{'N', 'Y', 'n', 'y'};
    char answer;
    do {
        answer = ' ';
        bool blank;
        uint8_t key = FM_CHARFIELD(MESSAGE_LINE, int16_t(column + 1), terminators, values, answer, blank);
        if (answer == ' ') DS_BEEP();
        // Esc wins over a letter already typed, so Y followed by Esc is still N. Esc without a
        // letter beeps first, because the blank is tested before this line.
        if (key == 27) answer = 'N';
    } while (answer != 'N' && answer != 'Y');
    FM_CLEARLINE(MESSAGE_LINE);
    return answer == 'Y';
}

}  // namespace

void FM_SHOWMSG(int16_t message) { MS_SHOW(message); }

// Reads with KB_READKEY, so any key will do and KB_LASTKEY stays as the field left it. The key is
// used up here and does not reach the field that is edited next.
void FM_ERRMSG(int16_t message) {
    FM_FLUSHKEYS();
    FM_SHOWMSG(message);
    DS_BEEP();
    uint8_t character, scanCode;
    KB_READKEY(character, scanCode);
    FM_CLEARLINE(MESSAGE_LINE);
}

// Screen 4 shows message 5. Closing the page leaves KB_LASTKEY at Esc, so KB_ESCPRESSED is true
// until another key is read or KB_CLEARLAST is called.
void FM_HELP(int16_t screen) {
    DS_SAVESCREEN();
    FM_SHOWMSG(int16_t(screen + 1));
    KB_GETKEY(CharSet{27});
    DS_RESTORESCREEN();
}

void FM_WRITESTR(int16_t row, int16_t column, uint16_t attr, TextArg text) {
    DS_WRITESTR(row, column, lowByte(attr), text.view());
}

void FM_BLANKFIELD(int16_t row, int16_t column, int16_t n) { blanks(row, column, n, FM_FIELDATTR); }

void FM_BLANKAREA(int16_t row, int16_t column, int16_t n) { blanks(row, column, n, FM_BACKATTR); }

void FM_CLEARLINE(int16_t row) { DS_CLEARLINE(row, lowByte(FM_BACKATTR)); }

// The rows are swapped on the way to DS_CLEARWINDOW: (20, 0, 2, 79) here clears rows 2 to 20 over
// the full width.
void FM_CLEARWINDOW(int16_t bottom, int16_t left, int16_t top, int16_t right) {
    DS_CLEARWINDOW(top, left, bottom, right, lowByte(FM_BACKATTR));
}

void FM_CLEARSCREEN() { DS_CLEARSCREEN(lowByte(FM_BACKATTR)); }

void FM_BEEP() { DS_BEEP(); }

// The mode does not outlast FM_NAMEFIELD or FM_CHARFIELD, which switch it off when they are done
// instead of restoring it.
void FM_UPPERMODE(bool on) {
    if (on) KB_UPPERON();
    else KB_UPPEROFF();
}

void FM_CLOSEMSG() { MS_CLOSE(); }

// The question starts at column 0 and the answer stands one blank after it: five characters put
// the answer in column 6.
bool FM_ASKYESNO(TextArg question) {
    FM_CLEARLINE(MESSAGE_LINE);
    FM_WRITESTR(MESSAGE_LINE, 0, FM_PROMPTATTR, question);
    return FM_YESNO(int16_t(question.size()));
}

bool FM_CONFIRMDELETE(TextArg name) {
    int16_t length = int16_t(name.size());
    FM_CLEARLINE(MESSAGE_LINE);
    FM_WRITESTR(MESSAGE_LINE, 0, FM_PROMPTATTR, "Delete ");
    FM_WRITESTR(MESSAGE_LINE, 7, FM_HIGHATTR, name);
    FM_WRITESTR(MESSAGE_LINE, int16_t(7 + length), FM_PROMPTATTR, ", are you sure? (Y/N) ");
    // "Delete " takes 7 columns and the closing text 22, so the answer belongs at length + 29;
    // FM_YESNO adds the last 1. For a 3-letter name that is column 32.
    return FM_YESNO(int16_t(length + 28));
}

// The common path of the text, digit, name and real fields. The text is edited in place, and empty
// is set after Esc too; it goes by length alone, so a text of blanks is not empty.
uint8_t FM_FIELD(int16_t row, int16_t column, CharSet terminators, int16_t width, CharSet allowed,
                 int16_t& position, CountedRef text, bool& empty) {
    uint8_t key = 0;
    ED_EDIT(row, column, width, text, position, key, allowed, terminators, lowByte(FM_FIELDATTR));
    empty = text.length() == 0;
    return key;
}

uint8_t FM_TEXTFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                     int16_t& position, CountedRef text, bool& empty) {
    return FM_FIELD(row, column, terminators, width, CharSet::range(32, 126), position, text, empty);
}

uint8_t FM_DIGITFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                      int16_t& position, CountedRef text, bool& empty) {
    return FM_FIELD(row, column, terminators, width, CharSet::range('0', '9'), position, text, empty);
}

uint8_t FM_NAMEFIELD(int16_t row, int16_t column, CharSet terminators, int16_t& position,
                     CountedRef name, bool& empty) {
    CharSet nameChars = CharSet{' ', '_'};
    nameChars.addRange('0', '9').addRange('A', 'Z').addRange('a', 'z');
    for (;;) {
        // Normalising can shorten the name, so after a refusal, or with a caller's old position,
        // the cursor could stand beyond the end; it then goes back to the start.
        if (position > name.length()) position = 0;
        KB_UPPERON();
        uint8_t key = FM_FIELD(row, column, terminators, NAME_WIDTH, nameChars, position, name, empty);
        KB_UPPEROFF();
        // Esc leaves before normalising, so the name is as it was typed and the caller should not
        // use it as a finished name.
        if (key == 27) return key;
        normaliseName(name);
        // Has to be found anew: "_ _" was not empty when the edit ended but is after normalising.
        empty = name.length() == 0;
        if (key != KEY_UP && nameRefused(name.view())) {
            FM_ERRMSG(MSG_NAME_REFUSED);
            continue;
        }
        // Filling up to the field width wipes what a shortened name leaves behind: "AB__C" becomes
        // "AB_C" and its fifth column must turn blank.
        std::string shown(name.view());
        shown.resize(NAME_WIDTH, ' ');
        FM_WRITESTR(row, column, FM_FIELDATTR, shown);
        return key;
    }
}

// The allowed set has no '-', so a negative number cannot be typed. After a message the same text
// is edited again, and value changes only once a number within the limits, both included, has been
// read.
uint8_t FM_REALFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                     int16_t& position, CountedRef text, float low, float high, float& value,
                     bool& empty) {
    CharSet realChars = CharSet{'.'};
    realChars.addRange('0', '9');
    for (;;) {
        uint8_t key = FM_FIELD(row, column, terminators, width, realChars, position, text, empty);
        // An empty field or Esc skips the range check and leaves value alone, so the caller must
        // look at empty and the key before using it.
        if (empty || key == 27) return key;
        float number = 0;
        if (!decodeReal(text.view(), number)) {
            FM_ERRMSG(MSG_NOT_A_NUMBER);
        } else if (number < low || number > high) {
            FM_ERRMSG(MSG_OUT_OF_RANGE);
        } else {
            value = number;
            return key;
        }
    }
}

// The caller's c is shown first and stays if only a terminator is pressed. Other keys from values
// replace it and the loop goes on; without terminators it would not end.
uint8_t FM_CHARFIELD(int16_t row, int16_t column, CharSet terminators, CharSet values, char& c,
                     bool& blank) {
    KB_UPPERON();
    uint8_t key;
    do {
        DS_WRITECHAR(row, column, lowByte(FM_FIELDATTR), uint8_t(c));
        DS_SETCURSOR(row, column);
        key = KB_GETKEY(values + terminators);
        if (values.has(key)) c = char(key);
    } while (!terminators.has(key));
    blank = c == ' ';
    KB_UPPEROFF();
    return key;
}

// After Esc the name can hold a partly typed text, so the returned key decides whether it counts.
uint8_t FM_ASKNAME(CountedString<31>& name) {
    FM_SHOWMSG(MSG_NAME_PROMPT);
    name = "";
    int16_t position = 0;
    bool empty;
    uint8_t key = FM_NAMEFIELD(NAME_ROW, NAME_COLUMN, CharSet{13, 27}, position, name, empty);
    FM_CLEARLINE(NAME_ROW);
    return key;
}

void FM_FIELDTABLE(TextArg rows, TextArg columns, TextArg widths, TextArg required,
                   FIELD_TABLE& table, int16_t n) {
    if (n > FIELD_MAX) n = FIELD_MAX;
    // Entry 1 is filled even when n is 0 or less. Texts that are too short give zeros, which means
    // an optional field.
    for (int i = 1; i == 1 || i <= n; ++i) {
        FIELD_ENTRY& e = table.entries[i - 1];
        e.row = tableNumber(rows.view(), i);
        e.column = tableNumber(columns.view(), i);
        e.width = tableNumber(widths.view(), i);
        e.required = tableNumber(required.view(), i);
    }
}

void FM_GETFIELD(const FIELD_TABLE& table, int16_t i, int16_t& row, int16_t& column,
                 int16_t& width, bool& required) {
    // The check is against the array size and not table.count, so an entry above the number in use
    // returns what the table holds there.
    if (i < 1 || i > FIELD_MAX) {  // no such entry: an empty, optional field
        row = column = width = 0;
        required = false;
        return;
    }
    const FIELD_ENTRY& e = table.entries[i - 1];
    row = e.row;
    column = e.column;
    width = e.width;
    required = e.required > 0;
}

// Stops at the first gap, so the user sees one message at a time and the caller can go to that
// field. With fields 1 and 3 required and only 1 filled the result is 3; 99 lies outside the 30
// entries.
int16_t FM_CHECKREQUIRED(const FIELD_TABLE& table) {
    int16_t count = table.count > FIELD_MAX ? int16_t(FIELD_MAX) : table.count;
    for (int16_t i = 1; i <= count; ++i) {
        if (table.entries[i - 1].required > 0 && !table.filled[i - 1]) {
            FM_ERRMSG(MSG_REQUIRED_EMPTY);
            return i;
        }
    }
    return 99;
}

}  // namespace base
