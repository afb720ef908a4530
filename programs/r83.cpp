// The design interchange loader R83: makes the database manager resident on the
// PC stand-in and runs the loader's main flow with the command tail.
#include <string>
#include <vector>

#include "dbms/resident.h"
#include "loader/r83main.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
    return pc::run(argc, argv, "r83", "SYSDIR PRINTER",
                   [](const std::vector<std::string>& words) {
                       dbms::goResident();
                       // The DOS command tail: each word after a blank.
                       std::string tail;
                       for (const std::string& w : words) tail += " " + w;
                       DL_MAIN(tail);
                       return 0;
                   });
}
