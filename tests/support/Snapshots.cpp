// Test support: screen snapshot files (see Snapshots.h).
#include "tests/support/Snapshots.h"

#include <sstream>

#include "tests/support/Files.h"

namespace testsupport {

// Splits the text of a screen file into snapshots: a line beginning "--- screen" opens one, and
// the lines after it become its rows.
std::vector<Snapshot> parseSnapshots(const std::string& text) {
    std::vector<Snapshot> shots;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("--- screen", 0) == 0) shots.push_back({line, {}});
        else if (!shots.empty()) shots.back().rows.push_back(line);
    }
    // Tests can index rows[24] even after a short capture; surplus rows are cut.
    for (Snapshot& s : shots) s.rows.resize(25);
    return shots;
}

std::vector<Snapshot> readSnapshots(const std::string& path) { return parseSnapshots(readFile(path)); }

}  // namespace testsupport
