// Test helpers for the picture units: a scratch directory with files written
// from the host, the screen's rows, and the program-exit capture of code that
// ends the program.
#pragma once
#include <string>

#include "pc/machine.h"
#include "tests/support/Files.h"
#include "tests/support/Snapshots.h"
#include "tests/support/TempDir.h"

// A fresh directory under the system's temporary directory, removed at the end.
using ScratchDir = testsupport::TempDir;
using testsupport::crlf;
using testsupport::readSnapshots;
using testsupport::Snapshot;

// Row `row` of the screen as text (80 characters, CP437 decoded to UTF-8).
std::string screenRow(int row);

// Runs `f`, which is expected to end the program; returns its exit code, or -1
// when it returned.
template <class F>
int exitCodeOf(F&& f) {
    try {
        f();
    } catch (const pc::ProgramExit& e) {
        return e.code;
    }
    return -1;
}
