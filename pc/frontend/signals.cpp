// Signals of the PC stand-in's host front end: SIGINT as the PC's Ctrl-Break,
// SIGTERM and SIGHUP as a request to stop that the machine answers at the
// program's next call into it (so that it ends as it does for every other
// end), and fatal signals, which give the terminal back before they end the
// process. A handler that was there before (a sanitizer's, which reports
// the fault) gets a fatal signal after the terminal is back; at the end every
// handler is put back as it was.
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

const int FATAL[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
const int HANDLED[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT};

// The actions of the signals before the machine took them.
struct sigaction before[NSIG];
bool installed = false;

bool hasHandler(const struct sigaction& a) {
    return (a.sa_flags & SA_SIGINFO) ? a.sa_sigaction != nullptr
                                     : a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN;
}

void fatalSignal(int sig, siginfo_t* info, void* context) {
    curses::restoreFromSignal();
    const struct sigaction& earlier = before[sig];
    if (hasHandler(earlier)) {
        sigaction(sig, &earlier, nullptr);   // it stays the earlier one's
        if (earlier.sa_flags & SA_SIGINFO) earlier.sa_sigaction(sig, info, context);
        else earlier.sa_handler(sig);
        return;   // a fault comes again, to the earlier handler
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void fatalSignalPlain(int sig) { fatalSignal(sig, nullptr, nullptr); }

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
    if (blockedInWait) fatalSignalPlain(sig);
    if (stopSignal) {
        if (monotonicSecond() - stopSince >= 1) fatalSignalPlain(sig);
        return;
    }
    stopSince = monotonicSecond();
    stopSignal = sig;
    detail::signalCommands(SIGTERM);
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

// Sets the machine's handler of a signal.
void take(int sig, void (*plain)(int), void (*withInfo)(int, siginfo_t*, void*)) {
    struct sigaction a {};
    sigemptyset(&a.sa_mask);
    // On the earlier handler's own stack, where it had one (a sanitizer's).
    a.sa_flags = before[sig].sa_flags & SA_ONSTACK;
    if (withInfo) {
        a.sa_flags |= SA_SIGINFO;
        a.sa_sigaction = withInfo;
    } else {
        a.sa_handler = plain;
    }
    sigaction(sig, &a, nullptr);
}

}  // namespace

void installSignals() {
    stopSignal = 0;
    stopThrown = 0;
    blockedInWait = 0;
    if (!installed)
        for (int sig : HANDLED) sigaction(sig, nullptr, &before[sig]);
    installed = true;
    take(SIGINT, interruptSignal, nullptr);
    for (int sig : {SIGTERM, SIGHUP}) take(sig, stopRequest, nullptr);
    for (int sig : FATAL) take(sig, nullptr, fatalSignal);
    ignoreWriteSignals();
}

// Not put back at the end: the last writes (the output, the messages on
// stderr) come after the machine is down, and a closed pipe must not end the
// process there either.
void ignoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void restoreSignals() {
    if (!installed) return;
    for (int sig : HANDLED) sigaction(sig, &before[sig], nullptr);
    installed = false;
}

void checkStop() {
    if (!stopSignal || stopThrown) return;
    stopThrown = 1;  // once: the exit hooks may still use the machine
    throw ProgramExit{128 + int(stopSignal), false};
}

int stoppedBySignal() { return stopThrown ? int(stopSignal) : 0; }

bool stopRequested() { return stopSignal != 0; }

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
