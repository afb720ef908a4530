// A line of up to 255 characters composed from parts, each part cut where the
// line is full (file content never overruns the line).
#pragma once
#include <string_view>

#include "base/CountedString.h"
#include "base/TextArg.h"

struct LineText {
    base::CountedString<255> s;
    LineText& operator<<(base::TextArg text) {
        std::string_view part = text.view();
        size_t room = size_t(255 - s.len);
        s += part.substr(0, part.size() < room ? part.size() : room);
        return *this;
    }
    std::string_view view() const { return s.view(); }
};

// Two database names joined by a comma ("RLNREFS,RLNTO"): a field and its set,
// or two sets, as the commands that take a pair are given them.
struct NamePair : LineText {
    NamePair(base::TextArg first, base::TextArg second) { *this << first << "," << second; }
};
