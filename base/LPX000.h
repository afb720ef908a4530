// The report printer: prints the loader's report on a character printer
// through DOS printer output, one byte at a time. The printer's control codes
// come from the printer pointer file (the printer name + ".PTR") and the
// printer lines of the PARAMS.DAT in the directory it names, or are built in
// for a dot-matrix printer when there is no pointer file. The unit keeps page,
// line and column, switches six print attributes, pads and aligns fields and
// starts new pages. When the printer fails, the user retries or sends the rest
// of the report to the screen, which then shows it page by page.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "base/CountedString.h"
#include "base/TextArg.h"

namespace base {

// The print attributes: 0 condensed, 1 expanded, 2 bold, 3 double strike,
// 4 underline, 5 the attribute that is on for the whole report. Element e is
// bit 7 - e of the first byte; passed by value.
struct PRINT_ATTRS {
    uint8_t bytes[2] = {};
    constexpr PRINT_ATTRS() = default;
    constexpr PRINT_ATTRS(std::initializer_list<int> members) {
        for (int e : members) add(e);
    }
    constexpr bool has(int e) const {
        if (e < 0 || e > 15) return false;
        return ((e < 8 ? bytes[0] : bytes[1]) & (0x80 >> (e & 7))) != 0;
    }
    constexpr PRINT_ATTRS& add(int e) {
        if (e >= 0 && e < 8) bytes[0] = uint8_t(bytes[0] | (0x80 >> e));
        else if (e >= 8 && e <= 15) bytes[1] = uint8_t(bytes[1] | (0x80 >> (e - 8)));
        return *this;
    }
};

// The printer set-up that LP_SETUP fills.
struct PRINT_CODES {
    CountedString<40> init;        // PI
    CountedString<40> exit;        // PX
    CountedString<10> newLine;     // NL
    CountedString<10> topOfForm;   // TF
    CountedString<10> attrOff[6];  // CX EX BX DX UX (none for 5)
    CountedString<10> attrOn[6];   // CO EO BO DO UO NT
    int16_t pageWidth = 0;         // PC
    int16_t pageLength = 0;        // PL
    bool sendLength = false;       // PT
    CountedString<40> heading;     // line 3 of the pointer file
    char date[10] = {};            // the report date, today's in the country's order
};

// Reads the set-up for the printer (see the unit's comment). A pointer file
// whose parameter file cannot be opened stops the program with the run time's
// file error report.
void LP_SETUP(TextArg printerName);
// The set-up as read: the report reads the page width, the heading and the date.
const PRINT_CODES& LP_CODES();

void LP_BEGINREPORT();
void LP_ENDREPORT();
void LP_EXIT();

void LP_PUTTEXT(TextArg text);
void LP_PUTCHAR(char c);
void LP_PUTREPEAT(char c, int16_t n);
void LP_PUTINT(int16_t value, int16_t width);
// mode 0 left, 1 right, 2 centred; the field is cut at the page's right edge.
void LP_PUTFIELD(TextArg text, int16_t width, int16_t mode);
void LP_TOCOLUMN(int16_t column);
void LP_PRINTAT(int16_t column, TextArg text, PRINT_ATTRS attrs);
void LP_PRINTINTAT(int16_t column, int16_t value, int16_t width, PRINT_ATTRS attrs);
void LP_PRINTCHARAT(int16_t column, char c, PRINT_ATTRS attrs);
void LP_SETATTRS(PRINT_ATTRS attrs);

void LP_NEWLINE();
void LP_NEWLINES(int16_t n);
void LP_NEWPAGE();
// Starts a new page when the next n lines do not fit on this one, and says so.
bool LP_NEEDLINES(int16_t n);

bool LP_CHECKCANCEL();
void LP_CANCELLED();

// The report state, for the report's own layout and for tests.
struct LP_STATE {
    int16_t page, line, column, linesPerPage;
    bool toPrinter, cancelled;
};
LP_STATE LP_STATUS();

}  // namespace base
