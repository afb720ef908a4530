// Printer and serial BIOS of the PC stand-in: LPT1-3 and COM1-2 as host
// targets. A file target is opened for append when the first byte is sent (so
// nothing is created when nothing is printed); a status query or an
// initialisation before that finds out, without creating it, whether it can
// be opened, and one that cannot answers as a failed send does (an I/O
// error), at every query until it can; "|command" pipes into a shell
// command; "fault:..." simulates an off-line printer or one out of paper for
// tests, with the PC printer BIOS status bits (or any status byte a test asks
// for).
//
// The bytes go to the host through a buffer, as into a printer's own memory:
// a byte is taken when the buffer has room, and the buffer is written when it
// is full, when the program waits for a key and at the end. The first byte
// after the target is opened is written at once, so that a target that takes
// nothing fails before anything is taken. A host write that fails makes the
// send of that moment fail (an I/O error, as a printer that is off line); what
// the buffer holds stays, and the next send (the program's retry) opens the
// target again and writes it first. A failure found when the program waits
// for a key fails the program's next send, so that it is told all the same.
// At the end what is held is written to a target that works; a target that
// failed last is not tried again. What cannot be written by the end is said
// on stderr and makes the exit status not 0.
#include "pc/bios/ports.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/detail.h"
#include "pc/frontend/frontend.h"
#include "pc/writebuffer.h"

namespace pc::ports {
namespace {

enum class Kind { File, Pipe, Fault };
enum class Fault { Offline, PaperOut, Status };

// Bytes a port holds before it writes them to its host target.
constexpr size_t PORT_BUFFER = 16 * 1024;

struct Target {
    Kind kind = Kind::File;
    std::string spec;          // the target as given, for messages
    std::string path;          // file or command; for a fault the optional file
    Fault fault = Fault::Offline;
    uint8_t statusBits = 0;    // Fault::Status: the status byte the printer answers
    uint64_t at = 0;           // bytes that go through before the fault
    int64_t times = -1;        // failing sends; -1: every one
    uint64_t sent = 0;         // bytes sent so far
    int64_t failed = 0;        // sends failed so far
    int fd = -1;               // the open host file or the pipe into the command
    pid_t command = -1;        // the pipe's command, leader of its own process group
    bool written = false;      // a host write reached the target since it was opened
    bool failing = false;      // the last host write failed: the next send tries again first
    bool cannotOpen = false;   // ... because the target could not be opened
    bool untold = false;       // ... outside a send: the next send fails to tell the program
    int error = 0;             // errno of the failure
    detail::WriteBuffer buffer{PORT_BUFFER};
};

// 0..2 LPT1-3, 3..4 COM1-2.
struct State {
    Target port[5];
    std::string lossKept;   // what the run kept, said before a loss at the end
    std::string lossWhat;   // what the lost bytes were part of
};
State s;

// The process groups of the commands that run, for a signal handler: a
// request to stop ends them at once (signalCommands).
volatile std::sig_atomic_t commandGroup[5] = {0, 0, 0, 0, 0};

const char* const PORT_NAMES[5] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2"};

// The status bytes a PC printer answers: ready 90h, off line 18h (selected
// with an I/O error), out of paper B0h (not busy and selected, paper out).
constexpr uint8_t PRN_READY = PRN_NOT_BUSY | PRN_SELECTED;
constexpr uint8_t PRN_OFFLINE = PRN_SELECTED | PRN_IO_ERROR;
constexpr uint8_t PRN_NOPAPER = PRN_NOT_BUSY | PRN_PAPER_OUT | PRN_SELECTED;

// Characters a plain shell word is made of (no quoting, expansion or syntax).
bool plainWordChar(char c) {
    return std::isalnum(uint8_t(c)) || std::strchr("_./+,:@%^-=", c) != nullptr;
}

// Whether the shell finds `word` as a command: a builtin or keyword, or an
// executable file (by its path, or on PATH).
bool commandFound(const std::string& word) {
    std::string probe = "command -v -- '" + word + "' >/dev/null 2>&1";
    int st = std::system(probe.c_str());
    return st != -1 && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// Checks that a pipe command can be started: its first word, where it is a
// plain word (after any assignments), must be a command the shell finds. A
// command that starts with shell syntax (quotes, a group, an expansion) is
// left to the shell.
bool commandStarts(const std::string& command, std::string& error) {
    size_t i = 0;
    for (;;) {
        while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
        size_t start = i;
        while (i < command.size() && plainWordChar(command[i])) ++i;
        std::string word = command.substr(start, i - start);
        bool ends = i >= command.size() || std::strchr(" \t|;&<>", command[i]) != nullptr;
        if (word.empty() || !ends) return true;
        size_t eq = word.find('=');
        if (eq != std::string::npos && eq > 0 && word.find('/') > eq) continue;  // NAME=value
        if (commandFound(word)) return true;
        error = "the printer command \"" + word + "\" is not found";
        return false;
    }
}

bool parseTarget(const std::string& spec, Target& t, std::string& error) {
    t = Target{};
    t.spec = spec;
    if (spec.rfind("fault:", 0) != 0) {
        if (!spec.empty() && spec[0] == '|') {
            t.kind = Kind::Pipe;
            t.path = spec.substr(1);
            if (t.path.empty()) { error = "a pipe target needs a command after '|'"; return false; }
        } else {
            t.path = spec;
            if (t.path.empty()) { error = "empty port target"; return false; }
        }
        return true;
    }
    t.kind = Kind::Fault;
    std::string rest = spec.substr(6);
    size_t colon = rest.find(':');
    std::string head = rest.substr(0, colon);
    if (colon != std::string::npos) t.path = rest.substr(colon + 1);
    size_t comma = head.find(',');
    std::string kind = head.substr(0, comma);
    if (kind == "offline") t.fault = Fault::Offline;
    else if (kind == "paperout") t.fault = Fault::PaperOut;
    else if (kind.rfind("status=", 0) == 0) {
        std::string hex = kind.substr(7);
        if (hex.empty() || hex.size() > 2 ||
            hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            error = "a status fault wants one byte in hexadecimal (status=B0), got \"" + hex + "\"";
            return false;
        }
        t.fault = Fault::Status;
        t.statusBits = uint8_t(std::stoul(hex, nullptr, 16));
    } else {
        error = "fault kind must be offline, paperout or status=HH, got \"" + kind + "\"";
        return false;
    }
    while (comma != std::string::npos) {
        size_t next = head.find(',', comma + 1);
        std::string item = head.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        comma = next;
        size_t eq = item.find('=');
        std::string key = item.substr(0, eq), val = eq == std::string::npos ? "" : item.substr(eq + 1);
        bool digits = !val.empty() && val.size() < 16 &&
                      val.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || (key != "at" && key != "times")) {
            error = "bad fault setting \"" + item + "\" (at=N or times=K)";
            return false;
        }
        if (key == "at") t.at = std::stoull(val);
        else t.times = std::stoll(val);
    }
    return true;
}

// The fault applies to the next send.
bool faultActive(const Target& t) {
    return t.kind == Kind::Fault && t.sent >= t.at && (t.times < 0 || t.failed < t.times);
}

// A target whose bytes go to the host (a fault target without a file has none).
bool hasHost(const Target& t) { return !(t.kind == Kind::Fault && t.path.empty()); }

// Starts a pipe's command, the write end of its stdin in `fd`, with the
// host's defaults for SIGPIPE and SIGXFSZ, which the machine ignores (a
// command that writes into a pipe whose reader has gone, or past the size
// limit, ends as it would anywhere else), in a process group of its own, so
// that a request to stop the machine can end it and all it started. The
// command's pid, or -1 with errno set.
pid_t startCommand(const std::string& command, int& fd) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(ends[0]);
    if (error != 0) {
        ::close(ends[1]);
        errno = error;
        return -1;
    }
    fd = ends[1];
    return pid;
}

// The port's index, for its command's process group.
int indexOf(const Target& t) { return int(&t - s.port); }

bool openHost(Target& t) {
    if (t.kind == Kind::Pipe) {
        t.command = startCommand(t.path, t.fd);
        if (t.command > 0) commandGroup[indexOf(t)] = t.command;
    } else {
        t.fd = ::open(t.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }
    t.written = false;
    t.cannotOpen = t.fd < 0;
    if (t.fd < 0) {
        t.error = errno;
        t.failing = true;
        return false;
    }
    return true;
}

// The directory part of a file target's path (absolute: see startPorts).
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Whether a file target could be opened now, found without creating it, so
// that nothing is made before something is printed: an existing file is
// opened for append (and stays open for the first send); a new one needs a
// directory that takes a new file. False, with the cause, when it could not.
bool probeFile(Target& t) {
    t.fd = ::open(t.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    t.written = false;
    if (t.fd >= 0) return true;
    t.error = errno;
    if (t.error != ENOENT) return false;
    std::string dir = directoryOf(t.path);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) t.error = errno;
    else if (!S_ISDIR(st.st_mode)) t.error = ENOTDIR;
    else if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) t.error = errno;
    else return true;
    return false;
}

// Waits until the command has read everything in its pipe or has gone;
// returns the bytes it left unread. A request to stop ends the wait (also for
// a command that outlives the signal its process group was sent).
int unreadAtEnd(int fd) {
    for (;;) {
        int unread = 0;
        if (ioctl(fd, FIONREAD, &unread) != 0 || unread == 0) return 0;
        if (frontend::stopRequested()) return unread;
        pollfd p{fd, 0, 0};
        // The command may have read more before it went: counted again.
        if (poll(&p, 1, 10) > 0 && (p.revents & POLLERR)) return ioctl(fd, FIONREAD, &unread) == 0 ? unread : 0;
    }
}

// The end of a pipe's command: waits for it; a run that a request to stop
// ends does not wait (the request ended the command's process group).
std::string endCommand(Target& t, bool report) {
    ::close(t.fd);
    commandGroup[indexOf(t)] = 0;
    if (frontend::stopRequested()) return "";
    int st = 0;
    pid_t got;
    while ((got = waitpid(t.command, &st, 0)) < 0 && errno == EINTR) {
    }
    if (!report) return "";
    if (got < 0) return std::strerror(errno);
    if (WIFSIGNALED(st)) return "the command was ended by signal " + std::to_string(WTERMSIG(st));
    if (WEXITSTATUS(st) != 0) return "the command ended with status " + std::to_string(WEXITSTATUS(st));
    return "";
}

// Closes the host side; with `report`, says why the end went wrong (empty
// when it went well).
std::string closeHost(Target& t, bool report) {
    std::string why;
    if (t.kind == Kind::Pipe && t.command > 0) {
        int unread = report && !frontend::stopRequested() ? unreadAtEnd(t.fd) : 0;
        why = endCommand(t, report);
        if (unread > 0) why = "the command ended leaving " + std::to_string(unread) + " bytes unread";
    } else if (t.fd >= 0 && ::close(t.fd) != 0) {
        why = std::strerror(errno);
    }
    t.command = -1;
    t.fd = -1;
    return report ? why : std::string();
}

// A host write failed: the target is closed and opened again at the next try.
bool failHost(Target& t) {
    t.error = t.buffer.error();
    t.failing = true;
    t.cannotOpen = false;
    closeHost(t, false);
    return false;
}

// The program's call that makes the target take bytes again (a send, an
// initialisation): false when a failure found outside such a call is still to
// be told, which this call now does; it is the retry that follows.
bool toldOfFailure(Target& t) {
    if (!t.untold) return true;
    t.untold = false;
    return false;
}

// Writes what the buffer holds, opening the target first when it is closed.
bool flushHost(Target& t) {
    if (t.fd < 0 && !openHost(t)) return false;
    if (!t.buffer.flush(t.fd)) return failHost(t);
    t.failing = false;
    return true;
}

// One byte to the host target: taken into the buffer, or written at once by
// a target that failed or has taken nothing yet since it was opened.
bool putHost(Target& t, uint8_t ch) {
    if (t.fd < 0 && !openHost(t)) return false;
    if (t.failing || !t.written) {
        if (t.buffer.writeNow(t.fd, &ch, 1) != 1) return failHost(t);
        t.failing = false;
        t.written = true;
        return true;
    }
    if (t.buffer.put(t.fd, &ch, 1) != 1) return failHost(t);
    return true;
}

// A status query or an initialisation looks at a file target that is not
// open (not yet, or it could not be opened) as a send would find it, so
// that one that cannot be opened shows the status of an I/O error and one
// that has been put right shows ready; what the port holds for it is written
// then. A pipe's command is not started for a query, and a target whose
// write failed stays failing until the program's next send or initialisation
// writes again.
void tryTarget(Target& t) {
    if (!hasHost(t) || t.kind == Kind::Pipe || t.fd >= 0 || (t.failing && !t.cannotOpen)) return;
    if (t.buffer.held() > 0) {
        flushHost(t);
        return;
    }
    t.failing = t.cannotOpen = !probeFile(t);
}

// The program's initialisation of a port: a failure waiting to be told is
// told by it; a target whose write failed writes again, one that is not
// open is tried.
void retryTarget(Target& t) {
    t.untold = false;
    if (t.failing && !t.cannotOpen) flushHost(t);
    else tryTarget(t);
}

uint8_t statusOf(const Target& t) {
    if (t.failing) return PRN_IO_ERROR;
    if (!faultActive(t)) return PRN_READY;
    if (t.fault == Fault::Status) return t.statusBits;
    return t.fault == Fault::Offline ? PRN_OFFLINE : PRN_NOPAPER;
}

// Entry of the status and initialisation calls: a program that polls a port
// is waiting for it, so a changed screen is drawn.
void enterPort() {
    detail::machineCall();
    frontend::drawWhenDue();
    detail::noteActivity();
}

// The byte that ends a page of text: the page goes to the host target with
// it, and into a pipe it is waited for until the command has read it, so that
// a printer that has gone fails the page's last byte, which the program then
// sends again. What the target did not take stays held for that retry (less
// what a command that has gone took from the pipe without reading it).
bool endPage(Target& t, uint8_t ch) {
    if (t.fd < 0 && !openHost(t)) return false;
    if (t.buffer.put(t.fd, &ch, 1) != 1) return failHost(t);
    size_t done = 0;
    bool wrote = t.buffer.writeHeld(t.fd, done);
    size_t unread = wrote && t.kind == Kind::Pipe ? size_t(unreadAtEnd(t.fd)) : 0;
    t.buffer.consume(done - (unread < done ? unread : done));
    if (wrote && unread == 0) {
        t.failing = false;
        t.written = true;
        return true;
    }
    t.buffer.unput();   // the page's last byte: the program's retry sends it
    failHost(t);
    if (wrote) t.error = EPIPE;   // the command ended without reading the page
    return false;
}

// Sends a byte: true when it went through. `pageEnd`: the byte ends a page of
// text (a form feed sent as DOS printer output).
bool send(Target& t, uint8_t ch, bool pageEnd = false) {
    frontend::checkStop();
    frontend::drawWhenDue();  // a program retrying a device is waiting
    detail::noteActivity();
    if (faultActive(t)) {
        ++t.failed;
        return false;
    }
    if (hasHost(t) && (!toldOfFailure(t) || !(pageEnd ? endPage(t, ch) : putHost(t, ch)))) {
        frontend::checkStop();  // a write that a request to stop broke off
        return false;
    }
    ++t.sent;
    return true;
}

// A printer send through the printer BIOS; `pageEnd` as for send().
uint8_t sendToPrinter(uint8_t port, uint8_t ch, bool pageEnd) {
    detail::ensureMachine();
    if (port >= 3) return PRN_TIMEOUT;
    Target& t = s.port[port];
    if (send(t, ch, pageEnd)) return PRN_READY;
    return uint8_t(statusOf(t) | PRN_TIMEOUT);
}

std::string absolute(const std::string& name) {
    std::string here = detail::workingDirectory();
    return here.empty() ? name : here + "/" + name;
}

// Writes out and closes a target at the end; a message when bytes are lost.
// A target that failed and was not taken up again by the program is not
// opened again (a pipe's command is not started once more for the rest).
// A run that a request to stop ends writes nothing more into a command (it
// has been ended): what is held for it is said as lost.
std::string finishTarget(int index, Target& t) {
    std::string lost;
    bool stopped = t.kind == Kind::Pipe && frontend::stopRequested();
    if (t.buffer.held() > 0 && (t.failing || stopped || !flushHost(t))) {
        std::string of = s.lossWhat.empty() ? "" : " of " + s.lossWhat;
        lost = std::to_string(t.buffer.held()) + " bytes" + of + " could not be written (" +
               (stopped ? std::string("the run was stopped") : std::strerror(t.error)) + ")";
        t.buffer.drop();
    }
    std::string ended = closeHost(t, true);
    if (lost.empty()) lost = ended;
    if (lost.empty()) return "";
    std::string kept = s.lossKept.empty() ? "" : s.lossKept + "; ";
    return std::string(PORT_NAMES[index]) + " (" + t.spec + "): " + kept + lost;
}

}  // namespace
}  // namespace pc::ports

namespace pc::detail {

bool validTarget(const std::string& target, std::string& error) {
    ports::Target t;
    if (!ports::parseTarget(target, t, error)) return false;
    return t.kind != ports::Kind::Pipe || ports::commandStarts(t.path, error);
}

void startPorts(const Options& o) {
    using namespace ports;
    for (auto& t : s.port) closeHost(t, false);
    s = State{};
    static const char* const names[5] = {"LPT1.OUT", "LPT2.OUT", "LPT3.OUT", "COM1.OUT", "COM2.OUT"};
    for (int i = 0; i < 5; ++i) {
        const std::string& spec = i < 3 ? o.lpt[i] : o.com[i - 3];
        std::string error;
        if (spec.empty() || !parseTarget(spec, s.port[i], error)) {
            s.port[i] = Target{};
            s.port[i].spec = names[i];
            s.port[i].path = absolute(names[i]);
        } else if (s.port[i].kind != Kind::Pipe && !s.port[i].path.empty() && s.port[i].path[0] != '/') {
            s.port[i].path = absolute(s.port[i].path);  // a later DOS chdir does not move it
        }
    }
}

std::vector<std::string> stopPorts() {
    std::vector<std::string> lost;
    for (int i = 0; i < 5; ++i) {
        std::string why = ports::finishTarget(i, ports::s.port[i]);
        if (!why.empty()) lost.push_back(why);
    }
    return lost;
}

// What has been printed reaches its target whenever the program waits for the
// user, so a printout is complete on the host while the program sits at a
// prompt. A target that fails here fails the program's next send; one that
// failed already is tried again by that send.
void flushPorts() {
    for (auto& t : ports::s.port)
        if (t.buffer.held() > 0 && !t.failing && !ports::flushHost(t)) t.untold = true;
}

void signalCommands(int sig) {
    for (std::sig_atomic_t group : ports::commandGroup)
        if (group > 0) kill(-pid_t(group), sig);
}

bool portWrite(int device, uint8_t ch, bool text) {
    if (device >= DEV_LPT1 && device <= DEV_LPT3) {
        constexpr uint8_t FORM_FEED = 0x0C;
        uint8_t st = ports::sendToPrinter(uint8_t(device - DEV_LPT1), ch, text && ch == FORM_FEED);
        return !(st & (ports::PRN_TIMEOUT | ports::PRN_IO_ERROR | ports::PRN_PAPER_OUT));
    }
    if (device == DEV_COM1 || device == DEV_COM2)
        return !(ports::serialSend(uint8_t(device - DEV_COM1), ch) & ports::COM_TIMEOUT);
    return true;
}

}  // namespace pc::detail

namespace pc {

void describePortLoss(const std::string& kept, const std::string& what) {
    ports::s.lossKept = kept;
    ports::s.lossWhat = what;
}

}  // namespace pc

namespace pc::ports {

uint8_t printerSend(uint8_t port, uint8_t ch) { return sendToPrinter(port, ch, false); }

// An initialisation that finds the fault counts as one of its K failures, so a
// printer that is off line when a program opens it comes on line after K tries.
// A host target that failed, or is not open, is tried again.
uint8_t printerInit(uint8_t port) {
    enterPort();
    if (port >= 3) return PRN_TIMEOUT;
    Target& t = s.port[port];
    retryTarget(t);
    uint8_t status = statusOf(t);
    if (faultActive(t)) ++t.failed;
    return status;
}

uint8_t printerStatus(uint8_t port) {
    enterPort();
    if (port >= 3) return PRN_TIMEOUT;
    Target& t = s.port[port];
    tryTarget(t);
    return statusOf(t);
}

namespace {
constexpr uint8_t MODEM_READY = 0xB0;   // carrier detect, data set ready, clear to send
uint8_t lineStatus(const Target& t) {
    if (t.failing || faultActive(t)) return COM_TIMEOUT;
    return COM_TSRE | COM_THRE;
}
}  // namespace

uint16_t serialInit(uint8_t port, uint8_t) {
    enterPort();
    if (port >= 2) return uint16_t(COM_TIMEOUT << 8);
    Target& t = s.port[3 + port];
    retryTarget(t);
    return uint16_t(lineStatus(t) << 8 | (faultActive(t) ? 0 : MODEM_READY));
}

uint8_t serialSend(uint8_t port, uint8_t ch) {
    detail::ensureMachine();
    if (port >= 2) return COM_TIMEOUT;
    Target& t = s.port[3 + port];
    // A line that cannot take the byte answers with the time-out bit at once:
    // the stand-in's lines have no real wait.
    if (!send(t, ch)) return uint8_t(COM_TIMEOUT | lineStatus(t));
    return COM_TSRE | COM_THRE;
}

uint16_t serialStatus(uint8_t port) {
    enterPort();
    if (port >= 2) return uint16_t(COM_TIMEOUT << 8);
    Target& t = s.port[3 + port];
    tryTarget(t);
    return uint16_t(lineStatus(t) << 8 | (faultActive(t) ? 0 : MODEM_READY));
}

}  // namespace pc::ports
