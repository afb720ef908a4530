// Helpers of the base units' tests: the screen as text and attributes, a
// temporary directory with files, and the message file's record layout.
#pragma once
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include <cstdint>
#include <string>
#include <vector>

namespace basefixture {

// The characters of `count` cells of a row from `column`, as raw PC codes.
std::string screenText(int row, int column = 0, int count = 80);
uint8_t attrAt(int row, int column);
// Fills the whole screen with a pattern of characters and attributes.
void fillScreen();

using TempDir = testsupport::TempDir;

// The programs' words are DOS names, which hold no long host path: a test
// gives a program a host directory as the drive DRIVE of its own, through the
// machine option driveOption(dir).
inline const std::string DRIVE = "T:";
std::string driveOption(const std::string& dir);

// A message file in the making: 82 index records, then the message records.
struct MessageFile {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(82 * 52, 0);
    // Appends a record and returns its number.
    int add(const std::vector<uint8_t>& record);
    void setEntry(int message, int first, int last);
    // A kind-0 record with the given commands (code, p1..p4, colour index).
    struct Command { int code, p1, p2, p3, p4, colour; };
    static std::vector<uint8_t> screen(const std::vector<Command>& cmds, int count = -1);
    static std::vector<uint8_t> text(int row, int column, int colour, const std::string& t,
                                     int length = -1);
};

// Runs a program of the build's bin directory with arguments (a shell command
// line tail); gives its standard output and exit status.
using RunResult = testsupport::CommandResult;
RunResult runProgram(const std::string& program, const std::string& args);
using testsupport::readFile;

}  // namespace basefixture
