// The executable of an interactive program: the xBase run-time stand-in with
// the program's routine table, on the PC stand-in. After the machine options,
// --routines prints the names the program's symbol table binds, one a line in
// alphabetical order; otherwise the one word is a procedure file, which is
// read, checked against the table and run, its printed lines on the console.
#pragma once
#include "xrt/table.h"

namespace xrt {

// Runs the program; `start` (may be null) runs on the machine once the
// procedure file is read and checked, before it runs (the database manager
// goes resident there; `databaseOptions` then puts the database options in
// --help). Exit status 0, 1
// when the procedure file cannot be read, has a fault or stops with a
// run-time error, or what the program printed could not be written, 2 for a
// wrong command line.
int programMain(int argc, char** argv, const RoutineTable& table, void (*start)() = nullptr,
                bool databaseOptions = false);

}  // namespace xrt
