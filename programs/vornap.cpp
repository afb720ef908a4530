// The interactive program VORNAP (application design reports): the xBase run-
// time stand-in with VORNAP's routine table, running a procedure file on the PC
// stand-in.
#include "xbase/tables.h"
#include "xrt/program.h"

int main(int argc, char** argv) { return xrt::programMain(argc, argv, VORNAP_TABLE); }
