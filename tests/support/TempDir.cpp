// Test support: temporary directories (see TempDir.h).
#include "tests/support/TempDir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "tests/support/Files.h"

namespace testsupport {

// Makes a uniquely named directory, builds paths inside it and removes the tree on destruction,
// unless a forked child runs the destructor or WB_KEEP_TEMP is set. File contents go through
// Files.h.
TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) : owner_(getpid()) {
    std::string pattern = parent + "/wbtest-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir() {
    if (getpid() != owner_) return;
    if (std::getenv("WB_KEEP_TEMP")) {
        std::fprintf(stderr, "kept %s\n", path_.c_str());
        return;
    }
    // The error_code form reports a failure instead of throwing, which matters in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (ec) std::fprintf(stderr, "cannot remove %s: %s\n", path_.c_str(), ec.message().c_str());
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    writeFile(file(name), bytes);
    return file(name);
}

std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return write(name, std::string(bytes.begin(), bytes.end()));
}

std::string TempDir::read(const std::string& name) const { return readFile(file(name)); }

bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

}  // namespace testsupport
