// Printer and serial BIOS of the PC stand-in: LPT1-3 and COM1-2 as host
// targets. A file target is opened for append when the first byte is sent (so
// nothing is created when nothing is printed); "|command" pipes into a shell
// command; "fault:..." simulates an off-line printer or one out of paper for
// tests, with the PC printer BIOS status bits (or any status byte a test asks
// for).
#include "pc/bios/ports.h"

#include <cstdio>
#include <string>

#include <unistd.h>

#include "pc/detail.h"
#include "pc/frontend/frontend.h"

namespace pc::ports {
namespace {

enum class Kind { File, Pipe, Fault };
enum class Fault { Offline, PaperOut, Status };

struct Target {
    Kind kind = Kind::File;
    std::string path;          // file or command; for a fault the optional file
    Fault fault = Fault::Offline;
    uint8_t statusBits = 0;    // Fault::Status: the status byte the printer answers
    uint64_t at = 0;           // bytes that go through before the fault
    int64_t times = -1;        // failing sends; -1: every one
    uint64_t sent = 0;         // bytes sent so far
    int64_t failed = 0;        // sends failed so far
    std::FILE* out = nullptr;
    bool broken = false;       // the file or pipe could not be opened or written
};

// 0..2 LPT1-3, 3..4 COM1-2.
struct State {
    Target port[5];
};
State s;

constexpr uint8_t PRN_READY = PRN_NOT_BUSY | PRN_SELECTED;
constexpr uint8_t PRN_OFFLINE = PRN_IO_ERROR;
constexpr uint8_t PRN_NOPAPER = PRN_PAPER_OUT | PRN_IO_ERROR;

bool parseTarget(const std::string& spec, Target& t, std::string& error) {
    t = Target{};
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

bool put(Target& t, uint8_t ch) {
    if (t.kind == Kind::Fault && t.path.empty()) return true;
    if (t.broken) return false;
    if (!t.out) {
        t.out = t.kind == Kind::Pipe ? popen(t.path.c_str(), "w") : std::fopen(t.path.c_str(), "ab");
        if (!t.out) { t.broken = true; return false; }
    }
    if (std::fputc(ch, t.out) == EOF) { t.broken = true; return false; }
    return true;
}

void closeTarget(Target& t) {
    if (!t.out) return;
    if (t.kind == Kind::Pipe) pclose(t.out);
    else std::fclose(t.out);
    t.out = nullptr;
}

uint8_t statusOf(const Target& t) {
    if (t.broken) return PRN_IO_ERROR | PRN_TIMEOUT;
    if (!faultActive(t)) return PRN_READY;
    if (t.fault == Fault::Status) return t.statusBits;
    return t.fault == Fault::Offline ? PRN_OFFLINE : PRN_NOPAPER;
}

// Sends a byte: true when it went through.
bool send(Target& t, uint8_t ch) {
    frontend::checkStop();
    frontend::drawWhenDue();  // a program retrying a device is waiting
    detail::noteActivity();
    if (faultActive(t)) {
        ++t.failed;
        return false;
    }
    if (!put(t, ch)) return false;
    ++t.sent;
    return true;
}

std::string absolute(const std::string& name) {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return name;
    return std::string(buf) + "/" + name;
}

}  // namespace
}  // namespace pc::ports

namespace pc::detail {

bool validTarget(const std::string& target, std::string& error) {
    ports::Target t;
    return ports::parseTarget(target, t, error);
}

void startPorts(const Options& o) {
    using namespace ports;
    for (auto& t : s.port) closeTarget(t);
    s = State{};
    static const char* const names[5] = {"LPT1.OUT", "LPT2.OUT", "LPT3.OUT", "COM1.OUT", "COM2.OUT"};
    for (int i = 0; i < 5; ++i) {
        const std::string& spec = i < 3 ? o.lpt[i] : o.com[i - 3];
        std::string error;
        if (spec.empty() || !parseTarget(spec, s.port[i], error)) {
            s.port[i] = Target{};
            s.port[i].path = absolute(names[i]);
        } else if (s.port[i].kind != Kind::Pipe && !s.port[i].path.empty() && s.port[i].path[0] != '/') {
            s.port[i].path = absolute(s.port[i].path);  // a later DOS chdir does not move it
        }
    }
}

void stopPorts() {
    for (auto& t : ports::s.port) ports::closeTarget(t);
}

// What has been printed reaches its target whenever the program waits for the
// user, so a printout is complete on the host while the program sits at a prompt.
void flushPorts() {
    for (auto& t : ports::s.port)
        if (t.out) std::fflush(t.out);
}

bool portWrite(int device, uint8_t ch) {
    if (device >= DEV_LPT1 && device <= DEV_LPT3) {
        uint8_t st = ports::printerSend(uint8_t(device - DEV_LPT1), ch);
        return !(st & (ports::PRN_TIMEOUT | ports::PRN_IO_ERROR | ports::PRN_PAPER_OUT));
    }
    if (device == DEV_COM1 || device == DEV_COM2)
        return !(ports::serialSend(uint8_t(device - DEV_COM1), ch) & ports::COM_TIMEOUT);
    return true;
}

}  // namespace pc::detail

namespace pc::ports {

uint8_t printerSend(uint8_t port, uint8_t ch) {
    detail::ensureMachine();
    if (port >= 3) return PRN_TIMEOUT;
    Target& t = s.port[port];
    if (send(t, ch)) return PRN_READY;
    return uint8_t(statusOf(t) | PRN_TIMEOUT);
}

// An initialisation that finds the fault counts as one of its K failures, so a
// printer that is off line when a program opens it comes on line after K tries.
uint8_t printerInit(uint8_t port) {
    detail::ensureMachine();
    frontend::drawWhenDue();
    if (port >= 3) return PRN_TIMEOUT;
    Target& t = s.port[port];
    uint8_t status = statusOf(t);
    if (faultActive(t)) ++t.failed;
    return status;
}

uint8_t printerStatus(uint8_t port) {
    detail::ensureMachine();
    frontend::drawWhenDue();
    if (port >= 3) return PRN_TIMEOUT;
    return statusOf(s.port[port]);
}

namespace {
constexpr uint8_t MODEM_READY = 0xB0;   // carrier detect, data set ready, clear to send
uint8_t lineStatus(const Target& t) {
    if (t.broken || faultActive(t)) return COM_TIMEOUT;
    return COM_TSRE | COM_THRE;
}
}  // namespace

uint16_t serialInit(uint8_t port, uint8_t) {
    detail::ensureMachine();
    frontend::drawWhenDue();
    if (port >= 2) return uint16_t(COM_TIMEOUT << 8);
    Target& t = s.port[3 + port];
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
    detail::ensureMachine();
    frontend::drawWhenDue();
    if (port >= 2) return uint16_t(COM_TIMEOUT << 8);
    Target& t = s.port[3 + port];
    return uint16_t(lineStatus(t) << 8 | (faultActive(t) ? 0 : MODEM_READY));
}

}  // namespace pc::ports
