// The interchange line scanner: the reading side of the design interchange
// format above the volume files. It holds the current line and its keyword,
// reads words, field values, quoted names, dotted paths and continued texts,
// skips what a loader does not take, stores description texts, and ends the
// program on a fatal load error, a read error or an abandoned load.
//
// Line syntax, as every loader reads it:
//   - a line has at most 255 characters; leading and trailing blanks do not
//     count, and a line that is empty after that is skipped wherever the
//     scanner reads; only the blank separates words;
//   - the first word of a line is its keyword: "$GROUP", "$GROUPEND", "$" + an
//     object type, "$OWNER", "$DETAIL", "$$", or "%" + a field name;
//   - a field value is the text after the keyword and its blanks;
//   - a text field whose line ends in '-' goes on with the next line;
//   - a dotted path is components separated by '.', each a name or
//     qualifier:name; a '.' or ':' between single quotes does not separate.
//
// Calling order: the load driver positions the scanner on a group's first line;
// an object loader starts with DL_TOKEN holding the keyword of its group's
// first object line and returns with the "$GROUPEND" line current. A field
// reader is called while DL_TOKEN holds that field's keyword; it reads the
// value from DL_COLUMN and then moves to the next line (DL_NEXTTOKEN), so that
// afterwards DL_TOKEN is the keyword of the next line.
//
// Values longer than the variable that receives them are cut to its maximum.
#pragma once
#include <concepts>
#include <cstdint>
#include <string_view>

#include "base/CountedString.h"
#include "base/TextArg.h"
#include "base/cox000.h"
#include "loader/LOADREP.h"

// ---- Scanner state.
extern base::CountedString<255> DL_LINE;   // the current line, without leading/trailing blanks
extern int16_t DL_LINELENGTH;              // its length when it was read
extern int16_t DL_COLUMN;                  // 1-based scan position in DL_LINE
extern base::CountedString<255> DL_TOKEN;  // the word last read, as a rule the line's keyword

// Up to 50 lines of up to 65 characters: a continued text field, stored as
// description lines. Line i (1..count) is line[i - 1].
struct TEXT_LINES {
    base::CountedString<65> line[50];
    int16_t count = 0;
};

// ---- Lines and tokens.

// Reads the next non-empty line into DL_LINE, column 1. False (nothing read)
// when the next line is "$END". A read error or an abandoned load (Esc at the
// prompt for the next diskette) ends the program.
bool DL_NEXTLINE();
// DL_NEXTLINE; at the end of the file the fatal load error "Unexpected end of file".
void DL_NEEDLINE();
// DL_NEEDLINE, then the line's first word into DL_TOKEN.
void DL_NEXTTOKEN();
// Skips blanks from DL_COLUMN and reads the next word into `word` (empty at the
// end of the line); DL_COLUMN then stands on the blank after it (or length + 1).
void DL_NEXTWORD(base::CountedRef word);
// Fatal load error "<keyword> expected" unless DL_TOKEN is the keyword.
void DL_EXPECT(base::TextArg keyword);
// When DL_TOKEN is the keyword: moves to the next line (DL_NEXTTOKEN), true.
// Otherwise false and nothing is read.
bool DL_ISLINE(base::TextArg keyword);
// When DL_TOKEN is the keyword: the next word of the same line becomes
// DL_TOKEN, true. Otherwise false.
bool DL_ISWORD(base::TextArg keyword);
// Component n (from 1) of the dotted path: for qualifier:name the qualifier
// (unchanged) and the name, else an empty qualifier and the name; one quote at
// each end of the name is dropped. Beyond the last component both are empty.
void DL_QUALNAME(base::TextArg text, int16_t n, base::CountedRef qualifier,
                 base::CountedRef name);
// The same for a path held as a counted-string reference.
template <class Ref>
    requires std::same_as<Ref, base::CountedRef>
void DL_QUALNAME(Ref text, int16_t n, base::CountedRef qualifier, base::CountedRef name) {
    DL_QUALNAME(base::TextArg(text.view()), n, qualifier, name);
}
// True when the kind's selection letter is 'A'; name and position are not used.
bool DL_SELECTED(base::TextArg name, int kind, int16_t& position);

// ---- Skipping.

// Reads on until DL_TOKEN is "$GROUPEND" (the current line is tested first and
// stays current), then reports the outcome.
void DL_SKIPGROUP(int outcome);
// Outcome 0 first reports DL_TOKEN as a level-1 object with an empty name. Then
// reads on to the next "$$" line (the current line tested first) and consumes
// it, and reports the outcome.
void DL_SKIPOBJECT(int outcome);
// Consumes the current and every following line whose keyword is the keyword.
void DL_SKIPLINES(base::TextArg keyword);
// Consumes the current line and its continuation lines, then DL_NEXTTOKEN.
void DL_SKIPFIELD();

// ---- Field readers (each ends with DL_NEXTTOKEN).

void DL_WORDFIELD(base::CountedRef word);      // the next word
void DL_RESTOFLINE(base::CountedRef text);     // the rest of the line from its first non-blank
void DL_UNQUOTEDFIELD(base::CountedRef text);  // the same, one quote dropped at each end
void DL_CHARFIELD(char& c);                    // the first non-blank character, or a blank
// The 8 characters YYYYMMDD after the blanks, as a display date (10
// characters) in the country's order.
void DL_DATEFIELD(char* date);
// The next word as a decimal integer with an optional sign, -32767 to 32767;
// anything else is the fatal load error "Integer expected".
void DL_INTFIELD(int16_t& value);
// The next word right-aligned with leading blanks in 5 characters.
void DL_REFFIELD(base::REFERENCE_NUMBER& ref);
// A text of one or more lines: each line from its first non-blank, one quote
// dropped at each end, a closing '-' continuing it on the next line. More than
// 50 lines keep the first 49 and the last one.
void DL_TEXTFIELD(TEXT_LINES& lines);

// ---- Descriptions (the caller makes the object the current owner of DESCRIPS).

// Erases the members of the current DESCRIPS occurrence from its current member on.
void DL_DESCERASE();
// DL_DESCERASE, then stores each line as a DESCLINE record connected into DESCRIPS.
void DL_DESCSTORE(const TEXT_LINES& lines);

// ---- Fatal load error: deletes "DIFPRM.XMT" and ends the program through the
// run time's error stop with the type as error number. Types: 1 "<text>
// expected", 2 "Unexpected end of file", 3 "Schema name expected - <text>",
// 5 "RLN derivation tree is too deep"; any other type shows the text.
[[noreturn]] void DL_LOADFATAL(int16_t type, base::TextArg text);
