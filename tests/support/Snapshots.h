// Test support: the screen snapshots a run appends to its --screen or
// --screen-attr file, one header line and 25 rows each.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

struct Snapshot {
    std::string header;             // "--- screen N: waiting for key, cursor R,C" or "... exit CODE"
    std::vector<std::string> rows;  // 25 rows (missing ones empty)
};

std::vector<Snapshot> parseSnapshots(const std::string& text);
// The snapshots of a screen file ("" when it is missing: none).
std::vector<Snapshot> readSnapshots(const std::string& path);

}  // namespace testsupport
