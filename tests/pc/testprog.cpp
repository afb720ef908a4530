// A tiny program on the PC stand-in for end-to-end tests of the machine: it
// writes to the screen, waits for keys and ends in the way its first word asks.
//   echo [F] show each key's pair until Esc, then end with 0; with F, also
//            append each pair's line to the file F
//   error [T]  print the text T on PRN (when given), write an error report
//            and end with 1 through DOS terminate
//   throw    end by a C++ exception
//   print T  print the text T on PRN through a DOS handle (3: a write fault)
//   file F T write the text T to a new file F through DOS (3: short, 4: the
//            close failed)
//   break    install no handler and wait for keys (a Ctrl-Break ends it)
//   busy T   print the text T on PRN, say "printed", then compute for ever,
//            calling DOS (to be stopped by a signal)
//   idle HOW FILE  show "one", at once "two" under it, then wait in the way
//            HOW says (sleep, clock, ticks, printer, serial) until FILE
//            exists; then show "done" and wait for a key
//   poll     test the keyboard 100,000 times (BIOS 16h/01h and DOS 06h), say
//            "polled N" (N the keys the tests saw), then show the next key
//   shiftwait  say "waiting", wait for a key as the loader does (shift state,
//            then a keyboard test, until there is a key), show it
//   crash H  show "crashing", then fault (SIGSEGV); with H "handler", a
//            handler of SIGSEGV is installed before the machine starts (as a
//            sanitizer's is), which says "handler: signal 11" and ends with 42
//   stopped HOW  send itself SIGTERM, then make 1,000 calls into the machine
//            of one kind (HOW: far, a far call to a routine of its own; video;
//            printer, a status query; clock) and no DOS call; then say on
//            stderr how many times the far routine ran and end with 0
//   colours  every attribute on a cell of its own (row = attribute / 16,
//            column = 2 * (attribute % 16)), then wait for a key
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "pc/bios/keyboard.h"
#include "pc/bios/ports.h"
#include "pc/clock.h"
#include "pc/bios/video.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/mem.h"

namespace {

void say(const std::string& text) { pc::dos::consoleWrite(text); }

void showKey(uint16_t key) {
    char line[32];
    std::snprintf(line, sizeof line, "key %04X\r\n", key);
    say(line);
}

int echo(const std::string& log) {
    pc::video::setCursor(0, 0);
    pc::video::writeCell('*', 0x1E, 3);
    pc::video::setCursor(2, 0);
    for (;;) {
        uint16_t key = pc::keyboard::readKey();
        showKey(key);
        if (!log.empty()) {
            std::FILE* f = std::fopen(log.c_str(), "a");
            if (f) {
                std::fprintf(f, "key %04X\n", key);
                std::fclose(f);
            }
        }
        if (key == 0x011B) return 0;
    }
}

int colours() {
    for (int a = 0; a < 256; ++a) {
        pc::video::setCursor(uint8_t(a / 16), uint8_t(a % 16 * 2));
        pc::video::writeCell('X', uint8_t(a));
    }
    pc::video::setCursor(20, 0);
    pc::keyboard::readKey();
    return 0;
}

void show(uint8_t row, const char* text) {
    for (uint8_t col = 0; *text; ++col, ++text) {
        pc::video::setCursor(row, col);
        pc::video::writeCell(uint8_t(*text), 0x07);
    }
}

// Waits without a key: sleeps, or polls the clock or a port, until `file` exists.
int idle(const std::string& how, const std::string& file) {
    show(0, "one");
    show(1, "two");
    while (access(file.c_str(), F_OK) != 0) {
        if (how == "sleep") pc::clock::sleepMs(20);
        else if (how == "clock") pc::clock::monotonicMs();
        else if (how == "ticks") pc::clock::ticks();
        else if (how == "printer") pc::ports::printerStatus(0);
        else if (how == "serial") pc::ports::serialStatus(0);
        else return 2;
    }
    show(2, "done");
    pc::keyboard::readKey();
    return 0;
}

int poll() {
    int seen = 0;
    for (int i = 0; i < 100000; ++i) {
        if (pc::keyboard::peekKey()) ++seen;
        if (pc::dos::directConsoleInput() >= 0) ++seen;
    }
    say("polled " + std::to_string(seen) + "\r\n");
    showKey(pc::keyboard::readKey());
    return 0;
}

int farCalls = 0;
uint16_t farRoutine(uint16_t, uint16_t, const void*) { return uint16_t(++farCalls); }

// Calls into the machine, none of them a DOS call, after a request to stop.
int stopped(const std::string& how) {
    const pc::mem::FarPtr entry{0, 0x9000};
    pc::mem::registerFarEntry(entry, farRoutine);
    kill(getpid(), SIGTERM);
    for (int i = 0; i < 1000; ++i) {
        if (how == "far") pc::mem::farCall(entry, 1, 0, nullptr);
        else if (how == "video") pc::video::setCursor(0, 0);
        else if (how == "printer") pc::ports::printerStatus(0);
        else if (how == "clock") pc::clock::monotonicMs();
        else return 2;
    }
    std::fprintf(stderr, "went on after the stop: far routine ran %d times\n", farCalls);
    return 0;
}

int shiftWait() {
    say("waiting\r\n");
    for (;;) {
        pc::keyboard::shiftState();
        if (pc::keyboard::peekKey()) break;
    }
    showKey(pc::keyboard::readKey());
    return 0;
}

// A genuine fault: a sanitizer build lets it happen (no report of the null
// load first).
__attribute__((no_sanitize("undefined"))) int crash() {
    show(0, "crashing");
    pc::keyboard::peekKey();   // the screen is drawn at the machine's next call
    pc::video::setCursor(1, 0);
    volatile int* nowhere = nullptr;
    return *nowhere;
}

void earlierHandler(int sig) {
    char text[] = "handler: signal 00\n";
    text[16] = char('0' + sig / 10);
    text[17] = char('0' + sig % 10);
    ssize_t ignored = write(2, text, sizeof text - 1);
    (void)ignored;
    _exit(42);
}

int program(const std::vector<std::string>& words) {
    std::string what = words.empty() ? "echo" : words[0];
    if (what == "echo") return echo(words.size() > 1 ? words[1] : "");
    if (what == "error") {
        if (words.size() > 1)
            for (char c : words[1]) pc::dos::printerOut(uint8_t(c));
        say("\r\n? Error: something broke\r\n");
        pc::dos::terminate(1);
    }
    if (what == "throw") {
        pc::keyboard::peekKey();
        throw std::runtime_error("thrown on purpose");
    }
    if (what == "print" && words.size() > 1) {
        auto h = pc::dos::open("PRN", pc::dos::OPEN_WRITE);
        auto r = pc::dos::write(h.handle, words[1].data(), uint32_t(words[1].size()));
        pc::dos::close(h.handle);
        return r.err ? 3 : 0;
    }
    if (what == "file" && words.size() > 2) {
        auto h = pc::dos::create(words[1]);
        if (h.err) return 2;
        auto r = pc::dos::write(h.handle, words[2].data(), uint32_t(words[2].size()));
        if (pc::dos::close(h.handle) != pc::dos::OK) return 4;
        return r.count < words[2].size() ? 3 : 0;
    }
    if (what == "busy" && words.size() > 1) {
        for (char c : words[1]) pc::dos::printerOut(uint8_t(c));
        say("printed\r\n");
        for (;;) pc::dos::getDate();
    }
    if (what == "colours") return colours();
    if (what == "poll") return poll();
    if (what == "crash") return crash();
    if (what == "shiftwait") return shiftWait();
    if (what == "stopped" && words.size() > 1) return stopped(words[1]);
    if (what == "idle" && words.size() > 2) return idle(words[1], words[2]);
    if (what == "break") {
        for (;;) pc::dos::consoleInputNoEchoBreak();
    }
    say("unknown word\r\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[argc - 2]) == "crash" && std::string(argv[argc - 1]) == "handler")
        std::signal(SIGSEGV, earlierHandler);
    return pc::run(argc, argv, "pc_testprog", "[echo [FILE]|error [TEXT]|throw|print TEXT|file NAME TEXT|busy TEXT|break|colours|idle HOW FILE|poll|shiftwait|stopped HOW|crash [handler]]", program);
}
