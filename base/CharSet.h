// Character sets: the 256 character codes in 32 bytes, member e being bit
// 7 - (e mod 8) of byte e div 8, passed by value. Used for allowed keys,
// terminating keys, separators, accepted characters and accepted database
// statuses. A constant set may be given by its leading bytes only; the bytes not
// given count as empty.
#pragma once
#include <cstdint>
#include <initializer_list>

namespace base {

struct CharSet {
    uint8_t bytes[32] = {};

    constexpr CharSet() = default;
    // Members listed one by one.
    constexpr CharSet(std::initializer_list<int> members) {
        for (int e : members) add(e);
    }
    // A constant stored with its leading n bytes (n at most 32).
    static constexpr CharSet fromBytes(const uint8_t* leading, int n) {
        CharSet s;
        for (int i = 0; i < n && i < 32; ++i) s.bytes[i] = leading[i];
        return s;
    }
    static constexpr CharSet range(int from, int to) {
        CharSet s;
        for (int e = from; e <= to; ++e) s.add(e);
        return s;
    }
    constexpr bool has(int e) const {
        return e >= 0 && e <= 255 && (bytes[e >> 3] & (0x80 >> (e & 7)));
    }
    constexpr CharSet& add(int e) {
        if (e >= 0 && e <= 255) bytes[e >> 3] |= uint8_t(0x80 >> (e & 7));
        return *this;
    }
    constexpr CharSet& addRange(int from, int to) {
        for (int e = from; e <= to; ++e) add(e);
        return *this;
    }
    constexpr CharSet& remove(int e) {
        if (e >= 0 && e <= 255) bytes[e >> 3] &= uint8_t(~(0x80 >> (e & 7)));
        return *this;
    }
    constexpr CharSet operator+(const CharSet& o) const {
        CharSet s;
        for (int i = 0; i < 32; ++i) s.bytes[i] = bytes[i] | o.bytes[i];
        return s;
    }
    constexpr bool empty() const {
        for (uint8_t b : bytes) if (b) return false;
        return true;
    }
    constexpr bool operator==(const CharSet& o) const {
        for (int i = 0; i < 32; ++i) if (bytes[i] != o.bytes[i]) return false;
        return true;
    }
};

// A set of accepted database statuses is stored like a character set.
using StatusSet = CharSet;

}  // namespace base
