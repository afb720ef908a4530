// Fuzz target: interchange volumes through the loader R83 as a user runs it
// (F9 on both dialog screens): the volume reader, the line scanner, the load
// driver and the loaders of each kind, on a design database that already holds
// the sample's data items. The input is the file, its volumes cut at 1Eh.
#include <cstdio>

#include "fuzz_support.h"
#include "tests/support/Files.h"

namespace {

constexpr size_t MAX_VOLUMES = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& db = fuzz::loadedDatabase();
    fuzz::copyFile(db, fuzz::fresh("VESK.DES"));
    std::vector<std::string> volumes = fuzz::parts(data, size, MAX_VOLUMES);
    for (size_t v = 0; v < MAX_VOLUMES; ++v) {
        char name[16];
        std::snprintf(name, sizeof name, "VESKDIF.%03zu", v + 1);
        std::string path = fuzz::fresh(name);
        if (v < volumes.size()) testsupport::writeFile(path, volumes[v]);
    }
    fuzz::runLoader();
    return 0;
}
