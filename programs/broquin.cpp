// The interactive program BROQUIN (choice of the subject data model): the
// database manager made resident on the PC stand-in, and the xBase run-time
// stand-in with BROQUIN's routine table running a procedure file that reaches
// the design database through the bridge.
#include "dbms/resident.h"
#include "xbase/tables.h"
#include "xrt/program.h"

int main(int argc, char** argv) {
    // BROQUIN only reads the design database: one that is not there is not made.
    return xrt::programMain(argc, argv, BROQUIN_TABLE, [] { dbms::goResident(false); }, true);
}
