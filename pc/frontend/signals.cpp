// Signals of the PC stand-in's host front end: SIGINT as the PC's Ctrl-Break,
// SIGTERM and SIGHUP as a request to stop that the machine answers at the
// program's next call into it (so that it ends as it does for every other
// end), and fatal signals, which give the terminal back before they end the
// process.
#include <csignal>
#include <ctime>

#include "pc/detail.h"
#include "pc/exit.h"
#include "pc/frontend/curses.h"
#include "pc/frontend/frontend.h"

namespace pc::frontend {
namespace {

// A request to end the process (SIGTERM, SIGHUP, a repeated SIGINT) that waits
// for the program's next call into the machine, so that the machine ends as it
// does for every other end (exit hooks, snapshot, printer output written out,
// terminal restored) before the signal takes the process down.
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t stopThrown = 0;
volatile std::sig_atomic_t stopSince = 0;   // monotonic second of the first request
// The program is blocked in a wait for a key (its printer output is written
// out before every such wait): a signal then ends the process at once.
volatile std::sig_atomic_t blockedInWait = 0;

void fatalSignal(int sig) {
    curses::restoreFromSignal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::sig_atomic_t monotonicSecond() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);  // safe in a signal handler
    return std::sig_atomic_t(ts.tv_sec);
}

void stopRequest(int sig) {
    // A request while the program is blocked in a wait ends the process at
    // once; so does one repeated a second or more after the first (a program
    // stuck in a long computation). The same signal sent twice at once (to
    // the process and to its group) is still the one request.
    if (blockedInWait) fatalSignal(sig);
    if (stopSignal) {
        if (monotonicSecond() - stopSince >= 1) fatalSignal(sig);
        return;
    }
    stopSince = monotonicSecond();
    stopSignal = sig;
}

volatile std::sig_atomic_t breakSince = 0;  // monotonic second of the last interrupt

void interruptSignal(int sig) {
    // An interrupt repeated a second or more after one that is still waiting
    // for the program's next DOS call asks the machine to stop.
    if (detail::breakPending()) {
        if (monotonicSecond() - breakSince >= 1) stopRequest(sig);
        return;
    }
    breakSince = monotonicSecond();
    detail::raiseBreak();
}

}  // namespace

void installSignals() {
    stopSignal = 0;
    stopThrown = 0;
    blockedInWait = 0;
    std::signal(SIGINT, interruptSignal);
    for (int sig : {SIGTERM, SIGHUP}) std::signal(sig, stopRequest);
    for (int sig : {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) std::signal(sig, fatalSignal);
    // A closed printer pipe and a file grown to the host's size limit are
    // failed writes, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void restoreSignals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT})
        std::signal(sig, SIG_DFL);
}

void checkStop() {
    if (!stopSignal || stopThrown) return;
    stopThrown = 1;  // once: the exit hooks may still use the machine
    throw ProgramExit{128 + int(stopSignal), false};
}

int stoppedBySignal() { return stopThrown ? int(stopSignal) : 0; }

void enterBlockingWait() {
    detail::flushWrites();
    blockedInWait = 1;
    if (stopSignal) {
        blockedInWait = 0;
        checkStop();
    }
}

void leaveBlockingWait() { blockedInWait = 0; }

}  // namespace pc::frontend
