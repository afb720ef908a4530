// Clock of the PC stand-in: the BIOS tick count and a monotonic wait, for
// programs that time out on a device. The date, time and country come through
// the DOS services (pc/dos/dos.h); --date and --time fix them.
#pragma once
#include <cstdint>

namespace pc::clock {

uint32_t ticks();          // BIOS timer ticks since midnight (18.2 a second)
uint64_t monotonicMs();    // milliseconds on a monotonic clock
void sleepMs(uint32_t ms); // waits (lets a Ctrl-Break through at its end)

}  // namespace pc::clock
