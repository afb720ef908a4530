// Counted strings: a length byte followed by up to N characters (N at most 255),
// laid out byte for byte as the design's records hold them. Positions count
// from 1. Copying, appending or inserting past the declared maximum is not done:
// it stops the program with a run-time error. The string routines (STX000,
// STU000) cut their results to the maximum instead, through cut().
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/runtime.h"

namespace base {

// Copies the first n characters of s to `to`. An empty view may point nowhere
// (a default string_view's data is null), which memcpy must not be given.
inline void copyChars(uint8_t* to, std::string_view s, size_t n) {
    if (n != 0) std::memcpy(to, s.data(), n);
}

// The view every routine that takes "a counted string and its declared maximum"
// works on: the length byte, the characters and the maximum.
struct CountedRef {
    uint8_t* len;    // the length byte; characters follow at len + 1
    uint8_t max;     // the declared maximum
    uint8_t* chars() const { return len + 1; }
    uint8_t length() const { return *len; }
    // Position p (1-based) of the string.
    uint8_t& at(int p) const { return len[p]; }
    std::string_view view() const { return {reinterpret_cast<const char*>(len + 1), *len}; }
    std::string str() const { return std::string(view()); }
    // Sets the value, stopping with a run-time error when it does not fit.
    void assign(std::string_view s) const {
        if (s.size() > max) stringOverflow();
        copyChars(len + 1, s, s.size());
        *len = static_cast<uint8_t>(s.size());
    }
    // Sets the value cut to the maximum (what the string routines do).
    void cut(std::string_view s) const {
        size_t n = s.size() < max ? s.size() : max;
        copyChars(len + 1, s, n);
        *len = static_cast<uint8_t>(n);
    }
    void append(std::string_view s) const {
        if (size_t(*len) + s.size() > max) stringOverflow();
        copyChars(len + 1 + *len, s, s.size());
        *len = static_cast<uint8_t>(*len + s.size());
    }
    // Inserts s before position p (1..length+1).
    void insert(std::string_view s, int p) const {
        if (size_t(*len) + s.size() > max) stringOverflow();
        if (p < 1) p = 1;
        if (p > *len + 1) p = *len + 1;
        std::memmove(len + p + s.size(), len + p, size_t(*len - p + 1));
        copyChars(len + p, s, s.size());
        *len = static_cast<uint8_t>(*len + s.size());
    }
    // Deletes n characters from position p (cut at the end of the string).
    void erase(int p, int n) const {
        if (p < 1 || p > *len || n <= 0) return;
        if (n > *len - p + 1) n = *len - p + 1;
        std::memmove(len + p, len + p + n, size_t(*len - p - n + 1));
        *len = static_cast<uint8_t>(*len - n);
    }
    void clear() const { *len = 0; }
};

template <int N>
struct CountedString {
    static_assert(N >= 1 && N <= 255, "a counted string holds 1 to 255 characters");
    uint8_t len = 0;
    uint8_t data[N] = {};

    CountedString() = default;
    CountedString(std::string_view s) { ref().assign(s); }  // NOLINT: implicit on purpose
    CountedString(const char* s) { ref().assign(s); }       // NOLINT
    template <int M>
    CountedString(const CountedString<M>& o) { ref().assign(o.view()); }  // NOLINT

    CountedString& operator=(std::string_view s) { ref().assign(s); return *this; }
    CountedString& operator=(const char* s) { ref().assign(s); return *this; }
    template <int M>
    CountedString& operator=(const CountedString<M>& o) { ref().assign(o.view()); return *this; }
    CountedString& operator+=(std::string_view s) { ref().append(s); return *this; }
    template <int M>
    CountedString& operator+=(const CountedString<M>& o) { ref().append(o.view()); return *this; }
    CountedString& operator+=(char c) { ref().append(std::string_view(&c, 1)); return *this; }

    static constexpr int capacity() { return N; }
    int length() const { return len; }
    bool empty() const { return len == 0; }
    uint8_t& operator[](int p) { return bytes()[p]; }          // 1-based; [0] is the length
    uint8_t operator[](int p) const { return bytes()[p]; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data), len}; }
    std::string str() const { return std::string(view()); }
    CountedRef ref() { return CountedRef{bytes(), uint8_t(N)}; }
    operator CountedRef() { return ref(); }  // NOLINT: pass to routines taking a string and its maximum

    // Equal when lengths and characters are equal; less at the first differing
    // character (unsigned) or as a proper prefix.
    template <int M>
    bool operator==(const CountedString<M>& o) const { return view() == o.view(); }
    bool operator==(std::string_view s) const { return view() == s; }
    template <int M>
    bool operator<(const CountedString<M>& o) const {
        return compareBytes(view(), o.view()) < 0;
    }
    // The whole record, length byte first (the routines reach the characters
    // from it, so it must stand for the whole object, not the length alone).
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }

    static int compareBytes(std::string_view a, std::string_view b) {
        size_t n = a.size() < b.size() ? a.size() : b.size();
        int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
        if (c) return c;
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
};

}  // namespace base

static_assert(sizeof(base::CountedString<15>) == 16, "a counted string is its length byte and characters");
