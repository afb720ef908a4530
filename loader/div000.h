// The interchange volume files: the design interchange file is one sequence of
// text lines (CR LF, at most 255 characters) stored in numbered volume files
// "L:VESKDIF.001", "L:VESKDIF.002", ... on one drive, and ends with the line
// "$END". The reader hands the lines out with one line of look-ahead and moves
// on to the next volume as soon as a volume's last line has been handed out;
// the writer splits the lines across diskettes by a free-space budget that
// keeps two clusters free on each. On the diskette drives A and B each volume
// is on its own diskette and the user is asked for each one on row 22.
//
// Results (signed 16-bit): 0 done; -1 the user pressed Esc at a diskette
// prompt; 8 a line did not fit on a drive other than A or B (writing only); any
// other value is the error status of the file operation that failed (a DOS
// error code, or 101 for a write that a full disk cut short).
#pragma once
#include <cstdint>
#include <string_view>

#include "base/CountedString.h"
#include "base/TextArg.h"

// Unit initialisation, run once at program start: no file, state closed.
void DV_INIT();

// ---- Reading.

// Opens volume 1 of the drive (prompting for it on A and B) and hands out the
// first line in `line` (cut to its maximum). A non-zero result leaves the state
// closed. A volume 1 that is empty, or that begins with "$END", ends the program
// with fatal error 14 "DIF: Attempt to read beyond end of file"; a begin while a
// file is open with fatal error 14 "DIF: File status error".
int16_t DV_BEGINREAD(char drive, base::CountedRef line);

// Hands out the next line and reads the one after it; at the end of a volume
// opens the next one (prompting on A and B). Ask DV_ATEND before each read: a
// read at "$END" is fatal error 14. A non-zero result after a failed volume
// switch still delivers the line; the only sound next step is then DV_CLOSE.
int16_t DV_READLINE(base::CountedRef line);

// True when no file is being read, or the next line is exactly "$END".
bool DV_ATEND();

// Closes the volume file (a close error is ignored); state closed; result 0.
int16_t DV_CLOSE();

// ---- Writing (no caller in the loader; the tools' volume writer uses it).

// Opens volume 1 of the drive for writing (prompt and checks on A and B; one old
// "VESKDIF.*" file of the drive deleted; budget from the free space) and writes
// the first line.
int16_t DV_BEGINWRITE(char drive, base::TextArg firstLine);

// Writes one line and its CR LF. When it does not fit the budget: on A and B the
// next diskette is asked for and the line goes there; elsewhere the result is 8
// and nothing is written.
int16_t DV_WRITELINE(base::TextArg line);

// Field writers: each composes "keyword value" (cut to 255 characters) and
// writes it with DV_WRITELINE; those that write nothing return 0.
int16_t DV_WRITETEXT(base::TextArg keyword, base::TextArg text);
int16_t DV_WRITEQUOTED(base::TextArg keyword, base::TextArg text);  // 'text'; empty: nothing
int16_t DV_WRITECHAR(base::TextArg keyword, char c);                   // blank: nothing
int16_t DV_WRITENUMBER(base::TextArg keyword, int16_t n);              // 6 wide; 0: nothing
int16_t DV_WRITEYESNO(base::TextArg keyword, char c);                  // 'N' or blank: nothing
// The display date (10 characters in the country's order) written as YYYYMMDD.
int16_t DV_WRITEDATE(base::TextArg keyword, const char* displayDate);

// ---- Drives.

// The free-space query of the drive: 0 usable, 1 no such drive, 2 not ready.
int16_t DV_DRIVECHECK(char drive);
// Whether the drive can be written: 0 writable, 1 to 3 not.
int16_t DV_DRIVEWRITABLE(char drive);

// Sets the state to closed without closing the volume file.
void DV_SETCLOSED();

// ---- For tests and tools.

// Caps the budget of every volume opened for writing from now on at `bytes`
// (0: no cap, the free-space budget alone), so that small diskettes can be
// made on a large drive.
void DV_SETVOLUMELIMIT(int32_t bytes);
int16_t DV_CURRENTVOLUME();
int32_t DV_REMAINING();  // the write budget left in the current volume
