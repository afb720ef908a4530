// Text conversion between the design database's own characters (the PC's code
// page 437) and the UTF-8 that the storage file holds, so that a design can be
// read with ordinary tools. Every one of the 256 codes maps to its own Unicode
// character, so the conversion goes both ways without loss.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dbms {

std::string cp437ToUtf8(std::string_view bytes);
// Characters that code page 437 does not have become '?'.
std::string utf8ToCp437(std::string_view utf8);

}  // namespace dbms
