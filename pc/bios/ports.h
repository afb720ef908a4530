// Printer BIOS (interrupt 17h) and serial BIOS (interrupt 14h) of the PC
// stand-in. LPT1-3 and COM1-2 map to host targets given by the machine options:
//   PATH           a file, opened for append so nothing printed is lost
//   |COMMAND       a pipe to a shell command (e.g. "|lp")
//   fault:KIND[,at=N][,times=K][:PATH]
//                  a simulated printer fault for tests: KIND is offline
//                  (status 18h), paperout (B0h) or status=HH (the printer
//                  answers the status byte HH); the first N bytes (default 0) go to PATH (if given),
//                  then K sends or initialisations (default: every one) fail
//                  with KIND, after which the bytes go to PATH again.
// A send whose byte the host target does not take (a full disk, a pipe whose
// command has gone) fails with the status of an I/O error; the program's
// retry opens the target again and sends what was held first. A file target
// that cannot be opened (its directory missing, no write permission) answers
// a status query or an initialisation with that status too, tried afresh at
// each, so that it answers ready once it has been put right.
#pragma once
#include <cstdint>

namespace pc::ports {

// Printer status bits (AH of interrupt 17h).
enum : uint8_t {
    PRN_TIMEOUT = 0x01, PRN_IO_ERROR = 0x08, PRN_SELECTED = 0x10,
    PRN_PAPER_OUT = 0x20, PRN_ACK = 0x40, PRN_NOT_BUSY = 0x80,
};
// port 0 = LPT1. A port that does not exist answers PRN_TIMEOUT.
uint8_t printerSend(uint8_t port, uint8_t ch);  // 00h
uint8_t printerInit(uint8_t port);              // 01h
uint8_t printerStatus(uint8_t port);            // 02h

// Serial line status (AH of interrupt 14h): bit 7 time-out, bit 6 transmit
// shift register empty, bit 5 holding register empty.
enum : uint8_t { COM_TIMEOUT = 0x80, COM_TSRE = 0x40, COM_THRE = 0x20 };
// 00h: init byte = baud (bits 7-5), parity (4-3), stop bits (2), word length
// (1-0). Returns line status (high byte) and modem status (low byte).
uint16_t serialInit(uint8_t port, uint8_t params);
uint8_t serialSend(uint8_t port, uint8_t ch);   // 01h: line status; bit 7 on time-out
uint16_t serialStatus(uint8_t port);            // 03h

}  // namespace pc::ports
