// End-to-end test helpers for the loader R83: a fresh work directory with a copy
// of the ready system directory, runs of build/bin/r83 with a key script, and
// reading back what a user would see (files, the printed report, the database
// dump).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace r83test {

// The printer name the runs give R83 (no pointer file: the built-in codes).
extern const char* const PRINTER;

struct Result {
    int status = -1;     // exit status of r83
    std::string output;  // what it wrote on stdout and stderr
};

// A temporary work directory with SYS (a copy of <build>/sys); removed at the end.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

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
    std::filesystem::path dir_;
};

// Runs a shell command, returning its status and output.
Result runCommand(const std::string& command);

// The expected bytes kept under tests/r83/expected/<name>; with the environment
// variable WB_UPDATE_EXPECTED set, writes `actual` there instead.
std::string expected(const std::string& name, const std::string& actual);

}  // namespace r83test
