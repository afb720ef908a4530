// The program's output on stdout: the headless console's copy of the DOS
// console, the final screen's text after the terminal front end and the
// --help text go through this one writer, which holds them and writes them at
// a line's end, at a key wait and at the end, and keeps what a failed write
// (a full disk, a closed pipe, a closed stdout) cost, so that output that did
// not reach stdout is said at the end and never taken for success.
#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

#include "pc/frontend/frontend.h"
#include "pc/writebuffer.h"

namespace pc::frontend {
namespace {

// Bytes held before they are written (a screen's worth of lines).
constexpr size_t OUTPUT_BUFFER = 4096;

struct State {
    detail::WriteBuffer buffer{OUTPUT_BUFFER};
    bool failed = false;   // a write failed: stdout is given up
    int error = 0;         // errno of that write
    uint64_t lost = 0;     // bytes that did not reach stdout
};
State s;

// A write failed: what the buffer holds and the bytes not taken are lost,
// and so is everything after them (written after a gap, the output would
// read as whole).
void giveUp(uint64_t notTaken) {
    s.failed = true;
    s.error = s.buffer.error();
    s.lost += s.buffer.held() + notTaken;
    s.buffer.drop();
}

}  // namespace

void startOutput() { s = State{}; }

void writeOutput(std::string_view text) {
    if (s.failed) {
        s.lost += text.size();
        return;
    }
    size_t taken = s.buffer.put(STDOUT_FILENO, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (taken < text.size()) giveUp(text.size() - taken);
}

bool flushOutput() {
    if (!s.failed && !s.buffer.flush(STDOUT_FILENO)) giveUp(0);
    return !s.failed;
}

std::string outputLoss() {
    if (flushOutput()) return "";
    return "stdout: " + std::to_string(s.lost) + " bytes could not be written (" +
           std::strerror(s.error) + ")";
}

}  // namespace pc::frontend
