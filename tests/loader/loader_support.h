// Helpers of the loader's unit tests: temporary directories that stand for
// drives, host files, volumes made with the difwrite tool, and running code
// that may end the program on a test machine.
#pragma once
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc { class TestMachine; }

namespace loadertest {

using TempDir = testsupport::TempDir;

using testsupport::readFile;
using testsupport::writeFile;
bool fileExists(const std::string& path);

using testsupport::crlf;

// Writes the lines as volumes in `dir` with build/bin/difwrite on drive A (each
// volume a "diskette" of `capacity` bytes, the prompts answered with Enter).
// Returns difwrite's exit status.
int difwrite(const std::string& dir, const std::vector<std::string>& lines, long capacity,
             const std::string& extraOptions = "");

// How a piece of code ended: it returned, or it ended the program.
struct Ending {
    bool ended = false;  // the program ended (pc::ProgramExit)
    int code = 0;        // its exit status
    bool normal = false; // a normal end (committed) rather than an error stop
};
Ending runToEnd(const std::function<void()>& body);

// The system directory with the sample parameter and message files, as the
// programs name it: the drive S:, which the machine option sysDriveOption()
// maps to it (a DOS name holds no long host path).
std::string sysDir();
std::string sysDriveOption();

// The text of the current screen (25 lines of 80 characters).
std::string screenText();

// Counts the occurrences of `what` in `text`.
int countOf(const std::string& text, const std::string& what);

// Checks a printed report of `blocks` exception blocks on pages of `pageLength`
// lines: no page holds more lines, every block (from its section line, which
// holds `section`, to its last line, which holds `last`) stands whole on one
// page, and no block is lost. Returns the number of pages.
int expectWholeBlocks(const std::string& printed, int pageLength, const std::string& section,
                      const std::string& last, int blocks);

// Starts a test machine with the given options, makes the design database
// manager resident, connects the call interface and sets up the loader's
// globals and database names. Fails the test when the manager cannot start.
void startResidentLoader(std::unique_ptr<pc::TestMachine>& machine,
                         const std::vector<std::string>& options);

}  // namespace loadertest
