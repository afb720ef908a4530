// Parameter and hardware files of the picture program: reads the PL, S3, PO and
// CP lines of the system parameter file and the chosen option section of the
// printer hardware file (key-letter lines with comma fields).
#include "picture/pic_params.h"

#include <cstdlib>
#include <cstring>

#include "picture/pic_state.h"
#include "picture/pic_textfile.h"

PicParams pic_params;
PicHardware pic_hardware;

namespace {

constexpr int PARAMS_LINE_MAX = 119;
constexpr int HARDWARE_LINE_MAX = 79;
constexpr int MIN_KEY_LINES = 12;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// From `p` on, skips every character that is neither a letter nor a digit.
const char* skipToAlnum(const char* p) {
    while (*p && !isLetter(*p) && !isDigit(*p)) ++p;
    return p;
}

// The position after the next comma, or the end of the text.
const char* afterComma(const char* p) {
    while (*p && *p != ',') ++p;
    return *p ? p + 1 : p;
}

void stripLineEnd(char* line) {
    size_t n = std::strlen(line);
    if (n && line[n - 1] == '\n') line[n - 1] = 0;
}

// PO: hardware file name, option letter, device name. A name longer than 13
// characters makes the whole line ignored.
void readPoLine(char* line) {
    stripLineEnd(line);
    const char* p = skipToAlnum(line + 2);
    if (!*p) return;
    char hw[PARAMS_LINE_MAX + 1], option[PARAMS_LINE_MAX + 1];
    p = pic_next_field(p, hw, PARAMS_LINE_MAX);
    p = pic_next_field(p, option, PARAMS_LINE_MAX);
    const char* device = p;
    if (std::strlen(hw) > size_t(PIC_NAME_MAX) || std::strlen(device) > size_t(PIC_NAME_MAX))
        return;
    std::strcpy(pic_params.hardwareFile, hw);
    pic_params.optionLetter = option[0] ? option[0] : ' ';
    std::strcpy(pic_params.deviceName, device);
}

// CP: port, baud rate, parity, word length, stop bits, time-out; an empty field
// leaves its value.
void readCpLine(const char* line) {
    if (std::strlen(line) <= 3) return;
    const char* p = skipToAlnum(line + 2);
    int16_t* numbers[] = {&pic_params.port, &pic_params.baud, nullptr,
                          &pic_params.wordLength, &pic_params.stopBits, &pic_params.timeout};
    for (int16_t* place : numbers) {
        char field[PARAMS_LINE_MAX + 1];
        p = pic_next_field(p, field, PARAMS_LINE_MAX);
        if (!field[0]) continue;
        if (place)
            *place = int16_t(pic_atol(field));
        else
            pic_params.parity = upper(field[0]);
    }
}

void readParamsLine(char* line) {
    if (line[0] == 'P' && line[1] == 'L') {
        pic_params.pageLength = pic_digits(line, 3, 3);
    } else if (line[0] == 'S' && line[1] == '3') {
        pic_params.warningAttr = pic_digits(line, 11, 3);
        pic_params.highlightAttr = pic_digits(line, 7, 3);
        pic_params.normalAttr = pic_digits(line, 3, 3);
    } else if (line[0] == 'P' && line[1] == 'O') {
        readPoLine(line);
    } else if (line[0] == 'C' && line[1] == 'P') {
        readCpLine(line);
    }
}

// Reads the comma fields of a key line into `count` 16-bit places (missing
// fields read as 0); returns the position after the last field read.
const char* readInts(const char* p, int16_t* const* places, int count) {
    for (int i = 0; i < count; ++i) {
        *places[i] = int16_t(pic_atol(p));
        p = afterComma(p);
    }
    return p;
}

int16_t nextInt(const char*& p) {
    int16_t v = int16_t(pic_atol(p));
    p = afterComma(p);
    return v;
}

// Stores one key line of a section; false when the key is unknown or the line
// is invalid.
bool readKeyLine(const char* line) {
    PicHardware& h = pic_hardware;
    const char* p = line + 1;
    switch (upper(line[0])) {
    case 'F':
        h.xFactor = float(pic_atof(p));
        p = afterComma(p);
        h.yFactor = float(pic_atof(p));
        return true;
    case 'A': h.autoFlag = nextInt(p) == 1; return true;
    case 'S':
        h.width = nextInt(p);
        h.height = nextInt(p);
        return true;
    case 'T': {
        int16_t* f[] = {&h.lines[0], &h.lines[1], &h.lines[2], &h.lines[3]};
        readInts(p, f, 4);
        return true;
    }
    case 'C': h.cFlag = nextInt(p) == 1; return true;
    case 'B': h.minTextHeight = nextInt(p); return true;
    case 'O': { int16_t* f[] = {&h.o[0], &h.o[1]}; readInts(p, f, 2); return true; }
    case 'N': h.pins = nextInt(p); return true;
    case 'G': h.passSpacing = nextInt(p); return true;
    case 'U': h.manualFeed = nextInt(p) == 1; return true;
    case 'P':
    case 'M': {   // a count, then that many values, read and not kept
        int16_t n = nextInt(p);
        for (int i = 0; i < n; ++i) nextInt(p);
        return true;
    }
    case 'E': {
        int16_t slot = nextInt(p), count = nextInt(p);
        if (slot < 0 || slot >= PIC_SLOTS || count < 0 || count > PIC_ESCAPE_MAX) return false;
        PicEscape& e = h.escape[slot];
        e = PicEscape{};
        e.length = uint8_t(count);
        for (int i = 0; i < count; ++i) e.bytes[i] = uint8_t(nextInt(p));
        return true;
    }
    case 'H': h.dotsPerLine = nextInt(p); return true;
    case 'Y': h.deviceClass = nextInt(p); return true;
    case 'R': h.resolution = nextInt(p); return true;
    case 'K': h.k = nextInt(p); return true;
    default: return false;
    }
}

// Reads the key lines of the section up to the next section or the end of the
// file; 0 when at least 12 key lines were read, -1 otherwise.
int pic_read_section(PicTextFile& file, char* line) {
    int keyLines = 0;
    for (;;) {
        if (file.readLine(line, HARDWARE_LINE_MAX) < 0 || line[0] == '/') break;
        if (line[0] == '*') continue;
        if (!readKeyLine(line)) {
            file.close();
            return PIC_HW_SYNTAX;
        }
        ++keyLines;
    }
    file.close();
    return keyLines >= MIN_KEY_LINES ? PIC_HW_OK : PIC_HW_SYNTAX;
}

}  // namespace

int16_t pic_digits(const char* text, int first, int count) {
    size_t len = std::strlen(text);
    int value = 0;
    for (int i = first; i < first + count; ++i) {
        int c = size_t(i) < len ? uint8_t(text[i]) : 0;
        value = value * 10 + (c - '0');
    }
    return int16_t(value);
}

const char* pic_next_field(const char* pos, char* field, int max) {
    int n = 0;
    while (*pos && *pos != ',') {
        if (n < max) field[n++] = *pos;
        ++pos;
    }
    field[n] = 0;
    return *pos ? pos + 1 : pos;
}

const char* pic_scan_long(const char* p, int32_t& value) {
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t v = 0;
    while (isDigit(*p)) v = v * 10u + uint32_t(*p++ - '0');
    value = int32_t(negative ? 0u - v : v);
    return p;
}

int32_t pic_atol(const char* p) {
    int32_t v = 0;
    pic_scan_long(p, v);
    return v;
}

double pic_atof(const char* p) {
    while (isSpace(*p)) ++p;
    char number[64];
    int n = 0;
    auto take = [&](char c) { if (n < int(sizeof number) - 1) number[n++] = c; };
    if (*p == '+' || *p == '-') take(*p++);
    bool digits = false;
    while (isDigit(*p)) { take(*p++); digits = true; }
    if (*p == '.') {
        take(*p++);
        while (isDigit(*p)) { take(*p++); digits = true; }
    }
    if (!digits) return 0.0;
    if ((*p == 'e' || *p == 'E') &&
        (isDigit(p[1]) || ((p[1] == '+' || p[1] == '-') && isDigit(p[2])))) {
        take(*p++);
        if (*p == '+' || *p == '-') take(*p++);
        while (isDigit(*p)) take(*p++);
    }
    number[n] = 0;
    return std::strtod(number, nullptr);
}

void pic_read_params(const std::string& sysdir) {
    pic_params.pageLength = 66;
    pic_params.normalAttr = pic_params.highlightAttr = pic_params.warningAttr = 7;
    // A longer directory leaves no room for the file name: no parameter file.
    if (sysdir.size() > size_t(PIC_SYSDIR_MAX)) return;
    PicTextFile file;
    if (!file.open(sysdir + "\\PARAMS.DAT")) return;
    char line[PARAMS_LINE_MAX + 1];
    while (file.readLine(line, PARAMS_LINE_MAX) >= 0) readParamsLine(line);
    file.close();
}

int pic_find_option(const std::string& path, char letter) {
    pic_hardware = PicHardware{};
    PicTextFile file;
    if (!file.open(path)) return PIC_HW_NO_FILE;
    char line[HARDWARE_LINE_MAX + 1];
    while (file.readLine(line, HARDWARE_LINE_MAX) >= 0) {
        if (line[0] != '/') continue;
        const char* p = line + 1;
        while (isSpace(*p)) ++p;
        if (*p && upper(*p) == upper(letter)) {
            int result = pic_read_section(file, line);
            if (result != PIC_HW_OK) pic_hardware = PicHardware{};   // nothing half-read is used
            return result;
        }
    }
    file.close();
    return PIC_HW_NO_OPTION;
}
