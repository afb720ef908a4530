// The interactive program SPENDAL (load and validation of picture files): the
// xBase run-time stand-in with SPENDAL's routine table, running a procedure
// file on the PC stand-in.
#include "xbase/tables.h"
#include "xrt/program.h"

int main(int argc, char** argv) { return xrt::programMain(argc, argv, SPENDAL_TABLE); }
