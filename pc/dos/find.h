// DOS wildcard matching of the PC stand-in's file search, for the stand-in's
// own users (and tests): a pattern against one name on the 8.3 split.
#pragma once
#include <string>

namespace pc::dos {

// Whether `name` (a host entry's name; one that is no DOS name as it is
// matches nothing) matches the DOS pattern: '*' fills the rest
// of its part (name or extension) with '?', '?' matches any character or the
// end of the part, case is ignored. "*.*" matches a name without a dot; "*"
// only names without an extension.
bool wildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace pc::dos
