// DOS services (interrupt 21h) of the PC stand-in, as typed calls. Each call
// names the DOS function it stands for. Names are DOS names ("C:\SYS\PARAMS.DAT",
// "SYS\PARAMS.DAT", "A:VESKDIF.001") or host paths ("/home/u/sys", "./sys");
// '\' and '/' both separate. Each part is read as DOS reads it: cut to 8.3,
// in capitals; a part with a character DOS refuses, a second dot or no name
// gives 3 (path not found), and host names that are no DOS names are seen by
// no call. Errors come back as DOS error codes (0 = done).
// A critical error (a drive that is not ready, a printer that is off line) never
// asks abort/retry/ignore: it comes back as ERR_NOT_READY (or ERR_WRITE_FAULT for
// a printer), and isCritical() tells such a code from an ordinary one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pc::dos {

// DOS error codes.
enum : uint16_t {
    OK = 0,
    ERR_INVALID_FUNCTION = 1,
    ERR_FILE_NOT_FOUND = 2,
    ERR_PATH_NOT_FOUND = 3,
    ERR_TOO_MANY_OPEN = 4,
    ERR_ACCESS_DENIED = 5,
    ERR_INVALID_HANDLE = 6,
    ERR_INVALID_ACCESS = 12,
    ERR_INVALID_DRIVE = 15,
    ERR_CURRENT_DIR = 16,
    ERR_NOT_SAME_DEVICE = 17,
    ERR_NO_MORE_FILES = 18,
    ERR_WRITE_PROTECT = 19,   // critical errors 19..31
    ERR_NOT_READY = 21,
    ERR_WRITE_FAULT = 29,
    ERR_GENERAL_FAILURE = 31,
    ERR_FILE_EXISTS = 80,
};
inline bool isCritical(uint16_t err) { return err >= 19 && err <= 31; }

// File attributes.
enum : uint8_t {
    ATTR_READONLY = 0x01, ATTR_HIDDEN = 0x02, ATTR_SYSTEM = 0x04,
    ATTR_VOLUME = 0x08, ATTR_DIRECTORY = 0x10, ATTR_ARCHIVE = 0x20,
};

// Standard handles; PRN (4) is LPT1, AUX (3) is COM1.
enum : uint16_t { STDIN = 0, STDOUT = 1, STDERR = 2, STDAUX = 3, STDPRN = 4 };

// Open modes (function 3Dh, low bits of AL).
enum : uint8_t { OPEN_READ = 0, OPEN_WRITE = 1, OPEN_READWRITE = 2 };

// Seek origins (function 42h).
enum : uint8_t { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

// ---- Files and handles. Device names (CON, PRN, AUX, NUL, LPT1-3, COM1-2, with
// or without a drive, directory or extension) open the device, as DOS does.
// A new handle is the lowest one free, a closed standard handle included. A
// create with the directory or volume attribute is refused (5).
struct HandleResult { uint16_t err; uint16_t handle; };
struct CountResult  { uint16_t err; uint32_t count; };
HandleResult create(const std::string& name, uint8_t attr = 0);   // 3Ch (truncates)
HandleResult open(const std::string& name, uint8_t mode);        // 3Dh
uint16_t close(uint16_t handle);                                 // 3Eh
CountResult read(uint16_t handle, void* buf, uint32_t n);        // 3Fh (0 at end)
CountResult write(uint16_t handle, const void* buf, uint32_t n); // 40h
CountResult seek(uint16_t handle, int32_t offset, uint8_t origin); // 42h -> new position
uint16_t remove(const std::string& name);                        // 41h
uint16_t rename(const std::string& from, const std::string& to); // 56h
struct FileTime { uint16_t err; uint16_t time; uint16_t date; };  // DOS packed forms
FileTime getFileTime(uint16_t handle);                           // 5700h
uint16_t setFileTime(uint16_t handle, uint16_t time, uint16_t date); // 5701h
struct AttrResult { uint16_t err; uint16_t attr; };
AttrResult getAttributes(const std::string& name);              // 4300h
// Whether a handle is a character device (4400h bit 7), e.g. to skip seeks.
bool isDevice(uint16_t handle);

// ---- Directories and drives.
uint16_t mkdir(const std::string& name);   // 39h
uint16_t rmdir(const std::string& name);   // 3Ah
uint16_t chdir(const std::string& name);   // 3Bh
// 47h: the current directory of drive (0 = current, 1 = A, ...), without drive
// and leading backslash, '\'-separated, at most 63 characters.
struct DirResult { uint16_t err; std::string dir; };
DirResult curdir(uint8_t drive);
uint8_t currentDrive();                    // 19h: 0 = A
uint8_t setDrive(uint8_t drive);           // 0Eh: returns the number of drives
// 36h: drive 0 = current, 1 = A. A 16-bit geometry: at most FFFFh clusters of at
// most 32 KiB. err: 0; ERR_INVALID_DRIVE (DOS returns FFFFh in AX); or a
// critical error code for a mapped drive whose directory is missing.
struct DiskFree {
    uint16_t err;
    uint16_t sectorsPerCluster, freeClusters, bytesPerSector, totalClusters;
};
DiskFree diskFree(uint8_t drive);

// ---- File search (4Eh, 4Fh) on a transfer area (1Ah) in the DOS find-first
// layout: attribute at 15h, time at 16h, date at 18h, 32-bit size at 1Ah,
// zero-terminated name of up to 12 characters at 1Eh. Bytes 0..14 hold the
// search state. The area is the caller's, as in DOS. A find first that fails
// leaves no search in the area: a find next on it gives 18 (no more files).
struct FindArea { uint8_t bytes[43]; };
uint16_t findFirst(const std::string& pattern, uint8_t attr, FindArea& dta);
uint16_t findNext(FindArea& dta);

// ---- Console (character I/O through CON: the screen's teletype and the keyboard).
void consoleOut(uint8_t ch);                      // 02h (and handle 1 writes)
void consoleWrite(const std::string& text);       // 09h-like: every byte through consoleOut
void directConsoleOut(uint8_t ch);                // 06h with DL < FFh: no Ctrl-C check, no tabs
// 06h with DL = FFh: the character waiting, or -1 when none (no echo, no wait,
// no Ctrl-C check). An extended key gives 0 first, then its scan code.
int directConsoleInput();
uint8_t consoleInputNoEcho();                     // 07h: waits; no Ctrl-C check
uint8_t consoleInputNoEchoBreak();                // 08h: waits; Ctrl-C check
// 0Ah: buffered line input with echo, at most maxLen characters (CR not counted).
std::string bufferedInput(uint8_t maxLen);

// ---- Printer and auxiliary output.
uint16_t printerOut(uint8_t ch);   // 05h to PRN: OK or ERR_WRITE_FAULT (off line, paper out)
uint16_t auxOut(uint8_t ch);       // 04h to AUX: OK or ERR_WRITE_FAULT

// ---- Ctrl-Break (interrupt 23h, set with 25h / read with 35h). While no handler
// is set, a Ctrl-Break ends the program as DOS does (exit code 1). A handler runs
// at the program's next DOS call after the break, never asynchronously.
using BreakHandler = void (*)();
void setBreakHandler(BreakHandler h);    // nullptr: back to DOS's own (terminate)
BreakHandler breakHandler();
// The program's own DOS calls check for a pending break; a long computation may
// call this to let one through.
void checkBreak();

// ---- Date, time, country.
struct Date { uint16_t year; uint8_t month, day, dayOfWeek; };   // 2Ah
struct Time { uint8_t hour, minute, second, hundredths; };       // 2Ch
Date getDate();
Time getTime();
// 38h: date order 0 = month-day-year, 1 = day-month-year, 2 = year-month-day;
// the date separator.
struct Country { uint16_t dateOrder; char dateSeparator; };
Country country();

// ---- Memory blocks (48h, 49h, 4Ah), in paragraphs of 16 bytes.
struct AllocResult { uint16_t err; uint16_t segment; uint16_t largest; };
AllocResult allocate(uint16_t paragraphs);   // err 8 with the largest block free
uint16_t release(uint16_t segment);
AllocResult resize(uint16_t segment, uint16_t paragraphs);
// 5800h / 5801h: where allocate takes a block from: the lowest free block that
// holds it (first fit, the start value), the smallest (best fit), or the
// highest, from its top end (last fit). Another value: ERR_INVALID_FUNCTION.
enum : uint8_t { FIRST_FIT = 0, BEST_FIT = 1, LAST_FIT = 2 };
uint8_t allocStrategy();
uint16_t setAllocStrategy(uint8_t strategy);

// ---- End of the program (4Ch). Does not return.
[[noreturn]] void terminate(uint8_t exitCode);
// The end of a run stopped by an error (the language run time's error stop):
// as terminate, but the exit hooks see no normal end, so that the database
// manager rolls the run back.
[[noreturn]] void errorStop(uint8_t exitCode);

// Not a DOS function: the message a program shows before it ends with a
// failure (the text of its message row). A headless run that ends with a
// status other than 0 says it on stderr after the program's name, so that a
// script that started it learns why; the last one given counts. On a
// terminal the user has read it on the screen.
void exitMessage(const std::string& text);

// An exit routine of the program (the terminate address of interrupt 22h, as a
// chain): it runs when the program ends, however it ends, with the exit code
// and whether the end was a normal one; the last one added runs first.
void addExitRoutine(std::function<void(int exitCode, bool normalEnd)> routine);

}  // namespace pc::dos
