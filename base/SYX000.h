// SYX000: the DOS and BIOS call layer of the loader's units. Names arrive as
// counted strings; the disk and printer routines turn a critical error into a
// result code, never a question. Waiting for a key never spins.
#pragma once
#include <cstdint>

#include "base/CountedString.h"
#include "base/XIX000.h"

namespace base {

// Ctrl-Break and Ctrl-C do nothing from now on (interrupt 23h on an empty handler).
void SY_BREAKOFF();
// 1 when a key is waiting (it stays in the buffer), else 0.
uint16_t SY_KEYREADY();
// DOS direct console input without waiting: the character in the low byte;
// high byte FFh when no key was waiting.
uint16_t SY_CONSOLEIN();
// Software interrupt n with the block's AX..DX; the values after it are
// written back. Video 10h (00h-03h, 06h-0Ah, 0Eh, 0Fh), keyboard 16h (00h-02h),
// printer 17h, serial 14h and the DOS 21h functions the units issue.
void SY_INTERRUPT(uint8_t n, REG_BLOCK& regs);
// The country's date format word (DOS 38h; the date order 0 mdy, 1 dmy, 2
// ymd): a typed call, as the register block carries no buffer.
void SY_COUNTRY(uint16_t& dateFormat);
// Free space of a drive letter (blank = current): 0, 1 invalid drive, 2
// critical error; the numbers are written only on 0.
uint16_t SY_DISKFREE(char drive, uint16_t& freeClusters, uint16_t& totalClusters,
                     uint16_t& bytesPerCluster);
// File search on the unit's own transfer area: `name` holds the pattern in and
// the name found out. first != 0: find first, else find next. 0 or the DOS error.
uint16_t SY_FINDFILE(CountedRef name, uint8_t attributes, uint8_t first, uint8_t& attr,
                     uint32_t& size);
void SY_CURDIR(CountedRef directory);  // without drive and leading backslash
void SY_CURDRIVE(char& letter);        // 'A' for drive 0
// 0 writable, 1 create failed, 2 close failed, 3 delete failed ("@.TMP" on the drive).
uint16_t SY_DRIVEWRITABLE(char letter);
uint16_t SY_PRINTBYTE(uint8_t byte);   // 0 sent, 1 failed
// 0 or the DOS error code. A name longer than 80 characters gives 3 (path
// not found) and touches nothing.
uint16_t SY_MKDIR(CountedRef name);
uint16_t SY_RMDIR(CountedRef name);
uint16_t SY_CHDIR(CountedRef name);
uint16_t SY_DELETE(CountedRef name);
uint16_t SY_RENAME(CountedRef oldName, CountedRef newName);
// 0, the DOS error code, or FFFFh when the target took fewer bytes than were
// read. The target gets the source's date and time.
uint16_t SY_COPYFILE(CountedRef source, CountedRef target, void* buffer, uint16_t bufferSize);

}  // namespace base
