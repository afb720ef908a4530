// Printer routines of the interactive programs: the state of the first
// parallel printer (LPT1) through the printer BIOS, as a number or as a
// ready test, and its initialisation.
#include "pc/bios/ports.h"
#include "xbase/routines.h"

namespace {

constexpr uint8_t LPT1 = 0;
constexpr uint8_t READY = 0x90;   // not busy and selected

// The printer BIOS status bytes that PRNSTATUS tells apart, and its answers.
struct StatusResult { uint8_t status; int16_t result; };
constexpr StatusResult STATUS_RESULTS[] = {{0x90, 0}, {0x18, 1}, {0xF8, 2}, {0xB0, 3}};

}  // namespace

// PRNSTATUS: printer BIOS 02h for LPT1: 90h 0, 18h 1, F8h 2, B0h 3, any other -1.
void PRNSTATUS() {
    uint8_t status = pc::ports::printerStatus(LPT1);
    int16_t result = -1;
    for (const StatusResult& s : STATUS_RESULTS)
        if (s.status == status) result = s.result;
    xrt::returnNumber(result);
}

// ISPRINTER: printer BIOS 02h for LPT1; true only for exactly 90h.
void ISPRINTER() { xrt::returnLogical(pc::ports::printerStatus(LPT1) == READY); }

// PRNINIT: printer BIOS 01h for LPT1.
void PRNINIT() {
    xrt::returnNothing();
    pc::ports::printerInit(LPT1);
}
