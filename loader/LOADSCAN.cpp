// The interchange line scanner: lines, words, field values, dotted paths,
// continued texts, skips, descriptions and the ends of a load.
#include "loader/LOADSCAN.h"

#include "base/FMX000.h"
#include "base/KBX000.h"
#include "base/STU000.h"
#include "base/SYX000.h"
#include "base/did000.h"
#include "base/runtime.h"
#include "designdb/dml.h"
#include "loader/LineText.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "loader/div000.h"
#include "pc/dos/dos.h"

base::CountedString<255> DL_LINE;
int16_t DL_LINELENGTH = 0;
int16_t DL_COLUMN = 1;
base::CountedString<255> DL_TOKEN;

namespace {

// The load parameter file, in the current directory of the current drive.
constexpr std::string_view PARAMETER_FILE = "DIFPRM.XMT";
constexpr int16_t ERASE_NO_CURRENT = 22;  // erase-member status: no current member

void deleteParameterFile() {
    base::CountedString<80> name(PARAMETER_FILE);
    base::SY_DELETE(name);  // the result is ignored
}

// The user pressed Esc at the prompt for the next diskette: confirm on row 22
// and end the program normally, so that what was loaded so far is committed.
[[noreturn]] void abandonLoad() {
    base::FM_CLEARLINE(22);
    base::FM_WRITESTR(22, 0, base::FM_PROMPTATTR, "Load Abandoned  (\x11\xD9 - commit)  ");
    uint8_t ch = 0, scan = 0;
    do {
        base::FM_BEEP();
        base::KB_READKEY(ch, scan);
    } while (ch != 13);
    base::FM_CLEARLINE(22);
    deleteParameterFile();
    pc::dos::terminate(0);
}

[[noreturn]] void readError() {
    deleteParameterFile();
    base::RT_ERRORSTOP("DIF file error", 0, 3);
}

// The first position at or after `from` whose character is not a blank
// (length + 1 when there is none).
int16_t firstNonBlank(int16_t from) {
    int16_t pos = from;
    base::ST_SKIPCHAR(DL_LINE, ' ', from, pos);
    return pos;
}

// Drops one single quote at the first and one at the last position.
std::string_view dropQuotes(std::string_view s) {
    if (!s.empty() && s.front() == '\'') s.remove_prefix(1);
    if (!s.empty() && s.back() == '\'') s.remove_suffix(1);
    return s;
}

// Characters from..to of DL_LINE (empty when from > to).
std::string_view lineSpan(int16_t from, int16_t to) {
    if (to > DL_LINE.len) to = DL_LINE.len;
    if (from < 1) from = 1;
    if (from > to) return {};
    return DL_LINE.view().substr(size_t(from - 1), size_t(to - from + 1));
}

// The field value: from the first non-blank at or after DL_COLUMN to the end.
std::string_view restOfLine() { return lineSpan(firstNonBlank(DL_COLUMN), DL_LINE.len); }

bool endsInDash() { return DL_LINE.len > 0 && DL_LINE[DL_LINE.len] == '-'; }

// Separator search of a dotted path: the first `sep` at or after `from` that
// is not between quotes (the quote state starts off at `from`); length + 1 when
// there is none.
int separatorAt(std::string_view text, int from, char sep) {
    bool quoted = false;
    int len = int(text.size());
    for (int p = from < 1 ? 1 : from; p <= len; ++p) {
        char c = text[size_t(p - 1)];
        if (c == '\'') quoted = !quoted;
        else if (c == sep && !quoted) return p;
    }
    return len + 1;
}

std::string_view span(std::string_view text, int from, int to) {
    int len = int(text.size());
    if (to > len) to = len;
    if (from < 1) from = 1;
    if (from > to) return {};
    return text.substr(size_t(from - 1), size_t(to - from + 1));
}

// A decimal integer with an optional sign, -32767 to 32767.
bool parseInteger(std::string_view word, int16_t& value) {
    bool negative = false;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
        negative = word[0] == '-';
        word.remove_prefix(1);
    }
    if (word.empty()) return false;
    int32_t v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > 32767) return false;
    }
    value = int16_t(negative ? -v : v);
    return true;
}

}  // namespace

// ---- Lines and tokens.

bool DL_NEXTLINE() {
    for (;;) {
        if (DV_ATEND()) return false;
        int16_t result = DV_READLINE(DL_LINE);
        if (result == -1) abandonLoad();
        if (result != 0) readError();
        base::ST_TRIMBLANKS(DL_LINE);
        if (DL_LINE.len == 0) continue;
        DL_LINELENGTH = DL_LINE.len;
        DL_COLUMN = 1;
        return true;
    }
}

void DL_NEEDLINE() {
    if (!DL_NEXTLINE()) DL_LOADFATAL(2, "");
}

void DL_NEXTTOKEN() {
    DL_NEEDLINE();
    DL_NEXTWORD(DL_TOKEN);
}

void DL_NEXTWORD(base::CountedRef word) {
    int16_t start = firstNonBlank(DL_COLUMN);
    int16_t end = start;
    base::ST_TOKEN(DL_LINE, ' ', start, word, end);
    DL_COLUMN = end;
}

void DL_EXPECT(base::TextArg keyword) {
    if (DL_TOKEN != keyword.view()) DL_LOADFATAL(1, keyword);
}

bool DL_ISLINE(base::TextArg keyword) {
    if (DL_TOKEN != keyword.view()) return false;
    DL_NEXTTOKEN();
    return true;
}

bool DL_ISWORD(base::TextArg keyword) {
    if (DL_TOKEN != keyword.view()) return false;
    DL_NEXTWORD(DL_TOKEN);
    return true;
}

void DL_QUALNAME(base::TextArg path, int16_t n, base::CountedRef qualifier,
                 base::CountedRef name) {
    std::string_view text = path.view();
    int len = int(text.size());
    int start = 0;
    for (int i = 1; i < n && start <= len; ++i) start = separatorAt(text, start + 1, '.');
    int end = separatorAt(text, start + 1, '.');
    int colon = separatorAt(text, start + 1, ':');
    if (colon < end) {
        qualifier.cut(span(text, start + 1, colon - 1));
        name.cut(dropQuotes(span(text, colon + 1, end - 1)));
    } else {
        qualifier.clear();
        name.cut(dropQuotes(span(text, start + 1, end - 1)));
    }
}

bool DL_SELECTED(base::TextArg, int kind, int16_t&) {
    return kind >= 0 && kind < KIND_COUNT && KIND_TABLE[kind].select == 'A';
}

// ---- Skipping.

void DL_SKIPGROUP(int outcome) {
    while (DL_TOKEN != "$GROUPEND") DL_NEXTTOKEN();
    DL_REPSTATUS(outcome);
}

void DL_SKIPOBJECT(int outcome) {
    if (outcome == OUTCOME_NOTRECOGNISED) DL_REPOBJECT(1, DL_TOKEN.view(), "");
    while (DL_TOKEN != "$$") DL_NEXTTOKEN();
    DL_ISLINE("$$");
    DL_REPSTATUS(outcome);
}

void DL_SKIPLINES(base::TextArg keyword) {
    while (DL_TOKEN == keyword.view()) DL_NEXTTOKEN();
}

void DL_SKIPFIELD() {
    while (endsInDash()) DL_NEEDLINE();
    DL_NEXTTOKEN();
}

// ---- Field readers.

void DL_WORDFIELD(base::CountedRef word) {
    DL_NEXTWORD(word);
    DL_NEXTTOKEN();
}

void DL_RESTOFLINE(base::CountedRef text) {
    text.cut(restOfLine());
    DL_NEXTTOKEN();
}

void DL_UNQUOTEDFIELD(base::CountedRef text) {
    text.cut(dropQuotes(restOfLine()));
    DL_NEXTTOKEN();
}

void DL_CHARFIELD(char& c) {
    int16_t p = firstNonBlank(DL_COLUMN);
    c = p <= DL_LINE.len ? char(DL_LINE[p]) : ' ';
    DL_NEXTTOKEN();
}

void DL_DATEFIELD(char* date) {
    int16_t p = firstNonBlank(DL_COLUMN);
    base::DT_YMDTODISP(lineSpan(p, int16_t(p + 7)), date);
    DL_NEXTTOKEN();
}

void DL_INTFIELD(int16_t& value) {
    DL_NEXTWORD(DL_TOKEN);
    if (!parseInteger(DL_TOKEN.view(), value)) DL_LOADFATAL(1, "Integer");
    DL_NEXTTOKEN();
}

void DL_REFFIELD(base::REFERENCE_NUMBER& ref) {
    base::CountedString<5> word;
    DL_NEXTWORD(word);
    ref = "     ";
    for (int i = 0; i < word.len; ++i) ref[5 - word.len + 1 + i] = word[i + 1];
    DL_NEXTTOKEN();
}

void DL_TEXTFIELD(TEXT_LINES& lines) {
    lines.count = 1;
    while (endsInDash()) {
        lines.line[lines.count - 1].ref().cut(
            dropQuotes(lineSpan(firstNonBlank(DL_COLUMN), int16_t(DL_LINE.len - 1))));
        if (lines.count < 50) ++lines.count;
        DL_NEEDLINE();
    }
    lines.line[lines.count - 1].ref().cut(dropQuotes(restOfLine()));
    DL_NEXTTOKEN();
}

// ---- Descriptions.

void DL_DESCERASE() {
    DBMS_STATUS status;
    do {
        status = DML_ERASEMEMBER(DESCRIPS.view());
    } while (status == 0);
    if (status != ERASE_NO_CURRENT && status != DBS_NOTFOUND) base::DBCHECK(status, DB_OK);
}

void DL_DESCSTORE(const TEXT_LINES& lines) {
    DL_DESCERASE();
    for (int i = 0; i < lines.count && i < 50; ++i) {
        base::CountedString<65> record = lines.line[i];
        base::DBCHECK(DML_STORERECORD("DESCLINE", dmlBuffer(record)), DB_OK);
        base::DBCHECK(DML_CONNECTCURRENT(DESCRIPS.view()), DB_OK);
    }
}

// ---- Fatal load error.

void DL_LOADFATAL(int16_t type, base::TextArg text) {
    LineText message;
    switch (type) {
        case 1: message << text << " expected"; break;
        case 2: message << "Unexpected end of file"; break;
        case 3: message << "Schema name expected - " << text; break;
        case 5: message << "RLN derivation tree is too deep"; break;
        default: message << text; break;
    }
    deleteParameterFile();
    base::RT_ERRORSTOP(message.view(), type, 0);
}
