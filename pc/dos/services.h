// Inside the PC stand-in's DOS: what its service files (drives, files, file
// search, console) share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/options.h"

namespace pc::dos {

// Entry of every DOS service the program calls: makes sure a machine runs,
// lets the terminal's keys in, counts as activity and lets a pending
// Ctrl-Break through.
void serviceCall();
// The same for the console input services a program may poll: no activity.
void pollCall();
// Console output services also look for a Ctrl-C waiting in the keyboard buffer.
void consoleCall();

// The DOS error code for the host's errno.
uint16_t errnoToDos();

void startDrives(const Options& o);
void startFiles();
// Closes every handle; what could not be written, one line a file.
std::vector<std::string> stopFiles();
// Writes out what the handles hold (before a name is looked up or the
// program waits for a key).
void flushFiles();
void startConsole();
void startFind();
// The area holds no search from now on: a find next on it gives 18.
void endSearch(FindArea& dta);
void startInt21();
// Whether a host directory is the root of a drive (the file search lists no
// "." and ".." there).
bool driveIsRoot(const std::string& hostDir);

// DOS packed date and time of a host time stamp, and back.
void toDosTime(int64_t seconds, uint16_t& time, uint16_t& date);
int64_t fromDosTime(uint16_t time, uint16_t date);

}  // namespace pc::dos
