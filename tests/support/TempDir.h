// Test support shared by every test folder: a fresh host directory under the
// temporary directory, removed with everything in it at the end of its scope
// (kept, and named on stderr, when the environment variable WB_KEEP_TEMP is
// set), and its files.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir();                                    // under the temporary directory
    explicit TempDir(const std::string& parent);  // under `parent`
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file (making its folders) and gives its path; reads one ("" when
    // missing).
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string path_;
    pid_t owner_;   // only the process that made it removes it (not a forked child)
};

}  // namespace testsupport
