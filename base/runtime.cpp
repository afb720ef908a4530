// The language run time's error stop for the loader's units: writes the error
// report on the DOS console and ends the program with exit status 1. The end is
// not a normal one, so the design database manager rolls back what the run
// changed: a load stopped half way leaves nothing of itself behind.
#include "base/runtime.h"

#include <cstdio>
#include <string>

#include "pc/dos/dos.h"

namespace base {

void RT_ERRORSTOP(std::string_view message, int number, uint16_t status) {
    char line[64];
    std::string report = "\r\n? Error: ";
    report += message;
    std::snprintf(line, sizeof line, "\r\n  Error Code%5d", number);
    report += line;
    if (status != 0) {
        std::snprintf(line, sizeof line, ", Status  %04X", unsigned(status));
        report += line;
    }
    // The stand-in has no code addresses to show; the location line keeps its form.
    report += "\r\nPC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n";
    pc::dos::consoleWrite(report);
    pc::dos::errorStop(1);
}

void stringOverflow() { RT_ERRORSTOP("String overflow", 1, 0); }

}  // namespace base
