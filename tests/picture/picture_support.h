// Test helpers for the picture units: a scratch directory with files written
// from the host, and the program-exit capture of code that ends the program.
#pragma once
#include <filesystem>
#include <string>

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Writes `text` as it is (no line-end translation) to the file `name`.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// Lines joined with CR LF, the way the files are written on a PC.
std::string crlf(std::initializer_list<std::string> lines);

// Row `row` of the screen as text (80 characters, CP437 decoded to UTF-8).
std::string screenRow(int row);

// Runs `f`, which is expected to end the program; returns its exit code, or -1
// when it returned.
template <class F>
int exitCodeOf(F&& f);

#include "pc/machine.h"
template <class F>
int exitCodeOf(F&& f) {
    try {
        f();
    } catch (const pc::ProgramExit& e) {
        return e.code;
    }
    return -1;
}

// The snapshots of a --screen file: each with its header line and 25 rows.
#include <vector>
struct Snapshot {
    std::string header;
    std::vector<std::string> rows;
};
std::vector<Snapshot> readSnapshots(const std::string& file);
