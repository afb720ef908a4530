// Test decoders of PCL and pin-printer streams (see decode.h).
#include "decode.h"

#include <cstdlib>

namespace {

// Both decoders walk a byte stream with one index and keep a paper row y, adding dots to the last
// page in the result. A page end adds an empty page and sets y back to 0, so a stream that ends
// with one leaves an empty last page. decodePcl takes commands apart with readParameter and places
// dots by position and raster transfers, while decodePin recognises whole sequences through
// matches and turns pin bits into rows. Bytes that fit nothing are stepped over, and a cut-off
// command or graphics line returns at once with the pages read so far and an error.
constexpr char ESC = 27;

// hasSign is kept apart from value because "+5" and "5" have the same value, yet the first moves
// relative to the current row and the second is an absolute position.
struct Parameter {
    bool hasSign = false;
    int32_t value = 0;
    char letter = 0;
};

// Reads "[+-]digits[.digits]letter" at i; false when the stream ends first.
bool readParameter(const std::string& s, size_t& i, Parameter& p) {
    p = Parameter{};
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        p.hasSign = true;
        negative = s[i] == '-';
        ++i;
    }
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') p.value = p.value * 10 + (s[i++] - '0');
    // A fraction is read past and dropped, so "12.7X" gives 12.
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    }
    if (i >= s.size()) return false;
    p.letter = s[i++];
    if (negative) p.value = -p.value;
    return true;
}

// An empty sequence matches nothing. Without that test it would match everywhere with length 0,
// and the decoding loops would stop advancing.
bool matches(const std::string& s, size_t i, const std::string& seq) {
    return !seq.empty() && s.compare(i, seq.size(), seq) == 0;
}

}  // namespace

DecodeResult decodePcl(const std::string& s, int unit, const std::string& pageEnd) {
    DecodeResult r;
    r.pages.emplace_back();
    int32_t x = 0, y = 0, left = 0;
    size_t i = 0;
    // Turns a move in 1/300 inch into raster rows: with unit 2, a move of 6 is 3 rows. A move of 5
    // records the error, unless one is already set, and decoding goes on with 2.
    auto rows = [&](int32_t units) {
        if (units % unit != 0 && r.error.empty()) r.error = "vertical move not in raster rows";
        return units / unit;
    };
    while (i < s.size()) {
        if (matches(s, i, pageEnd)) {
            i += pageEnd.size();
            r.pages.emplace_back();
            x = y = left = 0;
            continue;
        }
        if (s[i] != ESC) {
            ++i;
            continue;
        }
        ++i;
        if (i + 1 >= s.size()) break;
        char family = s[i];
        if (family < 0x21 || family > 0x2F) {   // a two-character command (ESC E)
            ++i;
            continue;
        }
        char group = s[i + 1];
        i += 2;
        for (;;) {
            Parameter p;
            if (!readParameter(s, i, p)) {
                r.error = "stream ends inside a command";
                return r;
            }
            // Clearing bit 20h makes the letter upper case, x (78h) becoming X (58h), so both
            // forms share the tests below.
            char command = char(p.letter & ~0x20);   // combined forms use lower case
            if (family == '*' && group == 'p' && command == 'X') x = p.value;
            if (family == '*' && group == 'p' && command == 'Y') y = p.hasSign ? y + rows(p.value) : rows(p.value);
            // The left edge is fixed at raster start, so a later X move has no effect on rows
            // until the next start.
            if (family == '*' && group == 'r' && command == 'A') left = x / unit;
            if (family == '*' && group == 'b' && command == 'W') {
                if (i + size_t(p.value) > s.size()) {
                    r.error = "raster transfer longer than the stream";
                    return r;
                }
                // The top bit is the leftmost dot: A0h as the second byte of a row sets columns
                // left + 8 and left + 10.
                for (int32_t b = 0; b < p.value; ++b)
                    for (int bit = 0; bit < 8; ++bit)
                        if (uint8_t(s[i + size_t(b)]) & (0x80 >> bit)) r.pages.back().insert({y, left + b * 8 + bit});
                // Skipping the data here keeps raster bytes that look like an escape or a page end
                // from being read as commands.
                i += size_t(p.value);
                ++y;
            }
            if (p.letter >= 'A' && p.letter <= 'Z') break;   // upper case ends the command
        }
    }
    return r;
}

DecodeResult decodePin(const std::string& s, const PinFormat& f) {
    DecodeResult r;
    r.pages.emplace_back();
    const int columnBytes = f.pins / 8;
    int32_t y = 0;
    size_t i = 0;
    while (i < s.size()) {
        // The sequences are tried in a fixed order, so where one begins with another, the one
        // tested first is taken.
        if (matches(s, i, f.line)) {
            size_t at = i + f.line.size();
            if (at + 2 > s.size()) {
                r.error = "graphics line without its count";
                return r;
            }
            int32_t count = uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8);
            at += 2;
            if (at + size_t(count) * columnBytes > s.size()) {
                r.error = "graphics line longer than the stream";
                return r;
            }
            for (int32_t c = 0; c < count; ++c)
                for (int j = 0; j < columnBytes; ++j) {
                    uint8_t v = uint8_t(s[at + size_t(c) * columnBytes + j]);
                    for (int k = 0; k < 8; ++k)
                        if (v & (1 << k)) {
                            // The first byte holds the highest pins. With 24 pins, bit 7 of byte 0
                            // is pin 23, on row y, and bit 0 of byte 2 is pin 0, 23 * spacing rows
                            // lower.
                            int pin = f.pins - 8 - 8 * j + k;
                            r.pages.back().insert({y + (f.pins - 1 - pin) * f.spacing, c});
                        }
                }
            // A graphics line leaves y alone, so several lines can print over the same rows until
            // a feed follows.
            i = at + size_t(count) * columnBytes;
        } else if (matches(s, i, f.pageEnd)) {
            i += f.pageEnd.size();
            r.pages.emplace_back();
            y = 0;
        } else if (matches(s, i, f.group)) {
            // With 8 pins at spacing 3 this is 22 rows, one past the lowest pin's row.
            y += (f.pins - 1) * f.spacing + 1;
            i += f.group.size();
        } else if (matches(s, i, f.row)) {
            y += 1;
            i += f.row.size();
        } else if (matches(s, i, f.subpass)) {
            i += f.subpass.size();
        } else {
            ++i;
        }
    }
    return r;
}

Dots shifted(const Dots& dots, int32_t dr, int32_t dc) {
    Dots out;
    for (auto [row, col] : dots) out.insert({row + dr, col + dc});
    return out;
}

std::string dotDiff(const Dots& a, const Dots& b) {
    std::string out;
    // shown goes up only for dots that differ, so at most ten are listed per side. Equal sets give
    // an empty string.
    int shown = 0;
    for (auto d : a)
        if (!b.count(d) && shown++ < 10) out += " +(" + std::to_string(d.first) + "," + std::to_string(d.second) + ")";
    shown = 0;
    for (auto d : b)
        if (!a.count(d) && shown++ < 10) out += " -(" + std::to_string(d.first) + "," + std::to_string(d.second) + ")";
    return out;
}
