// Helpers of the PC stand-in's tests: a temporary directory and running the
// small test program on the stand-in.
#pragma once
#include <string>

namespace pctest {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of its scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
private:
    std::string path_;
};

// Runs a shell command; returns its exit status and its stdout (stderr too
// when `withStderr`).
struct RunResult { int status; std::string out; };
RunResult shell(const std::string& command, bool withStderr = false);

// The test program's path.
std::string testprog();

}  // namespace pctest
