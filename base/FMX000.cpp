// FMX000, the forms unit: start-up of the base services from the system
// parameter file, the fatal-error screen, and the loader's prompts, message line
// and form fields on top of the screen, keyboard and message units.
#include "base/FMX000.h"

#include <string>

#include "base/DSX000.h"
#include "base/DSX999.h"
#include "base/KBX000.h"
#include "base/KBX001.h"
#include "base/MSX000.h"
#include "base/STX000.h"
#include "base/SYX000.h"
#include "base/runtime.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/dos.h"

namespace base {

// ---- Start-up and the fatal-error screen ------------------------------------

uint16_t FM_FIELDATTR = 0, FM_BACKATTR = 0, FM_ATTR4 = 0, FM_HIGHATTR = 0, FM_PROMPTATTR = 0;

namespace {

constexpr int LINE_MAX = 255;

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

uint16_t colour(int16_t index) {
    uint8_t attr;
    DS_GETCOLOUR(index, attr);
    return attr;
}

// Reads the file's text lines (ending in CR LF, or LF alone), each cut to 255
// characters, and hands each to `line`.
template <typename OnLine>
void readLines(uint16_t handle, OnLine line) {
    std::string current;
    bool cut = false;
    char buf[512];
    for (;;) {
        auto got = pc::dos::read(handle, buf, sizeof buf);
        if (got.err != pc::dos::OK || got.count == 0) break;
        for (uint32_t i = 0; i < got.count; ++i) {
            char c = buf[i];
            if (c == '\n') {
                if (!current.empty() && current.back() == '\r' && !cut) current.pop_back();
                line(std::string_view(current));
                current.clear();
                cut = false;
            } else if (current.size() < LINE_MAX) {
                current.push_back(c);
            } else {
                cut = true;
            }
        }
    }
    if (!current.empty()) line(std::string_view(current));
}

std::string rightAligned(int value, size_t width) {
    std::string s = std::to_string(value);
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

}  // namespace

void applyColourLine(std::string_view line, int16_t first) {
    CountedString<LINE_MAX> s;
    s.ref().cut(line);
    int16_t p;
    ST_SKIPWHITE(s, 3, p);
    if (p == 0) return;
    for (int k = 0; k < 9; ++k) {
        int at = p + 4 * k;
        if (at + 2 > s.length()) return;
        int value = 100 * (s[at] - 48) + 10 * (s[at + 1] - 48) + (s[at + 2] - 48);
        DS_SETCOLOUR(uint8_t(value & 0xFF), int16_t(first + k));
    }
}

void FM_READPARAMS(std::string_view directory) {
    CountedString<80> name;
    name = directory;
    name += "\\PARAMS.DAT";
    auto opened = pc::dos::open(name.str(), pc::dos::OPEN_READ);
    if (opened.err != pc::dos::OK) FM_FATAL(16, 0, "System parameter file missing");
    readLines(opened.handle, [](std::string_view line) {
        if (line.size() < 2 || line[0] != 'S') return;
        if (line[1] == '1') applyColourLine(line, 0);
        else if (line[1] == '2') applyColourLine(line, 9);
    });
    pc::dos::close(opened.handle);
}

void FM_STARTUP(std::string_view directory) {
    fillKeyboardSets();
    KB_UPPEROFF();
    SY_BREAKOFF();
    DS_VIDEOINIT();
    FM_READPARAMS(directory);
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

void FM_FATAL(int16_t errorCode, int16_t databaseCode, std::string_view description) {
    const std::string endl = "\r\n";
    std::string text;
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
    FM_FLUSHKEYS();
    for (;;) {
        uint8_t character, scanCode;
        KB_READKEY(character, scanCode);
        if (character == 13) break;
        DS_BEEP();
    }
    RT_ERRORSTOP("Kiro-Vane error", 5000 + errorCode, uint16_t(databaseCode));
}

}  // namespace base
