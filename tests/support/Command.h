// Test support: running a command line as a user would in a shell, with what
// it printed and how it ended.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

struct CommandResult {
    int status = -1;        // exit status; 128 + the signal's number when a signal ended it
    std::string out;        // standard output (with standard error when merged)
    std::string err;        // standard error when kept apart
    bool timedOut = false;  // killed at the time limit
};

struct CommandOptions {
    bool mergeStderr = true;   // standard error into `out`, in the order written
    std::string directory;     // the working directory ("" keeps the test's)
    int timeoutSeconds = 120;  // then the command and its children are killed
};

// Runs `command` with /bin/sh -c, standard input from /dev/null. A command
// that runs past the time limit is killed with its process group, so a test
// never hangs.
CommandResult runCommand(const std::string& command, const CommandOptions& options = {});

// A word quoted for the shell; words joined into a command line.
std::string shellQuote(const std::string& word);
std::string shellLine(const std::vector<std::string>& words);

}  // namespace testsupport
