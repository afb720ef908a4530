// The language run time's error stop, the one way the loader's units end the
// program on an error they cannot go on from: it writes the error report on the
// console ("? Error: ", the message, "  Error Code" with the number and, when
// the status is not 0, the status in hexadecimal, then the location line) and
// ends the program with exit status 1, as an abnormal end: the run's changes to
// the design database are rolled back.
#pragma once
#include <cstdint>
#include <string_view>

namespace base {

[[noreturn]] void RT_ERRORSTOP(std::string_view message, int number, uint16_t status);

// Copying, appending or inserting past a counted string's maximum.
[[noreturn]] void stringOverflow();

}  // namespace base
