// FMX000, the forms unit: start-up of the base services from the system
// parameter file, the fatal-error screen, and the loader's prompts, message line
// and form fields on top of the screen, keyboard and message units.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/CharSet.h"
#include "base/CountedString.h"
#include "base/TextArg.h"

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

// ---- Prompts, message line and form fields -------------------------------
// Row 22 is the message line (errors that wait for a key, yes/no questions,
// the delete confirmation), cleared in FM_BACKATTR after each answer; row 20
// carries the name prompt of FM_ASKNAME.

// A screen's terminating keys, filled by the screen before it calls the fields.
extern CharSet FM_EXITKEYS;

// One field of a screen: row, column, width and required (> 0: required).
struct FIELD_ENTRY {
    int16_t row, column, width, required;
};
// The fields of a screen: 30 entries, 30 filled flags and the number in use
// (the flags and the number are kept by the screen that owns the table).
struct FIELD_TABLE {
    FIELD_ENTRY entries[30];
    bool filled[30];
    int16_t count;
};
static_assert(sizeof(FIELD_TABLE) == 272, "FIELD_TABLE is laid out byte for byte");

void FM_SHOWMSG(int16_t message);
// The message on the message line with a beep; waits for a fresh key of any
// kind (keys typed ahead are dropped), then clears row 22.
void FM_ERRMSG(int16_t message);
// Help page screen + 1 over the saved screen, until Esc.
void FM_HELP(int16_t screen);
void FM_WRITESTR(int16_t row, int16_t column, uint16_t attr, TextArg text);
void FM_BLANKFIELD(int16_t row, int16_t column, int16_t n);  // in FM_FIELDATTR
void FM_BLANKAREA(int16_t row, int16_t column, int16_t n);   // in FM_BACKATTR
void FM_CLEARLINE(int16_t row);
// The window from (top, left) to (bottom, right); the bottom row comes first.
void FM_CLEARWINDOW(int16_t bottom, int16_t left, int16_t top, int16_t right);
void FM_CLEARSCREEN();
void FM_BEEP();
void FM_UPPERMODE(bool on);
void FM_CLOSEMSG();
// The question on row 22; true for Y (Esc answers N).
bool FM_ASKYESNO(TextArg question);
// "Delete <name>, are you sure? (Y/N) " on row 22; true for Y.
bool FM_CONFIRMDELETE(TextArg name);

// The fields: each returns the key that ended the entry and sets empty to
// whether the text is empty afterwards.
uint8_t FM_FIELD(int16_t row, int16_t column, CharSet terminators, int16_t width, CharSet allowed,
                 int16_t& position, CountedRef text, bool& empty);
uint8_t FM_TEXTFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                     int16_t& position, CountedRef text, bool& empty);
uint8_t FM_DIGITFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                      int16_t& position, CountedRef text, bool& empty);
// A name of 30 positions: blanks and underscores become single '_'; a name
// without a capital letter is refused (message 30) when it holds '_' or is
// longer than 5 characters, unless the edit ended with Up.
uint8_t FM_NAMEFIELD(int16_t row, int16_t column, CharSet terminators, int16_t& position,
                     CountedRef name, bool& empty);
// A real number between low and high (messages 31 and 32).
uint8_t FM_REALFIELD(int16_t row, int16_t column, CharSet terminators, int16_t width,
                     int16_t& position, CountedRef text, float low, float high, float& value,
                     bool& empty);
// One character out of the values, in capitals.
uint8_t FM_CHARFIELD(int16_t row, int16_t column, CharSet terminators, CharSet values, char& c,
                     bool& blank);
// Message 20 and a name field at row 20, column 18, ended by Enter or Esc.
uint8_t FM_ASKNAME(CountedString<31>& name);

// Entries 1 to n (at most 30) from texts of two-digit numbers one every three
// characters ("05 07 09").
void FM_FIELDTABLE(TextArg rows, TextArg columns, TextArg widths, TextArg required,
                   FIELD_TABLE& table, int16_t n);
void FM_GETFIELD(const FIELD_TABLE& table, int16_t i, int16_t& row, int16_t& column,
                 int16_t& width, bool& required);
// The first required field that is not filled (after message 33), or 99.
int16_t FM_CHECKREQUIRED(const FIELD_TABLE& table);

}  // namespace base
