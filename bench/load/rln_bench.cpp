// The loader R83 for the relation load benchmark: the same main flow, and at
// its end a line on stderr with the seconds the main flow took (dialog, load
// and post-load; not the commit at the program's end) and the depth of the
// deepest relation name tree of the load.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dbms/resident.h"
#include "loader/r83main.h"
#include "loader/r83names.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
    return pc::run(argc, argv, "rln_bench", "SYSDIR PRINTER", [](const std::vector<std::string>& words) {
        dbms::goResident();
        std::string tail;
        for (const std::string& w : words) tail += " " + w;
        const auto start = std::chrono::steady_clock::now();
        DL_MAIN(tail);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "load_seconds %.3f tree_depth %d\n", took.count(), int(DL_TREEDEPTH()));
        return 0;
    });
}
