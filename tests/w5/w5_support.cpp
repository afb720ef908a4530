// Test harness of the picture program's end-to-end tests (see w5_support.h).
#include "w5_support.h"

#include "tests/support/Command.h"

namespace fs = std::filesystem;

const std::string kEnterSign = " \u25c4\u2518 ";

// Only n is checked: an index past the end, or a snapshot whose header does not say "waiting",
// gives the marker text, so a comparison fails readably. `row` indexes the rows directly and must
// lie within them.
std::string W5Result::waitRow(size_t n, int row) const {
    if (n >= shots.size() || shots[n].header.find("waiting") == std::string::npos)
        return "<no such wait>";
    return shots[n].rows[size_t(row)];
}

std::string stripSlots(const std::string& hardware, const std::string& slots) {
    std::string out;
    size_t at = 0;
    while (at < hardware.size()) {
        size_t end = hardware.find('\n', at);
        // The newline stays with its line, so the kept lines join again byte for byte; a last line
        // without one ends with the text.
        end = end == std::string::npos ? hardware.size() : end + 1;
        std::string line = hardware.substr(at, end - at);
        // With slots "6" a line "E6,..." goes and "E5,..." stays. The size test comes first
        // because indexes 1 and 2 are read after it.
        bool drop = line.size() > 2 && line[0] == 'E' && line[2] == ',' &&
                    slots.find(line[1]) != std::string::npos;
        if (!drop) out += line;
        at = end;
    }
    return out;
}

void W5Test::SetUp() {
    // Each test works on its own copy, so replacing sys/PARAMS.DAT leaves the built directory as
    // it was.
    fs::copy(fs::path(WB_BUILD_DIR) / "sys", dir / "sys", fs::copy_options::recursive);
}

std::string W5Test::write(const std::string& name, const std::string& text) const {
    return tmp.write(name, text);
}

std::string W5Test::read(const std::string& name) const {
    return exists(name) ? tmp.read(name) : "<missing>";
}

bool W5Test::exists(const std::string& name) const { return tmp.exists(name); }

void W5Test::params(std::initializer_list<std::string> lines) const {
    write("sys/PARAMS.DAT", crlf(lines));
}

std::vector<Snapshot> W5Test::snapshots(const std::string& name) const {
    return testsupport::parseSnapshots(read(name));
}

W5Result W5Test::run(const std::string& keys, const std::vector<std::string>& args,
                     const std::vector<std::string>& options) const {
    std::vector<std::string> words = {std::string(WB_BIN_DIR) + "/w5", "--keys=" + keys,
                                      "--screen=screen.txt"};
    bool ownLpt1 = false;
    for (const auto& o : options) ownLpt1 = ownLpt1 || o.rfind("--lpt1=", 0) == 0;
    if (!ownLpt1) words.push_back("--lpt1=lpt1.out");
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), args.begin(), args.end());
    // A second run in the same test must not be judged by the first one's screen file if it ends
    // without writing its own.
    fs::remove(dir / "screen.txt");

    testsupport::CommandOptions how;
    // Keeps the two streams apart for `out` and `err`.
    how.mergeStderr = false;
    how.directory = dir.string();
    how.timeoutSeconds = 60;   // a run that hangs is killed
    testsupport::CommandResult done = testsupport::runCommand(testsupport::shellLine(words), how);
    W5Result r;
    r.code = done.status;
    r.shots = testsupport::parseSnapshots(read("screen.txt"));
    r.out = done.out;
    r.err = done.err;
    return r;
}
