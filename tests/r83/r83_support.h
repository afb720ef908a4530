// End-to-end test helpers for the loader R83: a fresh work directory with a copy
// of the ready system directory, runs of build/bin/r83 with a key script, and
// reading back what a user would see (files, the printed report, the database
// dump).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace r83test {

// The printer name the runs give R83 (no pointer file: the built-in codes).
extern const char* const PRINTER;

// A run's exit status and what it wrote on stdout and stderr.
using Result = testsupport::CommandResult;
using testsupport::runCommand;

// A temporary work directory with SYS (a copy of <build>/sys); removed at the
// end (see testsupport::TempDir).
class WorkDir {
public:
    WorkDir();

    const std::filesystem::path& path() const { return dir_; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

    // Copies a file of the source tree (relative to the project root) into the
    // work directory under `as` (a relative path; folders are made).
    void copySource(const std::string& sourcePath, const std::string& as) const;
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

    // Runs r83 in the work directory with the key script and extra machine
    // options; the database is VESK.DES, the printer REPORT.TXT, the date fixed.
    // `words` are the program's own words.
    Result r83(const std::string& keys, const std::vector<std::string>& options = {},
               const std::vector<std::string>& words = {"SYS", PRINTER}) const;

    // Loads the volume file at `sourcePath` (copied to C: as VESKDIF.001) with
    // {F9}{F9}, or with `keys` when given; expects exit status 0.
    Result load(const std::string& sourcePath, const std::string& keys = "{F9}{F9}") const;

    // The design database dumped by the designdb tool.
    std::string dump() const;

private:
    testsupport::TempDir tmp_;
    std::filesystem::path dir_;
};

// One load of a sequence: the volume file (a source path) and the key script.
struct Step {
    const char* file;
    const char* keys;
};

// Runs the loads in order in the work directory; `report` becomes the printed
// report of the last load (empty when it printed nothing). Expects the design
// database to pass the designdb tool's check and returns its dump.
std::string loadSteps(const WorkDir& w, const std::vector<Step>& steps, std::string& report);

// A named sequence of loads whose outcome is kept as expected/<name>.dump and
// expected/<name>.report.
struct LoadCase {
    const char* name;
    std::vector<Step> steps;
};

// Runs the case's loads in a fresh work directory and compares the dump and
// the last load's report with the expected files.
void expectLoads(const LoadCase& c);

// The test name of a case: its name.
std::string loadCaseName(const ::testing::TestParamInfo<LoadCase>& info);

// The expected bytes kept under tests/r83/expected/<name>; with the environment
// variable WB_UPDATE_EXPECTED set, writes `actual` there instead.
std::string expected(const std::string& name, const std::string& actual);

}  // namespace r83test
