// The register-level entry of the PC stand-in's DOS (interrupt 21h), for a
// program that hands DOS its registers as they are (an xBase routine that lets
// its procedures call any DOS function). It offers the services of the typed
// calls in dos.h that concern files and directories on the mapped drives, the
// file search, attributes, date and time, drives and free space, the version
// and the country; every other function, among them those that would end or
// replace the program, set interrupt vectors or make a program resident,
// manage memory blocks or the allocation strategy, is not offered and gets
// carry set with AX 0001h. Every address in the registers is checked to lie
// inside the stand-in's memory for the whole length the function reads or
// writes there; one that does not gets carry set with AX 0009h and nothing is
// read or written there (a find first whose name lies outside still ends
// the search in its transfer area, as every failed find first does).
#pragma once
#include <cstdint>

namespace pc::dos {

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    uint16_t flags = 0;  // after the call: bit 0 carry (DOS reported an error)
};

enum : uint16_t {
    FLAG_CARRY = 0x0001,
    // What the flags word always holds after a call: bit 1 (always set on the
    // 8086) and the interrupt flag.
    FLAGS_AFTER_CALL = 0x0202,
    // The error code of an address outside the stand-in's memory.
    ERR_BAD_ADDRESS = 9,
};

// The version that function 30h reports: DOS 3.30.
constexpr uint8_t VERSION_MAJOR = 3, VERSION_MINOR = 30;

// Issues DOS function AH with the registers; they come back as DOS leaves them.
void interrupt21(Registers& r);

}  // namespace pc::dos
