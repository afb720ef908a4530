// The procedure runner of the xBase run-time stand-in: runs a parsed
// procedure statement by statement, with its variables, calling the routines
// of the program's table through the extension interface.
#pragma once
#include <functional>
#include <string>

#include "xrt/procedure.h"

namespace xrt {

// Writes one printed line (without its line end).
using PrintLine = std::function<void(const std::string& line)>;

// Runs the procedure; false with "line N: ..." in `error` at a run-time error
// (a variable used before it has a value, a value of the wrong type, a
// comparison of values of different types, texts and variables that the
// machine's free memory does not hold), which ends it there.
bool runProcedure(const Procedure& procedure, const PrintLine& print, std::string& error);

// A value as `?` prints it: a text as it is, a number with no more digits than
// it needs, a logical as .T. or .F., no value as nothing.
std::string formatValue(const Value& v);

}  // namespace xrt
