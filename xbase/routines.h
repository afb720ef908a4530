// The xBase extension routines: the machine-level routines that the compiled
// procedures of the five interactive programs call by name. Extension-form
// routines take their parameters from the run time and hand back their
// result there; CALL-form routines get their arguments by reference and
// answer through them.
#pragma once
#include <cstdint>

#include "xrt/extend.h"

// ---- Screen and printer (video and printer BIOS).
void CLEARIT();                       // top, left, bottom, right: clears the window
void SCROLL(const xrt::CallArgs& a);  // top, left, bottom, right, lines, direction
void COLORVID();                      // true unless the screen is monochrome
void CURSONC();                       // underline cursor of a colour adapter
void CURSONM();                       // underline cursor of the monochrome adapter
// The two routines named CURSOFF: the shape form sets a shape that shows no
// cursor; the keeping form hides the cursor and keeps its shape for CURSON.
namespace shapeform {
void CURSOFF();
}
namespace keepform {
void CURSOFF();
void CURSON();
}
void PRNSTATUS();                     // LPT1's state as 0 to 3, or -1
void ISPRINTER();                     // true when LPT1 is ready
void PRNINIT();                       // initialises LPT1

// ---- DOS, memory and file look-up.
// The value as 4 or 8 upper-case hexadecimal digits in the one shared buffer,
// which the next call overwrites.
const char* HEXSTR(uint32_t value);
void ALLOCATE();                      // bytes: the block's segment as hexadecimal text
void DEALLOC();                       // segment text: true when the block was freed
void DOSFUNC(const xrt::CallArgs& a); // register text, flags: any DOS function
void LUGTFRST();                      // mask: the first name found
void LUGTNEXT();                      // the next name found
void LUGFATTR();                      // name: its DOS attribute word

// ---- Database bridge: the first argument is always the status text.
void DMSDBINIT(const xrt::CallArgs& a);
void DMSFFM(const xrt::CallArgs& a);
void DMSFNM(const xrt::CallArgs& a);
void DMSFPM(const xrt::CallArgs& a);
void DMSLASTM(const xrt::CallArgs& a);
void DMSSOM(const xrt::CallArgs& a);
void DMSSMM(const xrt::CallArgs& a);
void DMSSMO(const xrt::CallArgs& a);
void DMSFMSK(const xrt::CallArgs& a);
void DMSGETM(const xrt::CallArgs& a);
void DMSGFM(const xrt::CallArgs& a);
void DMSGFO(const xrt::CallArgs& a);
