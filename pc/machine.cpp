// The machine of the PC stand-in: builds the simulated PC from the machine
// options, runs one program on it and takes it down again the same way
// whatever the end (return, DOS terminate, end of the key script, exception):
// exit hooks, final screen snapshot, terminal restored, files and ports closed.
#include "pc/machine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "pc/detail.h"
#include "pc/dos/services.h"
#include "pc/frontend/frontend.h"

namespace pc {
namespace {

struct State {
    bool running = false;
    bool finishing = false;   // the exit hooks run
    std::string programName = "test";
    Options options;
    std::vector<std::function<void(int, bool)>> hooks;
    int failStatus = 0;   // set by an exit hook that failed (failExit)
    std::string exitMessage;  // said on stderr by a headless run that fails
};
State m;

void restoreAtProcessExit() { frontend::stop(); }

// Builds the machine; false, with the reason in `notice`, when its console
// cannot start (then nothing is left running). A true start may leave a
// notice for the user too.
bool start(const Options& o, const std::string& programName, std::string& notice) {
    static bool registered = false;
    if (!registered) {
        std::atexit(restoreAtProcessExit);
        registered = true;
    }
    m = State{};
    m.programName = programName;
    m.options = o;
    m.running = true;
    detail::startMemory(o);
    detail::startClock(o);
    detail::startVideo();
    if (!frontend::start(o, notice)) {
        m.running = false;
        return false;
    }
    detail::startKeyboard(o);
    detail::startPorts(o);
    detail::startDos(o);
    return true;
}

}  // namespace

namespace detail {

void startHeadless(const Options& o) {
    std::string notice;
    start(o, "test", notice);
}

int finishMachine(int exitCode, bool normalEnd, bool finalSnapshot) {
    if (!m.running) return exitCode;
    m.finishing = true;
    const bool terminal = frontend::terminalMode();
    auto hooks = std::move(m.hooks);
    m.hooks.clear();
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        try {
            (*it)(exitCode, normalEnd);
        } catch (...) {
            // A hook that fails must not keep the others from running.
        }
    }
    if (m.failStatus != 0 && exitCode == 0) exitCode = m.failStatus;
    std::vector<std::string> lost = detail::stopDos();
    for (auto& line : detail::stopPorts()) lost.push_back(line);
    bool written = frontend::flushOutput() && frontend::snapshotLosses().empty();
    if ((!lost.empty() || !written) && exitCode == 0) exitCode = 1;
    if (finalSnapshot) frontend::snapshot(exitCode);
    frontend::stop();
    // Known in full once the final snapshot and the final screen's text are
    // written too.
    std::vector<std::string> late = frontend::snapshotLosses();
    if (std::string output = frontend::outputLoss(); !output.empty()) late.push_back(output);
    if (!late.empty() && exitCode == 0) exitCode = 1;
    lost.insert(lost.end(), late.begin(), late.end());
    if (exitCode != 0 && !m.exitMessage.empty() && !terminal)
        lost.insert(lost.begin(), m.exitMessage);
    // Said once the terminal is the user's again.
    for (auto& line : lost) std::cerr << m.programName << ": " << line << std::endl;
    m.running = false;
    m.finishing = false;
    return exitCode;
}

void flushWrites() {
    dos::flushFiles();
    flushPorts();
    frontend::flushOutput();
}

bool running() { return m.running; }

void ensureMachine() {
    if (m.running) return;
    Options o;
    o.keys = "";
    startHeadless(o);
}

void machineCall() {
    ensureMachine();
    if (!m.finishing) frontend::checkStop();
}
}  // namespace detail

const Options& options() {
    detail::ensureMachine();
    return m.options;
}

void atExit(std::function<void(int exitCode, bool normalEnd)> hook) {
    detail::ensureMachine();
    m.hooks.push_back(std::move(hook));
}

void failExit(int status) {
    if (m.failStatus == 0) m.failStatus = status;
}

int run(int argc, char** argv, const std::string& programName, const std::string& usage,
        const ProgramMain& program, bool databaseOptions) {
    // From the first write on, a closed pipe is a failed write, not the end.
    frontend::ignoreWriteSignals();
    if (m.running) detail::finishMachine(0, true, false);
    frontend::startOutput();
    std::vector<std::string> words;
    std::string error, info;
    auto o = parseOptions(argc, argv, words, error, info, programName, usage, databaseOptions);
    if (!o) {
        if (!info.empty()) {
            frontend::writeOutput(info);
            std::string lost = frontend::outputLoss();
            if (lost.empty()) return 0;
            std::cerr << programName << ": " << lost << std::endl;
            return 1;
        }
        std::cerr << programName << ": " << error << "\n"
                  << "Usage: " << programName << " [machine options] [--] " << usage << "\n"
                  << "Try '" << programName << " --help' for the machine options.\n";
        return 2;
    }
    std::string notice;
    bool started = start(*o, programName, notice);
    if (!notice.empty()) std::cerr << programName << ": " << notice << std::endl;
    if (!started) return 2;
    detail::nameHostWords(words);
    int code = 0;
    bool normal = true;
    std::string failure;
    try {
        code = program(words);
    } catch (const ProgramExit& e) {
        code = e.code;
        normal = e.normalEnd;
    } catch (const std::exception& e) {
        code = 1;
        normal = false;
        failure = e.what();
    } catch (...) {
        code = 1;
        normal = false;
        failure = "unknown exception";
    }
    code = detail::finishMachine(code, normal, true);
    if (!failure.empty()) std::cerr << programName << ": internal error: " << failure << std::endl;
    if (int sig = frontend::stoppedBySignal()) {
        // Everything is written out and put back: now the signal ends the
        // process, so that its parent sees how it ended.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return code;
}

}  // namespace pc

namespace pc::dos {

void exitMessage(const std::string& text) { m.exitMessage = text; }

}  // namespace pc::dos
