// End-to-end test helpers for the loader R83 (see r83_support.h).
#include "r83_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace r83test {

const char* const PRINTER = "NOPTR";

using testsupport::readFile;
using testsupport::shellQuote;
using testsupport::writeFile;

// Copies the system directory so that a run works on its own SYS and not on the build's. The
// initialiser of dir_ reads tmp_, so tmp_ must stay declared before dir_ in the class.
WorkDir::WorkDir() : dir_(tmp_.path()) {
    fs::copy(fs::path(WB_BUILD_DIR) / "sys", dir_ / "SYS", fs::copy_options::recursive);
}

void WorkDir::copySource(const std::string& sourcePath, const std::string& as) const {
    fs::create_directories((dir_ / as).parent_path());
    // A sequence of loads puts each volume under the same name; without overwrite_existing the
    // second copy would throw.
    fs::copy_file(fs::path(WB_SOURCE_DIR) / sourcePath, dir_ / as, fs::copy_options::overwrite_existing);
}

void WorkDir::write(const std::string& name, const std::string& bytes) const { tmp_.write(name, bytes); }
std::string WorkDir::read(const std::string& name) const { return tmp_.read(name); }
bool WorkDir::exists(const std::string& name) const { return tmp_.exists(name); }

Result WorkDir::r83(const std::string& keys, const std::vector<std::string>& options,
                    const std::vector<std::string>& words) const {
    // Machine options stand before "--" and the program's own words after it, so `options` has to
    // go in before the separator.
    std::vector<std::string> line = {std::string(WB_BIN_DIR) + "/r83", "--keys=" + keys,
                                     "--date=1987-03-10", "--date-order=dmy", "--db=VESK.DES",
                                     "--lpt1=REPORT.TXT"};
    line.insert(line.end(), options.begin(), options.end());
    line.push_back("--");
    line.insert(line.end(), words.begin(), words.end());
    testsupport::CommandOptions run;
    // The relative names VESK.DES and REPORT.TXT above resolve against this directory, which keeps
    // parallel work directories apart.
    run.directory = dir_.string();
    return runCommand(testsupport::shellLine(line), run);
}

Result WorkDir::load(const std::string& sourcePath, const std::string& keys) const {
    // The database is not cleared here, so a second load in the same directory works on what the
    // first one stored.
    copySource(sourcePath, "VESKDIF.001");
    Result r = r83(keys);
    EXPECT_EQ(r.status, 0) << r.out;
    return r;
}

// A run that stored nothing leaves no database file: it dumps as a new,
// empty database does.
std::string WorkDir::dump() const {
    const std::string tool = shellQuote(std::string(WB_BIN_DIR) + "/designdb");
    const bool stored = exists("VESK.DES");
    const std::string file = (dir_ / (stored ? "VESK.DES" : "EMPTY.DES")).string();
    if (!stored) {
        EXPECT_EQ(runCommand(tool + " create " + shellQuote(file)).status, 0);
    }
    Result r = runCommand(tool + " dump " + shellQuote(file));
    EXPECT_EQ(r.status, 0) << r.out;
    if (!stored) fs::remove(file);
    return r.out;
}

std::string loadSteps(const WorkDir& w, const std::vector<Step>& steps, std::string& report) {
    for (const Step& s : steps) {
        // Without this, a last load that prints nothing would hand back the report of the step
        // before it. Removing a missing file is no error.
        fs::remove(w / "REPORT.TXT");
        w.load(s.file, s.keys);
    }
    report = w.exists("REPORT.TXT") ? w.read("REPORT.TXT") : "";
    if (w.exists("VESK.DES")) {
        Result check = runCommand(shellQuote(std::string(WB_BIN_DIR) + "/designdb") + " check " +
                                  shellQuote((w / "VESK.DES").string()));
        EXPECT_EQ(check.status, 0) << check.out;
    }
    return w.dump();
}

void expectLoads(const LoadCase& c) {
    WorkDir w;
    std::string report;
    const std::string dump = loadSteps(w, c.steps, report);
    const std::string name = c.name;
    // The case "rln_raw" is compared with rln_raw.dump and rln_raw.report. Both checks are
    // EXPECTs, so a differing dump does not hide a differing report.
    EXPECT_EQ(dump, expected(name + ".dump", dump));
    EXPECT_EQ(report, expected(name + ".report", report));
}

// GoogleTest takes only letters, digits and underscores here, and each name must be unique within
// its suite.
std::string loadCaseName(const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; }

std::string expected(const std::string& name, const std::string& actual) {
    fs::path p = fs::path(WB_SOURCE_DIR) / "tests/r83/expected" / name;
    // Only the variable's presence counts: even an empty value or "0" rewrites the file. Returning
    // `actual` then makes the caller's comparison hold.
    if (std::getenv("WB_UPDATE_EXPECTED")) {
        writeFile(p.string(), actual);
        return actual;
    }
    return readFile(p.string());
}

}  // namespace r83test
