// msgc, the message-file compiler: builds the loader's message file MSFILE.QX from
// a readable source, and dumps an existing MSFILE.QX back to that source.
//
// The message file is a file of 52-byte records. Records 1 to 82 hold the index of
// the 900 messages (11 entries of first and last record number per record, from
// byte 2 on); the message records follow. A message record is either a list of up
// to four screen commands (kind 0) or a text at a row and column (kind 1). All
// 16-bit fields are little-endian.
//
// Source: one block per message, "message N" followed by its records, one a line:
//   screen CMD; CMD; ...            up to four screen commands (none: count 0)
//   text ROW COL colour C "TEXT"    up to 40 characters; \" \\ and \xHH escapes
//   raw HEX                         a record byte for byte (104 hex digits)
// Commands: clearwindow TOP LEFT BOTTOM RIGHT colour C, clearline ROW colour C,
// cleareol ROW COL colour C, cleareos ROW COL colour C, clearscreen colour C, beep,
// cursoron, cursoroff, cursor ROW COL, savecursor, restorecursor,
// clearprompt colour C, prompt P1 P2 P3 P4 choices K, and the general form
// code N P1 P2 P3 P4 colour C. Lines whose first non-blank character is '#' and
// empty lines are ignored.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tools/stdoutcheck.h"

namespace {

// A screen record fills this exactly: 4 bytes of head and four commands of 12 bytes. A text record
// uses at most 9 + 40 = 49 bytes, and the rest stay zero.
constexpr int RECORD = 52;
constexpr int MESSAGES = 900;
// 82 records of 11 entries give 902 places, so the last two are not used by the 900 messages.
constexpr int INDEX_RECORDS = 82;
constexpr int PER_RECORD = 11;
constexpr int TEXT_MAX = 40;

using Record = std::array<uint8_t, RECORD>;

// Stores the low byte first and drops everything above 16 bits, so callers check the range
// beforehand. Negative values go in as two's complement: -2 becomes FE FF.
void put16(Record& r, int at, int v) {
    r[at] = uint8_t(v & 0xFF);
    r[at + 1] = uint8_t((v >> 8) & 0xFF);
}
// The unsigned reading serves record numbers and colours, the signed one below serves rows,
// columns and command parameters. The bytes FF FF are 65535 here and -1 there.
int get16u(const Record& r, int at) { return r[at] | (r[at + 1] << 8); }
int get16s(const Record& r, int at) { return int16_t(uint16_t(get16u(r, at))); }

// ---- Commands: name, how many of p1..p4 they use, and what their colour word is.
struct CommandForm {
    const char* name;
    int params;
    const char* colourWord;  // "colour", "choices" or nullptr (no colour)
};
// The position in this table is the command code in the file, from `clearwindow` as 0 to `prompt`
// as 12. Moving or inserting an entry would change the meaning of existing message files, both in
// building and in dumping.
const CommandForm FORMS[13] = {
    {"clearwindow", 4, "colour"}, {"clearline", 1, "colour"}, {"cleareol", 2, "colour"},
    {"cleareos", 2, "colour"},    {"clearscreen", 0, "colour"}, {"beep", 0, nullptr},
    {"cursoron", 0, nullptr},     {"cursoroff", 0, nullptr},   {"cursor", 2, nullptr},
    {"savecursor", 0, nullptr},   {"restorecursor", 0, nullptr},
    {"clearprompt", 0, "colour"}, {"prompt", 4, "choices"},
};

struct Command {
    // Parameters and colour that the source does not give stay 0. `commandText` counts on this
    // when it decides whether a command can be written by its name.
    int code = 0;
    int p[4] = {0, 0, 0, 0};
    int colour = 0;
};

// ---- Source reading.
struct SourceError {
    // Counted from 1. A 0 means that the error belongs to no single line, and `run` then leaves
    // the number out of its message.
    int line;
    std::string text;
};

// Splits a line into words; a double-quoted text is one word (kept with its quotes).
std::vector<std::string> words(const std::string& s, int lineNo) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        // The carriage return counts as a blank, so sources with CR LF line ends read the same as
        // those with LF alone.
        if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r') { ++i; continue; }
        // A semicolon is a word of its own even without blanks around it: `beep;beep` gives three
        // words. `screenRecord` relies on this to find where each command ends.
        if (s[i] == ';') { out.push_back(";"); ++i; continue; }
        size_t start = i;
        if (s[i] == '"') {
            // Inside the quotes a backslash is skipped together with the character after it, so
            // `\"` does not end the text. The escapes are only decoded later, in `unquote`.
            ++i;
            while (i < s.size() && s[i] != '"') i += (s[i] == '\\' && i + 1 < s.size()) ? 2 : 1;
            if (i >= s.size()) throw SourceError{lineNo, "text without its closing quote"};
            ++i;
        } else {
            while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != ';') ++i;
        }
        out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Returns -1 for a character that is no hex digit, which the callers test before they use the
// value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes a quoted word as `words` delivers it. Since `words` steps over escapes in pairs, a
// backslash inside such a word has another character before the closing quote.
std::string unquote(const std::string& w, int lineNo) {
    if (w.size() < 2 || w.front() != '"' || w.back() != '"')
        throw SourceError{lineNo, "expected a text in double quotes, found '" + w + "'"};
    std::string out;
    for (size_t i = 1; i + 1 < w.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(w[i]);
        if (c == '\\') {
            char n = w[++i];
            if (n == '\\' || n == '"') {
                out += n;
            } else if (n == 'x' && i + 2 < w.size() - 1 && hexDigit(w[i + 1]) >= 0 &&
                       hexDigit(w[i + 2]) >= 0) {
                // Both digits must stand before the closing quote, so `"\x4"` is refused. With
                // `\x41` the result is 4 * 16 + 1 = 65, the letter A.
                out += char(hexDigit(w[i + 1]) * 16 + hexDigit(w[i + 2]));
                // Moves to the second digit; the loop's own step then goes past it.
                i += 2;
            } else {
                throw SourceError{lineNo, "unknown escape in text (use \\\" \\\\ or \\xHH)"};
            }
        } else if (c < 32 || c > 126) {
            throw SourceError{lineNo, "character outside printable ASCII in text (write it as \\xHH)"};
        } else {
            out += char(c);
        }
    }
    return out;
}

int number(const std::string& w, int lo, int hi, int lineNo, const char* what) {
    char* end = nullptr;
    // A number too large for `long` comes back as the nearest limit of that type, which the range
    // test below refuses, so an overflow needs no test of its own.
    long v = std::strtol(w.c_str(), &end, 10);
    // Anything left after the digits makes the word no number, so `12x` is refused rather than
    // read as 12.
    if (w.empty() || *end != '\0')
        throw SourceError{lineNo, std::string("expected a number for ") + what + ", found '" + w + "'"};
    if (v < lo || v > hi)
        throw SourceError{lineNo, std::string(what) + " " + w + " is outside " + std::to_string(lo) +
                                      " to " + std::to_string(hi)};
    return int(v);
}

// Reads one command from ws[i..end) (end is the next ';' or the end of the line).
Command parseCommand(const std::vector<std::string>& ws, size_t i, size_t end, int lineNo) {
    // `i` moves through the words of one command and must not reach `end`, so it is compared with
    // `end` before each further word is taken.
    Command c;
    const std::string& name = ws[i++];
    int params;
    const char* colourWord;
    if (name == "code") {
        if (i >= end) throw SourceError{lineNo, "code without its number"};
        c.code = number(ws[i++], 0, 255, lineNo, "command code");
        // The general form has no defaults for its parameters: all four must be given, whatever
        // the code number is.
        params = 4;
        colourWord = "colour";
    } else {
        int found = -1;
        for (int k = 0; k < 13; ++k)
            if (name == FORMS[k].name) found = k;
        if (found < 0) throw SourceError{lineNo, "unknown screen command '" + name + "'"};
        c.code = found;
        params = FORMS[found].params;
        colourWord = FORMS[found].colourWord;
    }
    for (int k = 0; k < params; ++k) {
        if (i >= end) throw SourceError{lineNo, "'" + name + "' needs " + std::to_string(params) + " numbers"};
        c.p[k] = number(ws[i++], -32768, 32767, lineNo, "command parameter");
    }
    // The colour may be left out and is then 0: `clearscreen` means the same as `clearscreen
    // colour 0`.
    if (i < end) {
        // The null test has to come first, because a string must not be compared with a null
        // pointer. For a command without a colour, such as `beep`, any further word is an error.
        if (!colourWord || ws[i] != colourWord)
            throw SourceError{lineNo, "unexpected '" + ws[i] + "' after '" + name + "'"};
        if (++i >= end) throw SourceError{lineNo, std::string(colourWord) + " without its number"};
        c.colour = number(ws[i++], 0, 65535, lineNo, colourWord);
    }
    if (i < end) throw SourceError{lineNo, "unexpected '" + ws[i] + "' after '" + name + "'"};
    return c;
}

Record screenRecord(const std::vector<std::string>& ws, int lineNo) {
    Record r{};
    std::vector<Command> cmds;
    // Word 0 is `screen` itself. A line with nothing after it skips the loop and gives a record
    // with the count 0.
    size_t i = 1;
    while (i < ws.size()) {
        size_t end = i;
        while (end < ws.size() && ws[end] != ";") ++end;
        // Catches both a semicolon right after `screen` and two in a row. `parseCommand` needs at
        // least one word, since it takes the name without a test.
        if (end == i) throw SourceError{lineNo, "empty command between ';'"};
        cmds.push_back(parseCommand(ws, i, end, lineNo));
        i = end < ws.size() ? end + 1 : end;
        // `end` stood on a semicolon and no word follows it, so `screen beep;` is refused instead
        // of being read as one command.
        if (end < ws.size() && i >= ws.size()) throw SourceError{lineNo, "';' at the end of the line"};
    }
    // Must come before the commands are stored: a fifth one would start at byte 4 + 12 * 4 = 52,
    // just past the record.
    if (cmds.size() > 4) throw SourceError{lineNo, "a screen record holds at most 4 commands"};
    r[0] = 0;
    r[2] = uint8_t(cmds.size());
    for (size_t k = 0; k < cmds.size(); ++k) {
        // The second command (k = 1) starts at byte 16: its code is at 16, its parameters at 18,
        // 20, 22 and 24, its colour at 26. Byte 17 stays zero, and `recordText` expects it so.
        int at = 4 + 12 * int(k);
        r[at] = uint8_t(cmds[k].code);
        for (int p = 0; p < 4; ++p) put16(r, at + 2 + 2 * p, cmds[k].p[p]);
        put16(r, at + 10, cmds[k].colour);
    }
    return r;
}

Record textRecord(const std::vector<std::string>& ws, int lineNo) {
    // The quoted text is a single word whatever blanks it contains, so a complete line has exactly
    // six words.
    if (ws.size() != 6 || ws[3] != "colour")
        throw SourceError{lineNo, "expected: text ROW COLUMN colour C \"TEXT\""};
    Record r{};
    r[0] = 1;
    put16(r, 2, number(ws[1], -32768, 32767, lineNo, "row"));
    put16(r, 4, number(ws[2], -32768, 32767, lineNo, "column"));
    put16(r, 6, number(ws[4], 0, 65535, lineNo, "colour"));
    std::string t = unquote(ws[5], lineNo);
    // The limit applies to the decoded text, so `\x41` counts as one character and not as four.
    if (int(t.size()) > TEXT_MAX)
        throw SourceError{lineNo, "text of " + std::to_string(t.size()) + " characters (at most 40)"};
    // The length byte alone tells where the text ends. The bytes behind it stay zero, otherwise
    // the dump would have to write the record as raw.
    r[8] = uint8_t(t.size());
    for (size_t k = 0; k < t.size(); ++k) r[9 + k] = uint8_t(t[k]);
    return r;
}

Record rawRecord(const std::vector<std::string>& ws, int lineNo) {
    // The exact length is tested first, so the loop can take two digits for each byte without
    // looking for the end of the word. The contents are not judged, which lets a raw line carry a
    // record of any form.
    if (ws.size() != 2 || ws[1].size() != 2 * RECORD)
        throw SourceError{lineNo, "expected: raw followed by 104 hex digits"};
    Record r{};
    for (int k = 0; k < RECORD; ++k) {
        int hi = hexDigit(ws[1][2 * k]), lo = hexDigit(ws[1][2 * k + 1]);
        if (hi < 0 || lo < 0) throw SourceError{lineNo, "raw record with a character that is no hex digit"};
        r[k] = uint8_t(hi * 16 + lo);
    }
    return r;
}

using Messages = std::map<int, std::vector<Record>>;

Messages parseSource(std::istream& in) {
    Messages msgs;
    // Points to the record list of the message being read. It stays valid when further messages
    // are added, because a `std::map` does not move its elements on insertion.
    std::vector<Record>* current = nullptr;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t first = line.find_first_not_of(" \t\r");
        // Lines without any word are left out here, so `ws[0]` below exists.
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> ws = words(line, lineNo);
        if (ws[0] == "message") {
            if (ws.size() != 2) throw SourceError{lineNo, "expected: message NUMBER"};
            int n = number(ws[1], 1, MESSAGES, lineNo, "message number");
            if (msgs.count(n)) throw SourceError{lineNo, "message " + ws[1] + " is defined twice"};
            // Creates the entry at once, so a message without records is also known and a second
            // definition of it is refused.
            current = &msgs[n];
            continue;
        }
        if (!current) throw SourceError{lineNo, "record before the first 'message' line"};
        if (ws[0] == "screen") current->push_back(screenRecord(ws, lineNo));
        else if (ws[0] == "text") current->push_back(textRecord(ws, lineNo));
        else if (ws[0] == "raw") current->push_back(rawRecord(ws, lineNo));
        else throw SourceError{lineNo, "unknown line '" + ws[0] + "' (expected message, screen, text or raw)"};
    }
    return msgs;
}

// Lays the messages out in number order after the index; an unused entry or a
// message without records is written empty (first 1, last 0).
std::vector<uint8_t> build(const Messages& msgs) {
    // The index records are put in as blanks first, so the message records behind them get their
    // final numbers; the entries are filled in as each message is placed.
    std::vector<Record> recs(INDEX_RECORDS, Record{});
    for (int n = 1; n <= MESSAGES; ++n) {
        int first = 1, last = 0;
        auto it = msgs.find(n);
        if (it != msgs.end() && !it->second.empty()) {
            // Record numbers count from 1. The first message that has records starts at 83, and
            // with two records its entry is 83 and 84.
            first = int(recs.size()) + 1;
            for (const Record& r : it->second) recs.push_back(r);
            last = int(recs.size());
        }
        // The index holds 16-bit numbers, and a larger one would be cut off by `put16` without
        // notice.
        if (last > 0xFFFF) throw SourceError{0, "more message records than the index can number"};
        // This reference is taken only after the message's records have been added, since
        // `push_back` may move the whole vector and leave an earlier reference dangling.
        Record& ix = recs[(n - 1) / PER_RECORD];
        // Message 11 is the last entry of the first index record, at byte 2 + 4 * 10 = 42; message
        // 12 begins the second record at byte 2.
        int at = 2 + 4 * ((n - 1) % PER_RECORD);
        put16(ix, at, first);
        put16(ix, at + 2, last);
    }
    std::vector<uint8_t> out;
    for (const Record& r : recs) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// ---- Dump.
std::string quote(const Record& r) {
    // Writes the text so that `unquote` gives back the same bytes. The caller has already checked
    // that the length in `r[8]` is at most 40.
    std::string s = "\"";
    for (int k = 0; k < r[8]; ++k) {
        uint8_t c = r[9 + k];
        if (c == '"' || c == '\\') { s += '\\'; s += char(c); }
        else if (c < 32 || c > 126) { char b[8]; std::snprintf(b, sizeof b, "\\x%02X", c); s += b; }
        else s += char(c);
    }
    return s + "\"";
}

// Tests the bytes from `from` up to but not including `to`; an empty range counts as zero.
bool zeroFrom(const Record& r, int from, int to) {
    for (int k = from; k < to; ++k)
        if (r[k]) return false;
    return true;
}

std::string commandText(const Record& r, int at) {
    Command c;
    c.code = r[at];
    for (int p = 0; p < 4; ++p) c.p[p] = get16s(r, at + 2 + 2 * p);
    c.colour = get16u(r, at + 10);
    std::ostringstream o;
    // The name may be used only if it loses nothing. Codes from 13 on have no name, so the table
    // must not be read for them.
    bool shortForm = c.code < 13 && r[at + 1] == 0;
    if (shortForm) {
        const CommandForm& f = FORMS[c.code];
        // A value in a parameter that the named form does not show calls for the general form:
        // code 5 with a first parameter of 3 is written as `code 5 3 0 0 0 colour 0`, not as
        // `beep`.
        for (int p = f.params; p < 4; ++p) shortForm = shortForm && c.p[p] == 0;
        shortForm = shortForm && (f.colourWord || c.colour == 0);
    }
    if (shortForm) {
        const CommandForm& f = FORMS[c.code];
        o << f.name;
        for (int p = 0; p < f.params; ++p) o << ' ' << c.p[p];
        if (f.colourWord) o << ' ' << f.colourWord << ' ' << c.colour;
    } else {
        o << "code " << c.code;
        for (int p = 0; p < 4; ++p) o << ' ' << c.p[p];
        o << " colour " << c.colour;
    }
    return o.str();
}

std::string recordText(const Record& r) {
    std::ostringstream o;
    // The readable form is chosen only if every byte it cannot show is zero; otherwise the record
    // falls through to `raw`, so that building the dump again gives the same record. The count is
    // tested before `zeroFrom`, which keeps the start of the range within the record.
    if (r[0] == 0 && r[1] == 0 && r[3] == 0 && r[2] <= 4 && zeroFrom(r, 4 + 12 * r[2], RECORD)) {
        bool ok = true;
        // The byte after each command code has no place in the source either, so a nonzero one
        // also leads to `raw`.
        for (int k = 0; k < r[2]; ++k) ok = ok && r[4 + 12 * k + 1] == 0;
        if (ok) {
            o << "screen";
            for (int k = 0; k < r[2]; ++k) o << (k ? "; " : " ") << commandText(r, 4 + 12 * k);
            return o.str();
        }
    }
    // The same rule for texts: unused bytes must be zero and the length must not pass 40, the most
    // that `textRecord` accepts.
    if (r[0] == 1 && r[1] == 0 && r[8] <= TEXT_MAX && zeroFrom(r, 9 + r[8], RECORD)) {
        o << "text " << get16s(r, 2) << ' ' << get16s(r, 4) << " colour " << get16u(r, 6) << ' '
          << quote(r);
        return o.str();
    }
    o << "raw ";
    for (uint8_t b : r) { char h[4]; std::snprintf(h, sizeof h, "%02X", b); o << h; }
    return o.str();
}

bool dump(const std::vector<uint8_t>& file, std::ostream& out, std::string& error) {
    if (file.size() < size_t(INDEX_RECORDS) * RECORD) {
        error = "file too short for the message index (" + std::to_string(file.size()) + " bytes)";
        return false;
    }
    // The division leaves out an incomplete record at the end of the file, so no message can refer
    // to it.
    size_t records = file.size() / RECORD;
    // Takes record numbers counted from 1, as the index does. It makes no range check of its own;
    // the index records are covered by the size test above and the message records by the one in
    // the loop.
    auto recordAt = [&](size_t n) {
        Record r{};
        for (int k = 0; k < RECORD; ++k) r[k] = file[(n - 1) * RECORD + k];
        return r;
    };
    out << "# Message file source (msgc). One block per message: \"message N\", then its\n"
           "# records: screen commands, texts at row and column with a colour index.\n";
    for (int n = 1; n <= MESSAGES; ++n) {
        Record ix = recordAt(size_t((n - 1) / PER_RECORD + 1));
        int at = 2 + 4 * ((n - 1) % PER_RECORD);
        int first = get16u(ix, at), last = get16u(ix, at + 2);
        // An empty entry, such as the pair 1 and 0 that `build` writes, produces no output. A
        // message defined without records therefore does not come back in a dump.
        if (last < first) continue;
        // Record 0 does not exist and would be looked for ahead of the file's first byte, and a
        // last number beyond the file would read past its end.
        if (first < 1 || size_t(last) > records) {
            error = "message " + std::to_string(n) + ": records " + std::to_string(first) + " to " +
                    std::to_string(last) + " lie outside the file";
            return false;
        }
        out << "\nmessage " << n << '\n';
        for (int rn = first; rn <= last; ++rn) out << recordText(recordAt(size_t(rn))) << '\n';
    }
    return true;
}

const char* USAGE =
    "usage: msgc SOURCE -o MSFILE.QX     build the message file from its source\n"
    "       msgc --dump MSFILE.QX [-o SOURCE]\n"
    "                                    write the message file back as source\n"
    "                                    (to standard output without -o)\n"
    "\n"
    "Source: one block per message, \"message N\" (1 to 900) and then its records,\n"
    "one a line:\n"
    "  screen CMD; CMD; ...           up to 4 screen commands\n"
    "  text ROW COL colour C \"TEXT\"   at most 40 characters; escapes \\\" \\\\ \\xHH\n"
    "  raw HEX                        one record as 104 hex digits\n"
    "Commands: clearwindow TOP LEFT BOTTOM RIGHT colour C | clearline ROW colour C |\n"
    "  cleareol ROW COL colour C | cleareos ROW COL colour C | clearscreen colour C |\n"
    "  beep | cursoron | cursoroff | cursor ROW COL | savecursor | restorecursor |\n"
    "  clearprompt colour C | prompt P1 P2 P3 P4 choices K |\n"
    "  code N P1 P2 P3 P4 colour C\n"
    "Lines starting with '#' are comments.\n";

bool readFile(const std::string& path, std::vector<uint8_t>& data) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    // Stream buffer iterators hand over the bytes unchanged, where formatted reading would skip
    // blanks and line ends.
    data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Writes the bytes as the file `path`. A new or regular file is written
// beside it and put in its place only when every byte went, so that a failure
// leaves the old file as it was; anything else (a device, a pipe, a link) is
// written as it is and never replaced.
bool writeOutput(const std::string& path, const std::string& bytes) {
    struct stat st;
    // `lstat` looks at a link itself and not at its target. A link thus counts as not regular and
    // is written through, where a rename would replace it with a plain file.
    bool inPlace = ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    // The temporary file is in the same directory as the target, so the rename does not have to
    // cross file systems.
    std::string target = inPlace ? path : path + ".tmp";
    bool ok;
    {
        std::ofstream out(target, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing writes out what is still buffered, so an error such as a full disk may only show
        // up here. The state is therefore read after the close.
        out.close();
        ok = bool(out);
    }
    if (ok && !inPlace) ok = std::rename(target.c_str(), path.c_str()) == 0;
    // Removes only the temporary file. When writing in place, `target` is the device, pipe or link
    // itself and has to stay.
    if (!ok && !inPlace) std::remove(target.c_str());
    if (!ok) std::cerr << "msgc: cannot write " << path << '\n';
    return ok;
}

int run(const std::vector<std::string>& args) {
    bool dumpMode = false;
    std::string input, output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") { std::cout << USAGE; return 0; }
        // An `-o` without a word after it goes on to the next test and is reported as an unknown
        // option. A single `-` is taken as a file name.
        if (args[i] == "--dump") dumpMode = true;
        else if (args[i] == "-o" && i + 1 < args.size()) output = args[++i];
        else if (args[i].size() > 1 && args[i][0] == '-') {
            std::cerr << "msgc: unknown option '" << args[i] << "'\n" << USAGE;
            return 2;
        } else if (input.empty()) input = args[i];
        else { std::cerr << "msgc: more than one input file\n" << USAGE; return 2; }
    }
    // Only a dump may go without `-o`, since it is text and can go to standard output; the binary
    // message file needs a name.
    if (input.empty() || (!dumpMode && output.empty())) { std::cerr << USAGE; return 2; }

    if (dumpMode) {
        std::vector<uint8_t> file;
        if (!readFile(input, file)) { std::cerr << "msgc: cannot read " << input << '\n'; return 1; }
        // The dump is collected in memory first, so a bad index entry found halfway leaves neither
        // partial output nor a changed file.
        std::ostringstream text;
        std::string error;
        if (!dump(file, text, error)) { std::cerr << "msgc: " << input << ": " << error << '\n'; return 1; }
        if (output.empty()) { std::cout << text.str(); return 0; }
        return writeOutput(output, text.str()) ? 0 : 1;
    }

    std::ifstream src(input, std::ios::binary);
    if (!src) { std::cerr << "msgc: cannot read " << input << '\n'; return 1; }
    std::vector<uint8_t> bytes;
    try {
        // The source is read and laid out completely before `writeOutput` is called, so a faulty
        // source leaves an existing message file as it was.
        bytes = build(parseSource(src));
    } catch (const SourceError& e) {
        std::cerr << "msgc: " << input;
        if (e.line) std::cerr << ':' << e.line;
        std::cerr << ": " << e.text << '\n';
        return 1;
    }
    return writeOutput(output, std::string(bytes.begin(), bytes.end())) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::checkedExit("msgc", run(std::vector<std::string>(argv + 1, argv + argc)));
}
