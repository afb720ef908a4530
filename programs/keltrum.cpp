// The interactive program KELTRUM (deletion of a loaded transaction design):
// the xBase run-time stand-in with KELTRUM's routine table, running a procedure
// file on the PC stand-in.
#include "xbase/tables.h"
#include "xrt/program.h"

int main(int argc, char** argv) { return xrt::programMain(argc, argv, KELTRUM_TABLE); }
