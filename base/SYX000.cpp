// SYX000: the DOS and BIOS call layer of the loader's units, over the PC
// stand-in's typed services. The routines that may meet a drive or printer
// that is not ready run "under the trap": the stand-in's DOS never asks
// abort/retry/ignore, it hands back the critical error code, which the trap
// turns into the routine's result flag.
#include "base/SYX000.h"

#include <cstring>
#include <string>

#include "pc/bios/keyboard.h"
#include "pc/bios/ports.h"
#include "pc/bios/video.h"
#include "pc/dos/dos.h"

namespace base {
namespace {

constexpr size_t NAME_MAX = 80;
constexpr uint16_t NAME_TOO_LONG = 3;  // path not found

// One copy serves the whole unit: a file search lives in area from its first call to its last, and
// each routine under the trap starts by zeroing resultFlag.
struct State {
    pc::dos::FindArea area{};  // the private transfer area of the file search
    uint16_t resultFlag = 0;   // set by the routines under the trap
};
State s;

// SY_ASCIIZ: the counted string as a DOS name; false when it does not fit the
// 80-character name buffer.
bool asciiz(CountedRef name, std::string& out) {
    if (name.length() > NAME_MAX) return false;
    out = name.str();
    return true;
}

// SY_TRAPON / SY_TRAPOFF: around a call under the trap, a critical error code
// of DOS becomes result flag 2.
void trapOn() { s.resultFlag = 0; }
// Other errors leave the flag alone, so the caller can still give them a value of its own.
void trapped(uint16_t err) {
    if (pc::dos::isCritical(err)) s.resultFlag = 2;
}

// Does nothing on purpose: with this handler installed by SY_BREAKOFF, a break has no effect of
// its own.
void SY_BREAKHANDLER() {}

// The function number is in AH, and results go back into the same block. A function not listed
// leaves the registers as they were.
void video10(REG_BLOCK& r) {
    using namespace pc::video;
    switch (hi(r.AX)) {
    case 0x00: setMode(lo(r.AX)); break;
    case 0x01: setCursorShape(hi(r.CX), lo(r.CX)); break;
    case 0x02: setCursor(hi(r.DX), lo(r.DX)); break;
    case 0x03: {
        CursorInfo c = getCursor();
        r.DX = hilo(c.row, c.col);
        r.CX = hilo(c.start, c.end);
        break;
    }
    // Both scrolls take the line count in AL, the fill attribute in BH, the upper left corner in
    // CX and the lower right in DX, row in the high byte.
    case 0x06: scrollUp(lo(r.AX), hi(r.BX), hi(r.CX), lo(r.CX), hi(r.DX), lo(r.DX)); break;
    case 0x07: scrollDown(lo(r.AX), hi(r.BX), hi(r.CX), lo(r.CX), hi(r.DX), lo(r.DX)); break;
    case 0x08: {
        Cell c = readCell();
        r.AX = hilo(c.attr, c.ch);
        break;
    }
    case 0x09: writeCell(lo(r.AX), lo(r.BX), r.CX); break;
    case 0x0A: writeChar(lo(r.AX), r.CX); break;
    case 0x0E: teletype(lo(r.AX)); break;
    case 0x0F: {
        ModeInfo m = getMode();
        r.AX = hilo(m.columns, m.mode);
        // The page comes back in BH alone; BL keeps the caller's value.
        r.BX = hilo(m.page, lo(r.BX));
        break;
    }
    default: break;
    }
}

void keyboard16(REG_BLOCK& r) {
    using namespace pc::keyboard;
    switch (hi(r.AX)) {
    case 0x00: r.AX = readKey(); break;
    case 0x01: {
        auto k = peekKey();
        r.AX = k ? *k : 0;  // the zero flag is not returned: 0 stands for none
        break;
    }
    case 0x02: r.AX = hilo(hi(r.AX), shiftState()); break;
    default: break;
    }
}

// The status goes back in AH while AL keeps what the caller put there. The port is the low byte of
// DX.
void printer17(REG_BLOCK& r) {
    using namespace pc::ports;
    uint8_t port = uint8_t(r.DX);
    switch (hi(r.AX)) {
    case 0x00: r.AX = hilo(printerSend(port, lo(r.AX)), lo(r.AX)); break;
    case 0x01: r.AX = hilo(printerInit(port), lo(r.AX)); break;
    case 0x02: r.AX = hilo(printerStatus(port), lo(r.AX)); break;
    default: break;
    }
}

void serial14(REG_BLOCK& r) {
    using namespace pc::ports;
    uint8_t port = uint8_t(r.DX);
    switch (hi(r.AX)) {
    // Initialising and status fill the whole of AX, whereas sending returns its status in AH and
    // keeps the character in AL.
    case 0x00: r.AX = serialInit(port, lo(r.AX)); break;
    case 0x01: r.AX = hilo(serialSend(port, lo(r.AX)), lo(r.AX)); break;
    case 0x03: r.AX = serialStatus(port); break;
    default: break;
    }
}

void dos21(REG_BLOCK& r) {
    namespace dos = pc::dos;
    switch (hi(r.AX)) {
    case 0x02: dos::consoleOut(lo(r.DX)); r.AX = hilo(0x02, lo(r.DX)); break;
    case 0x04: dos::auxOut(lo(r.DX)); break;
    case 0x05: dos::printerOut(lo(r.DX)); break;
    case 0x06:
        // FFh in DL asks for input instead of printing that character. With no key waiting AL
        // becomes 0, which a caller cannot tell from a typed NUL; SY_CONSOLEIN keeps the two
        // apart.
        if (lo(r.DX) == 0xFF) {
            int c = dos::directConsoleInput();
            r.AX = hilo(0x06, c < 0 ? 0 : uint8_t(c));
        } else {
            dos::directConsoleOut(lo(r.DX));
            r.AX = hilo(0x06, lo(r.DX));
        }
        break;
    case 0x07: r.AX = hilo(0x07, dos::consoleInputNoEcho()); break;
    case 0x08: r.AX = hilo(0x08, dos::consoleInputNoEchoBreak()); break;
    case 0x0E: r.AX = hilo(0x0E, dos::setDrive(lo(r.DX))); break;
    case 0x19: r.AX = hilo(0x19, dos::currentDrive()); break;
    case 0x2A: {
        dos::Date d = dos::getDate();
        r.CX = d.year;
        r.DX = hilo(d.month, d.day);
        r.AX = hilo(0x2A, d.dayOfWeek);
        break;
    }
    case 0x2C: {
        dos::Time t = dos::getTime();
        r.CX = hilo(t.hour, t.minute);
        r.DX = hilo(t.second, t.hundredths);
        break;
    }
    case 0x30: r.AX = 0x1E03; r.BX = 0; r.CX = 0; break;  // DOS 3.30
    case 0x36: {
        dos::DiskFree f = dos::diskFree(lo(r.DX));
        // FFFFh in AX is the only sign of failure; BX, CX and DX then still hold the caller's
        // values.
        if (f.err) { r.AX = 0xFFFF; break; }
        r.AX = f.sectorsPerCluster;
        r.BX = f.freeClusters;
        r.CX = f.bytesPerSector;
        r.DX = f.totalClusters;
        break;
    }
    case 0x38: r.AX = 1; r.BX = 1; break;  // the country code; the buffer: SY_COUNTRY
    case 0x4C: dos::terminate(lo(r.AX));
    default: break;
    }
}

}  // namespace

void SY_BREAKOFF() { pc::dos::setBreakHandler(SY_BREAKHANDLER); }

uint16_t SY_KEYREADY() { return pc::keyboard::peekKey() ? 1 : 0; }

// A character has a zero high byte, so FF00h for "nothing typed" differs from every character, NUL
// included.
uint16_t SY_CONSOLEIN() {
    int c = pc::dos::directConsoleInput();
    return c < 0 ? 0xFF00 : uint16_t(c & 0xFF);
}

// regs is both input and output. An interrupt without a case here is ignored and leaves the block
// unchanged.
void SY_INTERRUPT(uint8_t n, REG_BLOCK& regs) {
    switch (n) {
    case 0x10: video10(regs); break;
    case 0x14: serial14(regs); break;
    case 0x16: keyboard16(regs); break;
    case 0x17: printer17(regs); break;
    case 0x21: dos21(regs); break;
    default: break;
    }
}

void SY_COUNTRY(uint16_t& dateFormat) { dateFormat = pc::dos::country().dateOrder; }

// Returns 0 for success, 2 for a critical error and 1 for any other; the three results are written
// only on 0.
uint16_t SY_DISKFREE(char drive, uint16_t& freeClusters, uint16_t& totalClusters,
                     uint16_t& bytesPerCluster) {
    trapOn();
    // A blank means the current drive, number 0; otherwise 'A' gives 1 and 'C' gives 3, so the
    // letter must be a capital.
    uint8_t number = drive == ' ' ? 0 : uint8_t(drive - 0x40);
    pc::dos::DiskFree f = pc::dos::diskFree(number);
    trapped(f.err);
    // Runs after trapped() so that a critical error keeps its 2.
    if (f.err && s.resultFlag == 0) s.resultFlag = 1;
    if (s.resultFlag == 0) {
        freeClusters = f.freeClusters;
        totalClusters = f.totalClusters;
        bytesPerCluster = uint16_t(f.sectorsPerCluster * f.bytesPerSector);
    }
    return s.resultFlag;
}

// name carries the pattern in and the found name out. A nonzero first starts a search, and later
// calls with 0 carry on from the state in s.area, so a new search ends the one before it. On an
// error name, attr and size stay as they were.
uint16_t SY_FINDFILE(CountedRef name, uint8_t attributes, uint8_t first, uint8_t& attr,
                     uint32_t& size) {
    std::string pattern;
    if (first && !asciiz(name, pattern)) return NAME_TOO_LONG;
    uint16_t err = first ? pc::dos::findFirst(pattern, attributes, s.area)
                         : pc::dos::findNext(s.area);
    if (err) return err;
    // These offsets are the DOS layout of the transfer area: attribute at 15h, size at 1Ah with
    // the low byte first, and the NUL-terminated name at 1Eh.
    attr = s.area.bytes[0x15];
    size = uint32_t(s.area.bytes[0x1A]) | uint32_t(s.area.bytes[0x1B]) << 8 |
           uint32_t(s.area.bytes[0x1C]) << 16 | uint32_t(s.area.bytes[0x1D]) << 24;
    const char* found = reinterpret_cast<const char*>(s.area.bytes + 0x1E);
    // Twelve characters hold the longest name, 8 + 1 + 3; a shorter one ends at its NUL.
    name.cut(std::string_view(found, strnlen(found, 12)));
    return 0;
}

void SY_CURDIR(CountedRef directory) {
    pc::dos::DirResult d = pc::dos::curdir(0);
    directory.cut(d.dir.substr(0, 63));
}

void SY_CURDRIVE(char& letter) { letter = char('A' + pc::dos::currentDrive()); }

// Tests the drive by making a small file and deleting it. The result is 1 when it cannot be
// created, 2 when closing fails and 3 when deleting fails; 3 replaces 2 if both fail.
uint16_t SY_DRIVEWRITABLE(char letter) {
    std::string name = std::string(1, letter) + ":@.TMP";
    trapOn();
    pc::dos::HandleResult h = pc::dos::create(name, 0);
    if (h.err) {
        s.resultFlag = 1;
        return s.resultFlag;
    }
    if (pc::dos::close(h.handle)) s.resultFlag = 2;
    if (pc::dos::remove(name)) s.resultFlag = 3;
    return s.resultFlag;
}

// Every failure gives 1, critical or not, so callers need to test only for nonzero.
uint16_t SY_PRINTBYTE(uint8_t byte) {
    trapOn();
    if (pc::dos::printerOut(byte)) s.resultFlag = 1;
    return s.resultFlag;
}

namespace {
// A DOS service on one name, or 3 when the name does not fit the name buffer.
uint16_t onName(CountedRef name, uint16_t (*service)(const std::string&)) {
    std::string n;
    return asciiz(name, n) ? service(n) : NAME_TOO_LONG;
}
}  // namespace

// These four return the DOS error code unchanged, 0 for success.
uint16_t SY_MKDIR(CountedRef name) { return onName(name, pc::dos::mkdir); }
uint16_t SY_RMDIR(CountedRef name) { return onName(name, pc::dos::rmdir); }
uint16_t SY_CHDIR(CountedRef name) { return onName(name, pc::dos::chdir); }
uint16_t SY_DELETE(CountedRef name) { return onName(name, pc::dos::remove); }

uint16_t SY_RENAME(CountedRef oldName, CountedRef newName) {
    std::string a, b;
    // Both names are checked before DOS is called, so a name that is too long changes nothing on
    // the disk.
    if (!asciiz(oldName, a) || !asciiz(newName, b)) return NAME_TOO_LONG;
    return pc::dos::rename(a, b);
}

// Returns 0, a DOS error code, or FFFFh when the target takes fewer bytes than were read. The
// caller's buffer sets the block size: with 512 bytes a file of 1200 goes over as 512, 512 and
// 176, and a read of 0 ends the loop.
uint16_t SY_COPYFILE(CountedRef source, CountedRef target, void* buffer, uint16_t bufferSize) {
    std::string from, to;
    if (!asciiz(source, from) || !asciiz(target, to)) return NAME_TOO_LONG;
    // A buffer of no bytes would "copy" nothing and report success.
    if (bufferSize == 0 || !buffer) return pc::dos::ERR_INVALID_FUNCTION;
    // A handle of 0 means "not open". The loop and the closing steps below rely on this, so one
    // path cleans up after every outcome.
    uint16_t src = 0, dst = 0, result = 0;
    pc::dos::HandleResult h = pc::dos::open(from, pc::dos::OPEN_READ);
    if (h.err) {
        result = h.err;
    } else {
        src = h.handle;
        // The target is created only once the source is open, so a missing source does not touch
        // an existing target.
        h = pc::dos::create(to, 0);
        if (h.err) result = h.err;
        else dst = h.handle;
    }
    while (src && dst) {
        pc::dos::CountResult got = pc::dos::read(src, buffer, bufferSize);
        if (got.err) { result = got.err; break; }
        if (got.count == 0) break;
        pc::dos::CountResult put = pc::dos::write(dst, buffer, got.count);
        if (put.err) { result = put.err; break; }
        // A short write is how DOS reports a full disk; it comes without an error code, hence the
        // separate value.
        if (put.count < got.count) { result = 0xFFFF; break; }
    }
    pc::dos::FileTime ft{};
    if (src) {
        // The time stamp has to be read while the source is still open.
        ft = pc::dos::getFileTime(src);
        pc::dos::close(src);
    }
    if (dst) {
        // Set after the last write, because writing stamps the file with the current time, and
        // before the close, because it needs the handle.
        if (src) pc::dos::setFileTime(dst, ft.time, ft.date);
        pc::dos::close(dst);
    }
    return result;
}

}  // namespace base
