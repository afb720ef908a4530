// DOS names of the PC stand-in's DOS: the one rule by which every function
// that takes a name reads each part of it, and by which a host entry's name
// is a DOS name or is not seen at all. A part given to DOS has its name cut
// to 8 characters and its extension to 3, letters in capitals; DOS refuses a
// part with a control character, a blank, one of " / \ [ ] : | < > + = ; , ,
// a second dot, or no name before its dot, and '*' and '?' except in a
// search pattern. A host name is never cut: one longer than 8.3 is no DOS
// name, so that every function sees the same entries.
#include <cstring>
#include <string>

#include "pc/detail.h"

namespace pc::detail {
namespace {

bool refused(char c) {
    return uint8_t(c) < 0x21 || std::strchr("\"/\\[]:|<>+=;,", c) != nullptr;
}

// Fills one half (name or extension) of the FCB form; false when DOS refuses
// a character of it or, for a host name, it is longer than the half.
bool fillHalf(const std::string& half, char* to, size_t width, NameKind kind) {
    size_t k = 0;
    for (char c : half) {
        if (refused(c)) return false;
        bool wild = c == '*' || c == '?';
        if (wild && kind != NameKind::Pattern) return false;
        if (k >= width) {
            if (kind == NameKind::Host) return false;
            continue;   // DOS reads no further than the half's width
        }
        if (c == '*') {
            while (k < width) to[k++] = '?';
            continue;
        }
        to[k++] = char(std::toupper(uint8_t(c)));
    }
    return true;
}

}  // namespace

bool fcbForm(const std::string& part, NameKind kind, char out[11]) {
    std::memset(out, ' ', 11);
    size_t dot = part.find('.');
    std::string base = part.substr(0, dot), ext = dot == std::string::npos ? "" : part.substr(dot + 1);
    if (ext.find('.') != std::string::npos) return false;
    if (base.empty() && kind != NameKind::Pattern) return false;
    return fillHalf(base, out, 8, kind) && fillHalf(ext, out + 8, 3, kind);
}

std::string cutPart(const std::string& part) {
    size_t dot = part.find('.');
    std::string base = part.substr(0, dot).substr(0, 8);
    std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1).substr(0, 3);
    return ext.empty() ? base : base + "." + ext;
}

}  // namespace pc::detail
