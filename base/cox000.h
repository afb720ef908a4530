// The loader's common database helpers: the status checks that follow every
// database command (a status the caller does not accept aborts the run's
// changes and ends on the fatal-error screen), reference numbers of design
// objects, the system defaults kept in the design database, today's date in
// the country's order and the n-th word of a text.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/CharSet.h"
#include "base/CountedString.h"
#include "base/TextArg.h"
#include "designdb/dml.h"

namespace base {

// The statuses a caller accepts after a command (the loader's common sets are
// its own globals DB_OK and DB_OKNOTFOUND).
using STATUS_SET = StatusSet;

// A reference number: five characters, decimal digits right-aligned with
// leading blanks ("    1" to "99999"), stored as a counted string.
using REFERENCE_NUMBER = CountedString<5>;

// Returns the status when it is in the accepted set; otherwise sends DML_ABORT
// and ends on the fatal-error screen (error code 5, or the caller's code).
DBMS_STATUS DBCHECK(DBMS_STATUS status, const STATUS_SET& accepted);
DBMS_STATUS DBCHECKX(DBMS_STATUS status, const STATUS_SET& accepted, int16_t errorCode);

// One more than the reference field of the last member of the set's current
// occurrence ("    1" when the occurrence is empty). Ends on the fatal-error
// screen when the field cannot be read (9) or the number overflows (10).
void CO_NEXTREF(TextArg set, TextArg field, REFERENCE_NUMBER& ref);

// ok := the text is 1 to 5 digits; then ref := the digits right-aligned.
void CO_MAKEREF(TextArg text, REFERENCE_NUMBER& ref, bool& ok);

// The system default of the key (up to 5 characters), or empty.
void CO_GETDEFAULT(TextArg key, CountedRef value);
// Sets the default of the key; an empty value removes it.
void CO_SETDEFAULT(TextArg value, TextArg key);

// Today's date as 10 characters in the country's order, '/' between the parts
// ("----------" under an unknown date order).
void CO_TODAY(char* date);

// The n-th word (runs of characters other than TAB, LF, CR and blank) of the
// text, cut to the word's maximum; empty when there is none. n <= 1: the first.
void CO_GETWORD(TextArg text, int16_t n, CountedRef word);

}  // namespace base
