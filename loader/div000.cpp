// The interchange volume files: reader with one line of look-ahead and writer
// with a free-space budget, over numbered volume files on one drive.
#include "loader/div000.h"

#include <cstring>

#include "base/FMX000.h"
#include "base/KBX000.h"
#include "base/SYX000.h"
#include "base/did000.h"
#include "loader/LineText.h"
#include "pc/dos/dos.h"

namespace {

enum : int { STATE_CLOSED = 0, STATE_READING = 1, STATE_WRITING = 2 };
enum : int16_t { RESULT_ESC = -1, RESULT_FULL = 8 };
// The error status of a write that took fewer bytes than it was given (a full
// disk) without a DOS error.
constexpr uint16_t STATUS_SHORT_WRITE = 101;

constexpr uint8_t CTRL_Z = 0x1A;  // end of a DOS text file

// The volume file: a text file whose open, read and write failures come back as
// an error status instead of stopping the program.
struct VolumeFile {
    char name[16] = {};
    bool open = false;
    uint16_t handle = 0;
    uint8_t buffer[512] = {};
    uint16_t pos = 0, count = 0;
    bool ended = false;  // no more bytes (end of file, Ctrl-Z or a failed read)
    uint16_t status = 0;
};

int16_t DV_VOLUME = 0;
VolumeFile volumeFile;
base::CountedString<255> DV_LOOKAHEAD;
int32_t DV_CAPACITY = 0;
char DV_DRIVE = ' ';
int DV_STATE = STATE_CLOSED;
int32_t volumeLimit = 0;  // cap of each volume's budget (0: none)

// n in decimal, right-aligned in `width` positions (wider when it needs more).
std::string_view decimal(int n, int width, char (&out)[12]) {
    char digits[12];
    int k = 0;
    unsigned v = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        digits[k++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (n < 0) digits[k++] = '-';
    int len = 0;
    while (len + k < width && len < 11 - k) out[len++] = ' ';
    while (k) out[len++] = digits[--k];
    return std::string_view(out, size_t(len));
}

// ---- The volume file as a text file.

uint16_t fileOpen(bool forWriting) {
    VolumeFile& f = volumeFile;
    f.pos = f.count = 0;
    f.ended = false;
    pc::dos::HandleResult r =
        forWriting ? pc::dos::create(f.name, 0) : pc::dos::open(f.name, pc::dos::OPEN_READ);
    f.status = r.err;
    f.open = r.err == 0;
    f.handle = f.open ? r.handle : 0;
    return f.status;
}

void fileClose() {
    if (volumeFile.open) pc::dos::close(volumeFile.handle);  // a close error is ignored
    volumeFile.open = false;
}

// Fills the buffer when it is used up; false when no byte is left.
bool fileFill() {
    VolumeFile& f = volumeFile;
    if (f.pos < f.count) return true;
    if (f.ended || !f.open) return false;
    pc::dos::CountResult r = pc::dos::read(f.handle, f.buffer, sizeof f.buffer);
    if (r.err) f.status = r.err;
    f.pos = 0;
    f.count = r.err ? 0 : uint16_t(r.count);
    if (f.count == 0) f.ended = true;
    return f.count > 0;
}

// True when the file has no further line: no byte left, or a Ctrl-Z next.
bool fileAtEnd() {
    if (!fileFill()) return true;
    return volumeFile.buffer[volumeFile.pos] == CTRL_Z;
}

// Reads one line (CR LF, CR or LF ends it) into `line`, keeping at most its
// maximum and skipping the rest; returns the file's error status.
uint16_t fileReadLine(base::CountedRef line) {
    VolumeFile& f = volumeFile;
    line.clear();
    while (fileFill()) {
        uint8_t c = f.buffer[f.pos];
        if (c == CTRL_Z) break;
        ++f.pos;
        if (c == '\n') break;
        if (c == '\r') {
            if (fileFill() && f.buffer[f.pos] == '\n') ++f.pos;
            break;
        }
        if (line.length() < line.max) {
            line.at(line.length() + 1) = c;
            ++*line.len;
        }
    }
    return f.status;
}

uint16_t fileWriteLine(std::string_view text) {
    VolumeFile& f = volumeFile;
    uint8_t bytes[257];
    size_t n = text.size() < 255 ? text.size() : 255;
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(text[i]);
    bytes[n] = '\r';
    bytes[n + 1] = '\n';
    pc::dos::CountResult r = pc::dos::write(f.handle, bytes, uint32_t(n + 2));
    if (r.err) f.status = r.err;
    else if (r.count != n + 2) f.status = STATUS_SHORT_WRITE;
    return f.status;
}

// ---- The unit's internal steps.

// "L:VESKDIF.nnn" of the current volume.
void DV_VOLUMENAME() {
    char out[12];
    base::CountedString<15> name;
    name += DV_DRIVE;
    name += ":VESKDIF.";
    for (char c : decimal(DV_VOLUME, 3, out)) name += c == ' ' ? '0' : c;
    std::memcpy(volumeFile.name, name.data, size_t(name.len));
    volumeFile.name[name.len] = 0;
}

bool DV_REMOVABLE() { return DV_DRIVE == 'A' || DV_DRIVE == 'B'; }

// Asks for the diskette of the current volume on row 22: true for Enter, false
// for Esc; every other key only beeps.
bool DV_PROMPTDISK() {
    base::FM_FLUSHKEYS();
    // The number right-aligned in three positions, cut to one blank before a
    // number of one or two digits and none before three.
    char out[12];
    std::string_view number = decimal(DV_VOLUME, 3, out);
    if (number.size() == 3 && number[0] == ' ' && number[1] == ' ') number.remove_prefix(1);
    base::CountedString<80> prompt("Please insert diskette");
    prompt += number;
    prompt += "  (\x11\xD9 - continue / Esc - quit) ";
    base::FM_WRITESTR(22, 0, base::FM_PROMPTATTR, prompt);
    uint8_t ch = 0, scan = 0;
    do {
        base::FM_BEEP();
        base::KB_READKEY(ch, scan);
    } while (ch != 13 && ch != 27);
    base::FM_CLEARLINE(22);
    return ch == 13;
}

int16_t DV_OPENINPUT() {
    DV_VOLUMENAME();
    if (DV_REMOVABLE()) {
        for (;;) {
            if (!DV_PROMPTDISK()) return RESULT_ESC;
            if (DV_DRIVECHECK(DV_DRIVE) != 0) {
                base::FM_ERRMSG(324);
                continue;
            }
            volumeFile.status = 0;
            if (fileOpen(false) == 0) break;
            base::FM_ERRMSG(325);
        }
    } else {
        fileOpen(false);
    }
    base::FM_SHOWMSG(129);
    return int16_t(volumeFile.status);
}

// Deletes the first "VESKDIF.*" file of the drive (an old volume), if any.
void deleteOldVolume() {
    base::CountedString<80> pattern;
    pattern += DV_DRIVE;
    pattern += ":VESKDIF.*";
    uint8_t attr = 0;
    uint32_t size = 0;
    if (base::SY_FINDFILE(pattern, 0, 1, attr, size) != 0) return;
    // The name found carries no drive: delete it on the volume's drive.
    base::CountedString<80> found;
    found += DV_DRIVE;
    found += ':';
    found += pattern;
    base::SY_DELETE(found);
}

int16_t DV_OPENOUTPUT() {
    DV_VOLUMENAME();
    uint16_t freeClusters = 0, totalClusters = 0, bytesPerCluster = 0;
    if (DV_REMOVABLE()) {
        for (;;) {
            if (!DV_PROMPTDISK()) return RESULT_ESC;
            if (base::SY_DISKFREE(DV_DRIVE, freeClusters, totalClusters, bytesPerCluster) != 0) {
                base::FM_ERRMSG(324);
            } else if (base::SY_DRIVEWRITABLE(DV_DRIVE) != 0) {
                base::FM_ERRMSG(323);
            } else {
                break;
            }
        }
    }
    deleteOldVolume();
    freeClusters = bytesPerCluster = 0;
    base::SY_DISKFREE(DV_DRIVE, freeClusters, totalClusters, bytesPerCluster);
    DV_CAPACITY = (int32_t(freeClusters) - 2) * int32_t(bytesPerCluster);
    if (volumeLimit > 0 && DV_CAPACITY > volumeLimit) DV_CAPACITY = volumeLimit;
    fileOpen(true);
    base::FM_SHOWMSG(129);
    return int16_t(volumeFile.status);
}

void requireState(int state) {
    if (DV_STATE != state) base::FM_FATAL(14, 0, "DIF: File status error");
}

[[noreturn]] void beyondEnd() { base::FM_FATAL(14, 0, "DIF: Attempt to read beyond end of file"); }

// Reads the next line of the volume file into the look-ahead.
uint16_t readAhead() { return fileReadLine(DV_LOOKAHEAD); }

// Composes "keyword a b c" (cut to 255 characters) and writes it.
int16_t writeKeyword(base::TextArg keyword, std::string_view a, std::string_view b = {},
                     std::string_view c = {}) {
    LineText line;
    line << keyword << " " << a << b << c;
    return DV_WRITELINE(line.view());
}

}  // namespace

void DV_INIT() {
    volumeFile = VolumeFile{};
    DV_STATE = STATE_CLOSED;
    DV_VOLUME = 0;
    DV_LOOKAHEAD.len = 0;
}

int16_t DV_BEGINREAD(char drive, base::CountedRef line) {
    requireState(STATE_CLOSED);
    DV_DRIVE = drive;
    DV_VOLUME = 1;
    int16_t result = DV_OPENINPUT();
    if (result != 0) {
        fileClose();
        return result;
    }
    if (fileAtEnd()) beyondEnd();
    readAhead();
    DV_STATE = STATE_READING;
    return DV_READLINE(line);
}

int16_t DV_READLINE(base::CountedRef line) {
    requireState(STATE_READING);
    if (DV_ATEND()) beyondEnd();
    line.cut(DV_LOOKAHEAD.view());
    if (fileAtEnd()) {
        fileClose();
        ++DV_VOLUME;
        int16_t result = DV_OPENINPUT();
        if (result != 0) {
            fileClose();
            return result;
        }
    }
    return int16_t(readAhead());
}

bool DV_ATEND() { return DV_STATE != STATE_READING || DV_LOOKAHEAD == "$END"; }

int16_t DV_CLOSE() {
    fileClose();
    DV_STATE = STATE_CLOSED;
    return 0;
}

int16_t DV_BEGINWRITE(char drive, base::TextArg firstLine) {
    requireState(STATE_CLOSED);
    DV_DRIVE = drive;
    DV_VOLUME = 1;
    int16_t result = DV_OPENOUTPUT();
    if (result != 0) {
        fileClose();
        return result;
    }
    DV_STATE = STATE_WRITING;
    return DV_WRITELINE(firstLine);
}

int16_t DV_WRITELINE(base::TextArg text) {
    requireState(STATE_WRITING);
    std::string_view line = text.view().substr(0, 255);
    int32_t cost = int32_t(line.size()) + 2;
    if (cost > DV_CAPACITY) {
        if (!DV_REMOVABLE()) return RESULT_FULL;
        fileClose();
        ++DV_VOLUME;
        int16_t result = DV_OPENOUTPUT();
        if (result != 0) {
            fileClose();
            return result;
        }
    }
    uint16_t status = fileWriteLine(line);
    DV_CAPACITY -= cost;
    return int16_t(status);
}

int16_t DV_WRITETEXT(base::TextArg keyword, base::TextArg text) {
    return writeKeyword(keyword, text.view());
}

int16_t DV_WRITEQUOTED(base::TextArg keyword, base::TextArg text) {
    if (text.size() == 0) return 0;
    return writeKeyword(keyword, "'", text.view(), "'");
}

int16_t DV_WRITECHAR(base::TextArg keyword, char c) {
    if (c == ' ') return 0;
    return writeKeyword(keyword, std::string_view(&c, 1));
}

int16_t DV_WRITENUMBER(base::TextArg keyword, int16_t n) {
    if (n == 0) return 0;
    char out[12];
    return writeKeyword(keyword, decimal(n, 6, out));
}

int16_t DV_WRITEYESNO(base::TextArg keyword, char c) {
    if (c == 'N') return 0;
    return DV_WRITECHAR(keyword, c);
}

int16_t DV_WRITEDATE(base::TextArg keyword, const char* displayDate) {
    base::CountedString<8> ymd;
    base::DT_DISPTOYMD(displayDate, ymd);
    return writeKeyword(keyword, ymd.view());
}

int16_t DV_DRIVECHECK(char drive) {
    uint16_t freeClusters = 0, totalClusters = 0, bytesPerCluster = 0;
    return int16_t(base::SY_DISKFREE(drive, freeClusters, totalClusters, bytesPerCluster));
}

int16_t DV_DRIVEWRITABLE(char drive) { return int16_t(base::SY_DRIVEWRITABLE(drive)); }

void DV_SETCLOSED() { DV_STATE = STATE_CLOSED; }

void DV_SETVOLUMELIMIT(int32_t bytes) { volumeLimit = bytes > 0 ? bytes : 0; }

int16_t DV_CURRENTVOLUME() { return DV_VOLUME; }

int32_t DV_REMAINING() { return DV_CAPACITY; }
