// Report printer (LPX000): the printer's control codes from its pointer file
// and PARAMS.DAT or built in, page/line/column keeping, print attributes,
// fields, page breaks, and the printer-failure dialog that can send the rest of
// a report to the screen.
#include "base/LPX000.h"

#include <string>

#include "base/CharSet.h"
#include "base/DSX000.h"
#include "base/DSX004.h"
#include "base/DSX006.h"
#include "base/DSX999.h"
#include "base/KBX000.h"
#include "base/KBX001.h"
#include "base/SYX000.h"
#include "base/TextFile.h"
#include "base/cox000.h"
#include "base/runtime.h"
#include "pc/dos/dos.h"

namespace base {

namespace {

constexpr uint8_t ESC = 0x1B;
// The numbers serve both as members of PRINT_ATTRS and as indexes into attrOn and attrOff.
// LP_SETATTRS walks them upwards, so they also set the order in which sequences are sent.
constexpr int CONDENSED = 0, EXPANDED = 1, BOLD = 2, DOUBLE_STRIKE = 3, UNDERLINE = 4, WHOLE_REPORT = 5;
constexpr int SCREEN_PAGE_LINES = 20;
const std::string_view ENTER_ARROW = "\x11\xD9";

// Filled by LP_SETUP and kept from one report to the next; LP_BEGINREPORT takes the page length
// from here.
PRINT_CODES codes;

// Lines and columns count from 1, and line may reach linesPerPage + 1, which means the page is
// full. toPrinter turns false in LP_PRINTERFAIL and true again in LP_BEGINREPORT, so a redirected
// report stays on the screen to its end.
struct ReportState {
    int16_t page = 1, line = 1, column = 1, linesPerPage = 0;
    PRINT_ATTRS current{WHOLE_REPORT};
    bool toPrinter = true;
    bool cancelled = false;
    uint8_t echoAttr = 0;
} state;

uint8_t colour(int index) {
    uint8_t attr = 0;
    DS_GETCOLOUR(int16_t(index), attr);
    return attr;
}

void writeScreen(int row, int col, uint8_t attr, std::string_view text) {
    DS_WRITESTR(int16_t(row), int16_t(col), attr, text);
}

// ---- Reading the pointer file and the parameter file.

// Character c (1-based) of a line, '0' beyond its end.
int lineChar(const CountedString<255>& line, int c) { return c <= line.length() ? line[c] : '0'; }

// The three characters from column c as a number, each counting as its code
// minus the code of '0'.
int threeDigits(const CountedString<255>& line, int c) {
    // Numbers need all three digits: "PC 080" gives 80, but "PC 80" gives 800, because the missing
    // third character counts as '0'.
    return 100 * (lineChar(line, c) - '0') + 10 * (lineChar(line, c + 1) - '0') + (lineChar(line, c + 2) - '0');
}

// A sequence: one byte per three-digit number at columns 4, 8, 12, ..., taken
// while the line is longer than the number's column; at most `max` bytes.
void LP_PARSESEQ(const CountedString<255>& line, CountedRef seq) {
    // "PI 027 064" has length 10, so columns 4 and 8 are read and give the bytes 27 and 64; column
    // 12 is beyond the end. Appending a view of length 1 lets a zero byte through as well.
    seq.clear();
    for (int c = 4; line.length() > c && seq.length() < seq.max; c += 4) {
        char b = char(threeDigits(line, c) & 0xFF);
        seq.append(std::string_view(&b, 1));
    }
}

int16_t LP_PARSENUM(const CountedString<255>& line) { return int16_t(threeDigits(line, 4)); }

bool LP_PARSEFLAG(const CountedString<255>& line) { return line.length() >= 4 && line[4] == 'Y'; }

bool hasKey(const CountedString<255>& line, const char* key) {
    return line.length() >= 2 && line[1] == uint8_t(key[0]) && line[2] == uint8_t(key[1]);
}

// Tries the printer keys in their order on one parameter line.
void applyParamLine(const CountedString<255>& line) {
    struct SeqKey { const char* key; CountedRef seq; };
    // Each entry refers to a string inside codes, so parsing writes straight into it. When a key
    // comes twice, the later line replaces the earlier one. The whole-report attribute has a key
    // for its start only.
    const SeqKey seqKeys[] = {
        {"PI", codes.init.ref()},
        {"PX", codes.exit.ref()},
        {"TF", codes.topOfForm.ref()},
        {"NL", codes.newLine.ref()},
        {"BO", codes.attrOn[BOLD].ref()},
        {"BX", codes.attrOff[BOLD].ref()},
        {"UO", codes.attrOn[UNDERLINE].ref()},
        {"UX", codes.attrOff[UNDERLINE].ref()},
        {"CO", codes.attrOn[CONDENSED].ref()},
        {"CX", codes.attrOff[CONDENSED].ref()},
        {"DO", codes.attrOn[DOUBLE_STRIKE].ref()},
        {"DX", codes.attrOff[DOUBLE_STRIKE].ref()},
        {"EO", codes.attrOn[EXPANDED].ref()},
        {"EX", codes.attrOff[EXPANDED].ref()},
        {"NT", codes.attrOn[WHOLE_REPORT].ref()},
    };
    for (const SeqKey& k : seqKeys) {
        if (hasKey(line, k.key)) {
            LP_PARSESEQ(line, k.seq);
            return;
        }
    }
    if (hasKey(line, "PC")) codes.pageWidth = LP_PARSENUM(line);
    else if (hasKey(line, "PL")) codes.pageLength = LP_PARSENUM(line);
    else if (hasKey(line, "PT")) codes.sendLength = LP_PARSEFLAG(line);
}

void builtInCodes() {
    // The sequences with a given length are counted, not ended by a zero; without the length the
    // ones that finish in a zero byte would lose it.
    codes.init = std::string_view("\x1B@", 2);
    codes.exit = "";
    codes.newLine = "\r\n";
    codes.topOfForm = "\f";
    codes.attrOn[CONDENSED] = "\x0F";
    codes.attrOff[CONDENSED] = "\x12";
    codes.attrOn[EXPANDED] = std::string_view("\x1BW\x01", 3);
    codes.attrOff[EXPANDED] = std::string_view("\x1BW\x00", 3);
    // The literal is split because 'E' is a hexadecimal digit and would otherwise be read as part
    // of the \x1B escape; the same holds for the 'F' below.
    codes.attrOn[BOLD] = "\x1B" "E";
    codes.attrOff[BOLD] = "\x1B" "F";
    codes.attrOn[DOUBLE_STRIKE] = "\x1BG";
    codes.attrOff[DOUBLE_STRIKE] = "\x1BH";
    codes.attrOn[UNDERLINE] = std::string_view("\x1B-\x01", 3);
    codes.attrOff[UNDERLINE] = std::string_view("\x1B-\x00", 3);
    codes.attrOn[WHOLE_REPORT] = "\x1BP";
    codes.attrOff[WHOLE_REPORT] = "";
    codes.pageWidth = 80;
    codes.pageLength = 66;
    codes.sendLength = true;
}

// Reads the parameter file named by the pointer file's first line; only what
// the file gives is set.
void codesFromParams(const CountedString<80>& directory) {
    // Keys missing from the file leave their sequence empty, and sending an empty sequence does
    // nothing. The built-in codes are not mixed in.
    for (int a = 0; a < 6; ++a) {
        codes.attrOn[a] = "";
        codes.attrOff[a] = "";
    }
    // The page length is sent to the printer only when the file has a PT line with a capital Y in
    // column 4.
    codes.sendLength = false;
    std::string name = directory.str() + "\\PARAMS.DAT";
    TextFile params(name);
    if (params.error() != 0) {
        RT_ERRORSTOP("File not found: " + name, params.error(), 0);
    }
    CountedString<255> line;
    while (params.readLine(line)) applyParamLine(line);
}

// ---- Output.

void LP_PRINTERFAIL() {
    // Returning with toPrinter still true tells sendSequence to try the same byte again; after Esc
    // it is false and the sending stops.
    DS_BEEP();
    DS_CLEARLINE(22, colour(2));
    std::string prompt = "Please check the printer  (";
    prompt += ENTER_ARROW;
    prompt += " - Continue/Esc - Output to screen) ";
    writeScreen(22, 0, colour(6), prompt);
    uint8_t key = KB_GETKEY(CharSet{13, 27});
    DS_CLEARLINE(22, colour(2));
    if (key == 13) return;
    // The prompt line is cleared before the screen is saved, so the prompt does not come back when
    // LP_ENDREPORT restores it.
    DS_SAVESCREEN();
    DS_CLEARWINDOW(0, 0, 23, 79, colour(2));
    writeScreen(0, 0, colour(7), " OUTPUT REDIRECTED FROM PRINTER ");
    state.linesPerPage = SCREEN_PAGE_LINES;
    state.line = 1;
    state.column = 1;
    state.toPrinter = false;
}

// Sends the bytes to the printer while the output goes there; a byte that
// fails is sent again after the failure dialog unless the output has moved.
void sendSequence(std::string_view bytes) {
    for (char b : bytes) {
        // With the output on the screen no byte goes out, so callers can send control sequences
        // without asking where the output goes.
        if (!state.toPrinter) return;
        while (SY_PRINTBYTE(uint8_t(b)) != 0) {
            LP_PRINTERFAIL();
            if (!state.toPrinter) return;
        }
    }
}

// The text's echo on the screen once the output goes there: row line + 1 from
// column - 1, cut to end at screen column 79 with the character 10h.
void echoText(std::string_view text) {
    if (text.empty()) return;
    int row = state.line + 1;
    int col = state.column - 1;
    if (col >= 80) {
        writeScreen(row, 79, state.echoAttr, "\x10");
        return;
    }
    // From column 75 a text of 10 is cut to 5 characters, and the last of them, in column 79,
    // becomes the mark.
    if (col + int(text.size()) > 80) {
        std::string shown(text.substr(0, size_t(80 - col)));
        shown.back() = '\x10';
        writeScreen(row, col, state.echoAttr, shown);
        return;
    }
    writeScreen(row, col, state.echoAttr, text);
}

void sendText(std::string_view text) {
    // If the printer fails part way, the whole text is echoed, so the screen starts with the
    // complete piece even when its first bytes were already printed.
    sendSequence(text);
    if (!state.toPrinter) echoText(text);
}

int16_t clampWidth(int w) { return int16_t(w < 0 ? 0 : w); }

}  // namespace

void LP_SETUP(TextArg printerName) {
    // Starts from fresh codes so that nothing of a previously set up printer remains.
    codes = PRINT_CODES{};
    std::string pointerName(printerName.view());
    pointerName += ".PTR";
    bool found;
    CountedString<80> directory;
    {
        // A device name (PRN, LPT1, ...) opens the device whatever the
        // extension; a device is no pointer file.
        TextFile pointer(pointerName);
        found = pointer.error() == 0 && !pointer.isDevice();
        if (found) {
            CountedString<255> line;
            // The first line of the pointer file is the directory of the parameter file and the
            // third is the heading.
            pointer.readLine(line);
            directory.ref().cut(line.view());
            pointer.readLine(line);  // read and not used
            // Without a third line the heading has to be empty, not whatever the line variable
            // still holds.
            if (!pointer.readLine(line)) line = "";
            codes.heading.ref().cut(line.view());
        }
    }
    if (found) codesFromParams(directory);
    else builtInCodes();
    state.current = PRINT_ATTRS{WHOLE_REPORT};
    // Taken from the colour table, which must therefore be loaded before this call.
    state.echoAttr = colour(2);
    CO_TODAY(codes.date);
}

const PRINT_CODES& LP_CODES() { return codes; }

LP_STATE LP_STATUS() {
    return LP_STATE{state.page, state.line, state.column, state.linesPerPage, state.toPrinter, state.cancelled};
}

// The state is set before the first byte goes out. A failure during the opening sequences may move
// the report to the screen with 20 lines per page, and setting the state afterwards would undo
// that.
void LP_BEGINREPORT() {
    state.page = 1;
    state.line = 1;
    state.column = 1;
    state.cancelled = false;
    state.toPrinter = true;
    state.linesPerPage = codes.pageLength;
    sendSequence(codes.init.view());
    if (codes.sendLength) {
        // Three bytes, with the page length as the last: 66 lines give ESC, 'C', 66. Only the low
        // byte of the length is sent.
        const char setLength[3] = {char(ESC), 'C', char(codes.pageLength & 0xFF)};
        sendSequence(std::string_view(setLength, 3));
    }
    sendSequence(codes.attrOn[WHOLE_REPORT].view());
}

// Call it once per report. LP_NEWPAGE puts out a page only if something was started on it, and on
// the screen waits for a key, so the last page can be read before the old screen returns.
void LP_ENDREPORT() {
    LP_NEWPAGE();
    if (!state.toPrinter) DS_RESTORESCREEN();
}

void LP_EXIT() { sendSequence(codes.exit.view()); }

void LP_PUTTEXT(TextArg text) {
    // On a full page text is dropped and the column stays put, until LP_NEWPAGE starts a new one.
    if (state.line > state.linesPerPage) return;
    sendText(text.view());
    // The column is advanced after sending, because a switch to the screen during it sets the
    // column back to 1. There is no wrapping at the page width.
    state.column = int16_t(state.column + int(text.size()));
}

void LP_PUTCHAR(char c) { LP_PUTTEXT(std::string_view(&c, 1)); }

void LP_PUTREPEAT(char c, int16_t n) {
    if (n <= 0) return;
    LP_PUTTEXT(std::string(size_t(n > 255 ? 255 : n), c));
}

// A number that does not fit is left out and the column does not move: 42 in width 5 gives three
// blanks and "42", 1234 in width 3 gives nothing.
void LP_PUTINT(int16_t value, int16_t width) {
    std::string digits = std::to_string(value);
    if (int(digits.size()) > width) return;
    LP_PUTREPEAT(' ', int16_t(width - int(digits.size())));
    LP_PUTTEXT(digits);
}

void LP_PUTFIELD(TextArg text, int16_t width, int16_t mode) {
    std::string_view t = text.view().substr(0, 132);
    int start = state.column;
    // The field ends at the page width at the latest: from column 75 with width 10 on an 80-column
    // page it shrinks to 6. A start beyond the page gives width 0 and no text.
    if (start + width > codes.pageWidth + 1) width = clampWidth(codes.pageWidth - start + 1);
    width = clampWidth(width);
    if (int(t.size()) > width) t = t.substr(0, size_t(width));
    int len = int(t.size());
    int end = start + width;
    // Mode 0 sets the text left, 1 right and 2 in the middle; other modes print nothing. When
    // centring leaves an odd number of blanks, the extra one goes to the right: 5 characters in 10
    // get 2 before and 3 after.
    switch (mode) {
    case 0:
        LP_PUTTEXT(t);
        LP_TOCOLUMN(int16_t(end));
        break;
    case 1:
        LP_TOCOLUMN(int16_t(end - len));
        LP_PUTTEXT(t);
        break;
    case 2:
        LP_TOCOLUMN(int16_t(start + (width - len) / 2));
        LP_PUTTEXT(t);
        LP_TOCOLUMN(int16_t(end));
        break;
    default:
        break;
    }
}

// Moves forward only. When the column has already been passed nothing is sent, and the next text
// follows directly on the last.
void LP_TOCOLUMN(int16_t column) {
    if (state.column < column) LP_PUTREPEAT(' ', int16_t(column - state.column));
}

void LP_PRINTAT(int16_t column, TextArg text, PRINT_ATTRS attrs) {
    // The gap is filled before the attributes change, so the blanks keep the old ones and are not
    // underlined, for instance, along with the text.
    LP_TOCOLUMN(column);
    LP_SETATTRS(attrs);
    LP_PUTTEXT(text);
}

void LP_PRINTINTAT(int16_t column, int16_t value, int16_t width, PRINT_ATTRS attrs) {
    LP_TOCOLUMN(column);
    LP_SETATTRS(attrs);
    LP_PUTINT(value, width);
}

void LP_PRINTCHARAT(int16_t column, char c, PRINT_ATTRS attrs) {
    LP_TOCOLUMN(column);
    LP_SETATTRS(attrs);
    LP_PUTCHAR(c);
}

// attrs is the complete new set: what it leaves out is switched off, WHOLE_REPORT included. Only
// differences are sent. Switching off comes first so that a change from double strike to bold ends
// in the highlighted echo colour; in a single pass the later "off" would reset it.
void LP_SETATTRS(PRINT_ATTRS attrs) {
    for (int e = 0; e <= 5; ++e) {
        if (state.current.has(e) && !attrs.has(e)) {
            sendSequence(codes.attrOff[e].view());
            if (e == BOLD || e == DOUBLE_STRIKE) state.echoAttr = colour(2);
        }
    }
    for (int e = 0; e <= 5; ++e) {
        if (attrs.has(e) && !state.current.has(e)) {
            sendSequence(codes.attrOn[e].view());
            if (e == BOLD || e == DOUBLE_STRIKE) state.echoAttr = colour(5);
        }
    }
    state.current = attrs;
}

// On the last line no code is sent; the line number just moves past the end, 66 to 67, and further
// calls change nothing. Going on to the next page is left to LP_NEWPAGE.
void LP_NEWLINE() {
    if (state.line < state.linesPerPage) {
        sendSequence(codes.newLine.view());
        ++state.line;
        state.column = 1;
    } else if (state.line == state.linesPerPage) {
        ++state.line;
    }
}

void LP_NEWLINES(int16_t n) {
    for (int i = 0; i < n; ++i) LP_NEWLINE();
}

void LP_NEWPAGE() {
    // Nothing has been put on this page yet, so a second call in a row does not produce an empty
    // one.
    if (state.line == 1 && state.column == 1) return;
    sendSequence(codes.topOfForm.view());
    if (!state.toPrinter) {
        std::string prompt = " ";
        prompt += ENTER_ARROW;
        prompt += " to continue ";
        writeScreen(23, 0, colour(6), prompt);
        // Esc only sets the flag; the page change is still completed, and the caller has to stop
        // the report after looking at the flag.
        if (KB_GETKEY(CharSet{13, 27}) == 27) state.cancelled = true;
        DS_CLEARLINE(23, colour(2));
        DS_CLEARWINDOW(2, 0, 21, 79, colour(2));
    }
    ++state.page;
    state.line = 1;
    state.column = 1;
}

bool LP_NEEDLINES(int16_t n) {
    if (state.line + n - 1 > state.linesPerPage) {
        LP_NEWPAGE();
        return true;
    }
    return false;
}

// Does not wait, but uses up all waiting keys, so anything typed ahead during printing is lost.
// The flag stays set until the next LP_BEGINREPORT.
bool LP_CHECKCANCEL() {
    while (KB_KEYREADY()) {
        uint8_t ch = 0, scan = 0;
        KB_READKEY(ch, scan);
        if (ch == 27) state.cancelled = true;
    }
    return state.cancelled;
}

void LP_CANCELLED() {
    int16_t width = codes.pageWidth;
    // Two line feeds and three banner lines need five lines with the current one, so the banner is
    // not split over two pages.
    LP_NEEDLINES(5);
    LP_NEWLINES(2);
    LP_PUTREPEAT('*', width);
    LP_NEWLINE();
    // The differing 32 and 31 make the row come out even for odd widths as well: 24 + 32 + 24 is
    // 80, and 24 + 32 + 25 is 81.
    LP_PUTREPEAT('*', int16_t((width - 32) / 2));
    LP_PUTFIELD("Report cancelled by user", 32, 2);
    LP_PUTREPEAT('*', int16_t((width - 31) / 2));
    LP_NEWLINE();
    LP_PUTREPEAT('*', width);
    LP_NEWLINE();
    // The report is ended here, so the caller must not end it again; on a redirected report that
    // would restore the screen a second time.
    LP_ENDREPORT();
}

}  // namespace base
