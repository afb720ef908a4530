// Test harness of the picture program's end-to-end tests: a scratch directory
// with a copy of the built system directory, runs of bin/w5 with a key script,
// a screen file and a printer file, and what they leave behind.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Files.h"
#include "tests/support/Snapshots.h"
#include "tests/support/TempDir.h"

using testsupport::crlf;
using testsupport::Snapshot;

struct W5Result {
    int code = -1;
    std::vector<Snapshot> shots;    // one per key wait, and the exit
    std::string out, err;           // stdout and stderr of the run
    const Snapshot& last() const { return shots.back(); }
    // Row 24 of the snapshot of the key wait n (0 = the first wait).
    std::string waitRow(size_t n, int row = 24) const;
};

// The Enter-key sign that ends a fatal message, as the snapshots show it.
extern const std::string kEnterSign;

class W5Test : public ::testing::Test {
protected:
    void SetUp() override;

    testsupport::TempDir tmp;
    std::filesystem::path dir{tmp.path()};   // the scratch directory, the run's working directory

    std::string write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;   // "<missing>" when absent
    bool exists(const std::string& name) const;
    // The snapshots of a screen file the run wrote (e.g. --screen-attr=FILE).
    std::vector<Snapshot> snapshots(const std::string& name) const;
    // Replaces sys/PARAMS.DAT with these lines (CR LF).
    void params(std::initializer_list<std::string> lines) const;

    // Runs w5 with `keys` as its key script, "--screen=screen.txt",
    // "--lpt1=lpt1.out" (unless `options` gives its own --lpt1) and `options`,
    // then `args`.
    W5Result run(const std::string& keys, const std::vector<std::string>& args,
                 const std::vector<std::string>& options = {}) const;
};

// A hardware file without the control sequences of the slots named (their
// "E" lines), e.g. "678".
std::string stripSlots(const std::string& hardware, const std::string& slots);
