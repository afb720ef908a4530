// Fuzz target: interchange volumes through the loader R83 as a user runs it
// (F9 on both dialog screens): the volume reader, the line scanner, the load
// driver and the loaders of each kind, on a design database that already holds
// the sample's data items. The input is the file, its volumes cut at 1Eh. The
// run ends as the program ends (an error stop rolls the load back), and then
// the database must be as it was before an abnormal end and sound after a
// normal one.
#include <cstdio>

#include "fuzz_support.h"
#include "tests/support/Files.h"

namespace {

constexpr size_t MAX_VOLUMES = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& db = fuzz::loadedDatabase();
    static const std::string before = fuzz::dumpOf(db);
    std::string path = fuzz::freshCopy(db, "VESK.DES");
    std::vector<std::string> volumes = fuzz::parts(data, size, MAX_VOLUMES);
    for (size_t v = 0; v < MAX_VOLUMES; ++v) {
        char name[16];
        std::snprintf(name, sizeof name, "VESKDIF.%03zu", v + 1);
        std::string volume = fuzz::fresh(name);
        if (v < volumes.size()) testsupport::writeFile(volume, volumes[v]);
    }
    fuzz::checkAfterRun(path, before, fuzz::runLoader());
    return 0;
}
