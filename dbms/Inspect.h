// Reading a whole design database for people and tests: a dump of every record
// with its fields and every set occurrence with its members in order, in a
// stable text form, and a consistency check of the set memberships.
#pragma once
#include <string>
#include <vector>

#include "dbms/Storage.h"

namespace dbms {

std::string dumpDatabase(Storage& s);

// The faults found: damaged pages of the file or indexes that do not match
// their tables (then nothing else is looked at), values that cannot be right
// (record numbers, fields, set numbers, owners, members and places of
// memberships), memberships naming missing records or records of the wrong
// type, sorted sets out of order or with a member filed under a stale key,
// duplicate keys in sets that refuse them, a 1:N member in two occurrences, a
// member twice in one occurrence. Empty when the database is consistent.
std::vector<std::string> checkDatabase(Storage& s);

}  // namespace dbms
