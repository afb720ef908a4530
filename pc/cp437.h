// Code page 437 of the PC stand-in: the PC's 256 character codes and the
// Unicode characters they stand for, and UTF-8, the host's form of text. The
// screen shows its cells through it, the keyboard turns typed and scripted
// characters into PC codes with it, and the database manager keeps its texts
// in the storage file as UTF-8 through it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace pc::cp437 {

namespace table {
// Codes 0-31 as the screen draws them (0 is a blank there), and 128-255.
inline constexpr char16_t low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
inline constexpr char16_t high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
}  // namespace table

// What the screen shows for a code: the pictures of codes 1-31 and 127, code
// 0 as a blank.
constexpr char32_t glyph(uint8_t code) {
    if (code < 32) return table::low[code];
    if (code == 127) return 0x2302;
    if (code < 128) return code;
    return table::high[code - 128];
}

// The character a code stands for in a text: as the screen shows it, but code
// 0 is U+0000, so that every code has a character of its own and back.
constexpr char32_t toUnicode(uint8_t code) { return code == 0 ? U'\0' : glyph(code); }

namespace table {
// Every code's character (toUnicode) sorted by character, for the way back.
inline constexpr auto reverse = [] {
    std::array<std::pair<char32_t, uint8_t>, 256> r{};
    for (int c = 0; c < 256; ++c) r[size_t(c)] = {toUnicode(uint8_t(c)), uint8_t(c)};
    std::sort(r.begin(), r.end());
    return r;
}();
}  // namespace table

// The code of a Unicode character, or -1 when code page 437 has none. ASCII
// is itself. With `controlPictures` the pictures of codes 1-31 and 127 give
// those codes too (a stored text keeps every code); without, only codes
// 128-255 are found beside ASCII (a typed character never becomes a control
// code).
constexpr int fromUnicode(char32_t u, bool controlPictures) {
    if (u < 0x80) return int(u);
    auto it = std::lower_bound(table::reverse.begin(), table::reverse.end(),
                               std::pair<char32_t, uint8_t>{u, 0});
    if (it == table::reverse.end() || it->first != u) return -1;
    if (!controlPictures && it->second < 0x80) return -1;
    return it->second;
}

// Appends the UTF-8 form of a code point of the Basic Multilingual Plane
// (every character of code page 437 is one).
inline void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// The length of the UTF-8 sequence a byte starts (1 for a byte that starts
// none, so that a broken byte is passed over alone).
constexpr size_t utf8Length(uint8_t lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Decodes the UTF-8 character at text[i] and moves i past it; -1 when the
// bytes there are not one (i is then past the bytes that were read).
inline int32_t decodeUtf8(std::string_view text, size_t& i) {
    uint8_t b = uint8_t(text[i++]);
    if (b < 0x80) return b;
    int more = int(utf8Length(b)) - 1;
    if (more == 0 || b >= 0xF8) return -1;
    int32_t u = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= text.size() || (uint8_t(text[i]) & 0xC0) != 0x80) return -1;
        u = (u << 6) | (uint8_t(text[i++]) & 0x3F);
    }
    return u;
}

// A text of PC codes as UTF-8 (every code kept, code 0 as U+0000).
inline std::string toUtf8(std::string_view codes) {
    std::string out;
    out.reserve(codes.size());
    for (unsigned char c : codes) appendUtf8(out, toUnicode(c));
    return out;
}

// A UTF-8 text as PC codes; a character code page 437 does not have, and
// bytes that are not UTF-8, become '?'.
inline std::string fromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        int32_t u = decodeUtf8(utf8, i);
        int code = u < 0 ? -1 : fromUnicode(char32_t(u), true);
        out += code < 0 ? '?' : char(code);
    }
    return out;
}

}  // namespace pc::cp437
