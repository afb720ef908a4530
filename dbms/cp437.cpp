// Code page 437 <-> UTF-8 for the texts the storage file holds.
#include "dbms/cp437.h"

#include <unordered_map>

#include "pc/bios/video.h"

namespace dbms {
namespace {

// The PC's own mapping (the one the screen uses), but for code 0: the screen
// shows it as a blank, while a stored text keeps it as the character it is, so
// that every code maps to a character of its own and back.
char32_t unicodeOf(uint8_t code) { return code == 0 ? U'\0' : pc::video::cp437ToUnicode(code); }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

const std::unordered_map<char32_t, uint8_t>& reverseTable() {
    static const std::unordered_map<char32_t, uint8_t> rev = [] {
        std::unordered_map<char32_t, uint8_t> m;
        for (int i = 0; i < 256; ++i) m[unicodeOf(uint8_t(i))] = uint8_t(i);
        return m;
    }();
    return rev;
}

}  // namespace

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) appendUtf8(out, unicodeOf(b));
    return out;
}

std::string utf8ToCp437(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    const auto& rev = reverseTable();
    for (size_t i = 0; i < s.size();) {
        unsigned char b = s[i];
        char32_t c;
        size_t n;
        if (b < 0x80) { c = b; n = 1; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; n = 2; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; n = 3; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; n = 4; }
        else { out += '?'; ++i; continue; }
        if (i + n > s.size()) { out += '?'; break; }
        for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (c < 0x80) { out += char(c); continue; }
        auto it = rev.find(c);
        out += it == rev.end() ? '?' : char(it->second);
    }
    return out;
}

}  // namespace dbms
