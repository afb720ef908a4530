// FMX000, the forms unit: start-up of the base services from the system
// parameter file, the fatal-error screen, and the loader's prompts, message line
// and form fields on top of the screen, keyboard and message units.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/CharSet.h"
#include "base/CountedString.h"

namespace base {

// ---- Start-up and the fatal-error screen ------------------------------------

// Attributes of the forms (low byte), fetched from the colour table at start-up.
extern uint16_t FM_FIELDATTR;   // colour index 3: input fields
extern uint16_t FM_BACKATTR;    // colour index 10: background, clearing
extern uint16_t FM_ATTR4;       // colour index 4
extern uint16_t FM_HIGHATTR;    // colour index 5: highlighted text
extern uint16_t FM_PROMPTATTR;  // colour index 6: questions and prompts

// Starts the base services with the system directory: keyboard sets, upper-case
// mode off, Ctrl-Break off, video, the colours of DIRECTORY\PARAMS.DAT and the
// message file DIRECTORY\MSFILE.QX.
void FM_STARTUP(std::string_view directory);
// Reads the S1 and S2 colour lines of DIRECTORY\PARAMS.DAT into the colour table;
// a missing file is fatal error 16.
void FM_READPARAMS(std::string_view directory);
// The fatal-error screen: the banner with the error code, the database code and
// the description on the console, then after Enter the run time's error stop
// ("Kiro-Vane error", 5000 + error code, the database code as status).
[[noreturn]] void FM_FATAL(int16_t errorCode, int16_t databaseCode, std::string_view description);
// Drops the keys typed ahead.
void FM_FLUSHKEYS();

// The nine values of an S1 or S2 line (from its first non-white column from
// column 3 on, one every four columns) into entries first..first+8 of the
// colour table; the entries of values the line does not hold stay as they are.
void applyColourLine(std::string_view line, int16_t first);

}  // namespace base
