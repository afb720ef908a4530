// A read-only text argument: routines that only read a text take it as a
// TextArg, so that a caller can pass a counted string of any size, a literal
// or a string_view alike. It views the caller's characters; nothing is copied.
#pragma once
#include <string>
#include <string_view>

#include "base/CountedString.h"

namespace base {

struct TextArg {
    std::string_view text;
    TextArg(std::string_view s) : text(s) {}  // NOLINT: implicit on purpose
    TextArg(const char* s) : text(s) {}       // NOLINT
    TextArg(const std::string& s) : text(s) {}  // NOLINT
    template <int N>
    TextArg(const CountedString<N>& s) : text(s.view()) {}  // NOLINT
    std::string_view view() const { return text; }
    size_t size() const { return text.size(); }
};

}  // namespace base
