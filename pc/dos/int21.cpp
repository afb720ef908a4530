// The register-level entry of the PC stand-in's DOS (interrupt 21h): takes the
// function from AH, reads its names and buffers out of the stand-in's memory
// after checking that they lie inside it, calls the typed DOS service and
// puts its results into the registers and the caller's memory as DOS does.
// The transfer area of the file search is the one set with function 1Ah, or
// the stand-in's own until one is set.
#include "pc/dos/int21.h"

#include <cstring>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/services.h"
#include "pc/mem.h"

namespace pc::dos {
namespace {

// The longest name a function reads, its terminating zero included.
constexpr uint32_t MAX_NAME = 128;
constexpr uint32_t FIND_AREA = sizeof(FindArea::bytes);
constexpr uint32_t COUNTRY_INFO = 34;
constexpr uint32_t CURDIR_BUFFER = 64;

struct State {
    uint16_t dtaSeg = 0, dtaOff = 0;  // 0:0 until the first search or 1Ah
};
State s;

uint8_t hi(uint16_t w) { return uint8_t(w >> 8); }
uint8_t lo(uint16_t w) { return uint8_t(w); }
void setLo(uint16_t& w, uint8_t v) { w = uint16_t((w & 0xFF00) | v); }
uint16_t word(uint8_t high, uint8_t low) { return uint16_t(high << 8 | low); }

// Whether seg:off and the `len` bytes from there lie inside the 1 MiB space.
bool inside(uint16_t seg, uint16_t off, uint32_t len) {
    return (uint32_t(seg) << 4) + off + len <= mem::SPACE;
}

// The name at seg:off, up to its terminating zero: ERR_BAD_ADDRESS when the
// memory ends first, ERR_PATH_NOT_FOUND when no zero comes within MAX_NAME.
uint16_t readName(uint16_t seg, uint16_t off, std::string& name) {
    name.clear();
    uint32_t at = (uint32_t(seg) << 4) + off;
    for (uint32_t i = 0; i < MAX_NAME; ++i, ++at) {
        if (at >= mem::SPACE) return ERR_BAD_ADDRESS;
        uint8_t c = mem::peek(uint16_t(at >> 4), uint16_t(at & 15));
        if (c == 0) return OK;
        name += char(c);
    }
    return ERR_PATH_NOT_FOUND;
}

void done(Registers& r) { r.flags = FLAGS_AFTER_CALL; }

void failed(Registers& r, uint16_t err) {
    r.ax = err;
    r.flags = FLAGS_AFTER_CALL | FLAG_CARRY;
}

// A typed call's error code: carry and AX when it failed.
void result(Registers& r, uint16_t err) {
    if (err) failed(r, err);
    else done(r);
}

// The transfer area: the stand-in's own 128 bytes until a program sets one.
bool transferArea(uint16_t& seg, uint16_t& off) {
    if (s.dtaSeg == 0 && s.dtaOff == 0) {
        s.dtaSeg = mem::reserveResident(8);
        if (s.dtaSeg == 0) return false;
    }
    seg = s.dtaSeg;
    off = s.dtaOff;
    return true;
}

// Functions with a name at DS:DX.
void withName(Registers& r, uint16_t (*call)(const std::string&)) {
    std::string name;
    if (uint16_t err = readName(r.ds, r.dx, name)) return failed(r, err);
    result(r, call(name));
}

void countryInfo(Registers& r) {
    if (r.dx == 0xFFFF) return failed(r, ERR_INVALID_FUNCTION);  // setting the country
    if (lo(r.ax) != 0) return failed(r, ERR_FILE_NOT_FOUND);     // another country: unknown
    if (!inside(r.ds, r.dx, COUNTRY_INFO)) return failed(r, ERR_BAD_ADDRESS);
    Country c = country();
    uint8_t info[COUNTRY_INFO] = {};
    info[0] = uint8_t(c.dateOrder);
    info[2] = '$';           // currency symbol
    info[7] = ',';           // thousands separator
    info[9] = '.';           // decimal separator
    info[0x0B] = uint8_t(c.dateSeparator);
    info[0x0D] = ':';        // time separator
    info[0x10] = 2;          // digits after the decimal separator
    info[0x11] = 1;          // 24-hour clock
    info[0x16] = ',';        // data-list separator
    mem::copyIn(r.ds, r.dx, info, COUNTRY_INFO);
    static const uint16_t codes[3] = {1, 44, 81};  // month-day-year, day-month-year, year-month-day
    r.bx = codes[c.dateOrder < 3 ? c.dateOrder : 0];
    done(r);
}

void currentDirectory(Registers& r) {
    if (!inside(r.ds, r.si, CURDIR_BUFFER)) return failed(r, ERR_BAD_ADDRESS);
    DirResult d = curdir(lo(r.dx));
    if (d.err) return failed(r, d.err);
    uint8_t buf[CURDIR_BUFFER] = {};
    std::memcpy(buf, d.dir.data(), d.dir.size() < CURDIR_BUFFER ? d.dir.size() : CURDIR_BUFFER - 1);
    mem::copyIn(r.ds, r.si, buf, CURDIR_BUFFER);
    r.ax = 0x0100;
    done(r);
}

void readFile(Registers& r) {
    if (!inside(r.ds, r.dx, r.cx)) return failed(r, ERR_BAD_ADDRESS);
    std::vector<uint8_t> buf(r.cx);
    CountResult c = read(r.bx, buf.data(), r.cx);
    if (c.err) return failed(r, c.err);
    mem::copyIn(r.ds, r.dx, buf.data(), c.count);
    r.ax = uint16_t(c.count);
    done(r);
}

void writeFile(Registers& r) {
    if (!inside(r.ds, r.dx, r.cx)) return failed(r, ERR_BAD_ADDRESS);
    std::vector<uint8_t> buf(r.cx);
    mem::copyOut(r.ds, r.dx, buf.data(), r.cx);
    CountResult c = write(r.bx, buf.data(), r.cx);
    if (c.err) return failed(r, c.err);
    r.ax = uint16_t(c.count);
    done(r);
}

// 4Eh and 4Fh on the transfer area. Every find first writes it: the found
// name's entry and the search, or, when it fails (its name unreadable too),
// no search, so that the find next after it gives 18 as in DOS.
void find(Registers& r, bool first) {
    uint16_t seg, off;
    if (!transferArea(seg, off) || !inside(seg, off, FIND_AREA)) return failed(r, ERR_BAD_ADDRESS);
    FindArea area;
    mem::copyOut(seg, off, area.bytes, FIND_AREA);
    uint16_t err = OK;
    std::string pattern;
    if (!first) err = findNext(area);
    else if ((err = readName(r.ds, r.dx, pattern)) != OK) endSearch(area);
    else err = findFirst(pattern, lo(r.cx), area);
    mem::copyIn(seg, off, area.bytes, FIND_AREA);
    result(r, err);
}

void rename(Registers& r) {
    std::string from, to;
    if (uint16_t err = readName(r.ds, r.dx, from)) return failed(r, err);
    if (uint16_t err = readName(r.es, r.di, to)) return failed(r, err);
    result(r, dos::rename(from, to));
}

void fileTime(Registers& r) {
    if (lo(r.ax) == 1) return result(r, setFileTime(r.bx, r.cx, r.dx));
    if (lo(r.ax) != 0) return failed(r, ERR_INVALID_FUNCTION);
    FileTime t = getFileTime(r.bx);
    if (t.err) return failed(r, t.err);
    r.cx = t.time;
    r.dx = t.date;
    done(r);
}

void diskSpace(Registers& r) {
    DiskFree f = diskFree(lo(r.dx));
    done(r);
    if (f.err) {
        r.ax = 0xFFFF;  // DOS's answer for a drive it cannot give the space of
        return;
    }
    r.ax = f.sectorsPerCluster;
    r.bx = f.freeClusters;
    r.cx = f.bytesPerSector;
    r.dx = f.totalClusters;
}

void dateAndTime(Registers& r, bool date) {
    if (date) {
        Date d = getDate();
        r.cx = d.year;
        r.dx = word(d.month, d.day);
        setLo(r.ax, d.dayOfWeek);
    } else {
        Time t = getTime();
        r.cx = word(t.hour, t.minute);
        r.dx = word(t.second, t.hundredths);
    }
    done(r);
}

void handleResult(Registers& r, HandleResult h) {
    if (h.err) return failed(r, h.err);
    r.ax = h.handle;
    done(r);
}

void seekFile(Registers& r) {
    CountResult c = seek(r.bx, int32_t(uint32_t(r.cx) << 16 | r.dx), lo(r.ax));
    if (c.err) return failed(r, c.err);
    r.dx = uint16_t(c.count >> 16);
    r.ax = uint16_t(c.count);
    done(r);
}

void attributes(Registers& r) {
    if (lo(r.ax) != 0) return failed(r, ERR_INVALID_FUNCTION);  // setting them is not offered
    std::string name;
    if (uint16_t err = readName(r.ds, r.dx, name)) return failed(r, err);
    AttrResult a = getAttributes(name);
    if (a.err) return failed(r, a.err);
    r.cx = a.attr;
    done(r);
}

}  // namespace

void startInt21() { s = State{}; }

void interrupt21(Registers& r) {
    switch (hi(r.ax)) {
    case 0x0E: setLo(r.ax, setDrive(lo(r.dx))); return done(r);
    case 0x19: setLo(r.ax, currentDrive()); return done(r);
    case 0x1A:
        if (!inside(r.ds, r.dx, FIND_AREA)) return failed(r, ERR_BAD_ADDRESS);
        s.dtaSeg = r.ds;
        s.dtaOff = r.dx;
        return done(r);
    case 0x2A: return dateAndTime(r, true);
    case 0x2C: return dateAndTime(r, false);
    case 0x2F: {
        uint16_t seg, off;
        if (!transferArea(seg, off)) return failed(r, ERR_BAD_ADDRESS);
        r.es = seg;
        r.bx = off;
        return done(r);
    }
    case 0x30:
        r.ax = word(VERSION_MINOR, VERSION_MAJOR);
        r.bx = r.cx = 0;
        return done(r);
    case 0x36: return diskSpace(r);
    case 0x38: return countryInfo(r);
    case 0x39: return withName(r, [](const std::string& n) { return mkdir(n); });
    case 0x3A: return withName(r, [](const std::string& n) { return rmdir(n); });
    case 0x3B: return withName(r, [](const std::string& n) { return chdir(n); });
    case 0x3C: {
        std::string name;
        if (uint16_t err = readName(r.ds, r.dx, name)) return failed(r, err);
        return handleResult(r, create(name, lo(r.cx)));
    }
    case 0x3D: {
        std::string name;
        if (uint16_t err = readName(r.ds, r.dx, name)) return failed(r, err);
        return handleResult(r, open(name, lo(r.ax)));
    }
    case 0x3E: return result(r, close(r.bx));
    case 0x3F: return readFile(r);
    case 0x40: return writeFile(r);
    case 0x41: return withName(r, [](const std::string& n) { return remove(n); });
    case 0x42: return seekFile(r);
    case 0x43: return attributes(r);
    case 0x47: return currentDirectory(r);
    case 0x4E: return find(r, true);
    case 0x4F: return find(r, false);
    case 0x56: return rename(r);
    case 0x57: return fileTime(r);
    default: return failed(r, ERR_INVALID_FUNCTION);
    }
}

}  // namespace pc::dos
