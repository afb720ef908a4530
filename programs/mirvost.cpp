// The interactive program MIRVOST (generator of transaction designs): the xBase
// run-time stand-in with MIRVOST's routine table, running a procedure file on
// the PC stand-in.
#include "xbase/tables.h"
#include "xrt/program.h"

int main(int argc, char** argv) { return xrt::programMain(argc, argv, MIRVOST_TABLE); }
