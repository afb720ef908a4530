// Files and handles of the PC stand-in's DOS (functions 3Ch-42h, 41h, 43h,
// 44h, 56h, 57h): a handle table of host files and character devices. The five
// standard handles are CON (0-2), AUX (3) and PRN (4); the device names open
// their device wherever they stand in a path. A printer or serial line that
// fails comes back as a write fault with the bytes that went through.
//
// Writes to a host file go through a buffer of the handle, written when it is
// full, before anything else is done with the handle or with a name, when
// the program waits for a key and at the end. A write that finds the disk
// full takes fewer bytes, as DOS does: the buffer takes bytes only while the
// disk (and the host's limit on a file's size) has room for them, and near
// a full disk they are written at once. What the buffer held then stays for
// the next write. Bytes that cannot be written by the time the handle closes
// (or moves) are lost: the close says so with a write fault, and the end of
// the program on stderr, as it says the bytes of the writes that came back
// short. A host device or pipe opened by name reads as ended
// after 1 MiB.
//
// Reads of a host file come from a read-ahead of the handle: the programs
// read in small pieces, and each host read is a system call. The handle
// keeps its own position while it reads ahead; a seek that stays within
// what it holds moves only that position. A write, a truncation or a seek
// outside puts the host file's position where the program stands and drops
// what was read ahead, and a write through any handle of the same file
// drops the read-ahead of every handle of it, so that each reads what was
// written. A file that another program changes is seen as it was when the
// handle read ahead, up to 64 KiB beyond the position.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "pc/detail.h"
#include "pc/dos/dos.h"
#include "pc/dos/services.h"
#include "pc/writebuffer.h"

namespace pc::dos {
namespace {

constexpr int MAX_HANDLES = 20;
// Bytes a handle holds before it writes them to its host file.
constexpr size_t FILE_BUFFER = 256 * 1024;
// Bytes read through one handle of a host device or pipe, after which it
// reads as ended: a file name that is an endless device (/dev/zero) must
// not keep a program reading for ever.
constexpr uint64_t DEVICE_READ_LIMIT = 1 << 20;

// Bytes a handle of a host file reads ahead.
constexpr uint32_t READ_AHEAD = 64 * 1024;

struct Handle {
    bool open = false;
    int fd = -1;          // host file, or -1 for a device
    int device = -1;      // detail::Device
    bool hostDevice = false;  // fd is a host character device or pipe (no seeks, no truncation)
    uint8_t mode = OPEN_READWRITE;
    std::string host;     // the host path, for messages
    uint64_t deviceRead = 0;  // bytes read so far from a host device or pipe
};

// What a disk must keep free beyond the bytes a handle holds for them to be
// written: the file system's own use of the blocks that take them.
constexpr uint64_t ROOM_MARGIN = 64 * 1024;

struct FileBuffer : detail::WriteBuffer {
    FileBuffer() : WriteBuffer(FILE_BUFFER) {}
    uint64_t room = 0;      // bytes it may take before the disk's room is asked again
    uint64_t refused = 0;   // bytes of writes that came back short, for the end
    std::string why;        // the cause of the last of them
};

// What a handle of a host file has read ahead. While `tracking`, the program
// stands at `pos`, whatever the host file's own position, and `data` holds
// the file's bytes from `start` on (`length` of them); otherwise the host
// file's position is the program's and nothing is held.
struct ReadAhead {
    std::vector<uint8_t> data;   // READ_AHEAD bytes once the handle reads
    bool tracking = false;
    uint64_t pos = 0;
    uint64_t start = 0;
    uint32_t length = 0;
    bool identified = false;     // dev and ino are known
    dev_t dev = 0;
    ino_t ino = 0;
};

struct State {
    Handle handles[MAX_HANDLES];
    FileBuffer pending[MAX_HANDLES];  // what each handle has written and not yet the host
    ReadAhead ahead[MAX_HANDLES];     // what each handle has read and the program not yet
    std::vector<std::string> lost;    // bytes that never reached their file, for the end
    std::string conLine;  // the rest of a line read from CON
};
State s;

// Whether the host file of handle i is known by its device and inode (asked
// of the host once per handle), to tell the handles of one file.
bool identify(int i) {
    ReadAhead& a = s.ahead[i];
    struct stat st;
    if (!a.identified && fstat(s.handles[i].fd, &st) == 0) {
        a.identified = true;
        a.dev = st.st_dev;
        a.ino = st.st_ino;
    }
    return a.identified;
}

// The file of handle i is written or cut: every handle of that file forgets
// what it read ahead (keeping its position), so that its next read finds
// the file as it is now.
void forgetReadAhead(int i) {
    bool any = false;
    for (int j = 0; j < MAX_HANDLES; ++j) any = any || s.ahead[j].length > 0;
    if (!any) return;
    for (int j = 0; j < MAX_HANDLES; ++j) {
        ReadAhead& a = s.ahead[j];
        if (a.length == 0) continue;
        // A handle whose file cannot be told forgets too: that costs a read.
        if (j == i || !identify(i) || !identify(j) ||
            (a.dev == s.ahead[i].dev && a.ino == s.ahead[i].ino))
            a.length = 0;
    }
}

// Puts the host file's position of handle i where the program stands and
// stops reading ahead; false (errno set) when the host cannot move there.
bool stopReadAhead(int i) {
    ReadAhead& a = s.ahead[i];
    if (!a.tracking) return true;
    a.length = 0;
    if (lseek(s.handles[i].fd, off_t(a.pos), SEEK_SET) < 0) return false;
    a.tracking = false;
    return true;
}

// Copies what handle i holds from the program's position on, at most n
// bytes; returns how many.
uint32_t takeReadAhead(ReadAhead& a, uint8_t* out, uint32_t n) {
    if (a.pos < a.start || a.pos >= a.start + a.length) return 0;
    uint32_t k = uint32_t(std::min<uint64_t>(n, a.start + a.length - a.pos));
    std::memcpy(out, a.data.data() + (a.pos - a.start), k);
    a.pos += k;
    return k;
}

// Reads n bytes of host file i from where the program stands, through its
// read-ahead, with one host read at most: fewer bytes only at the end of the
// file, and on an error none, with the position where it was.
CountResult readHostFile(int i, uint8_t* out, uint32_t n) {
    ReadAhead& a = s.ahead[i];
    const int fd = s.handles[i].fd;
    if (!a.tracking) {
        off_t here = lseek(fd, 0, SEEK_CUR);
        if (here < 0) return CountResult{errnoToDos(), 0};
        a.tracking = true;
        a.pos = uint64_t(here);
        a.length = 0;
    }
    const uint64_t from = a.pos;
    uint32_t done = takeReadAhead(a, out, n);
    if (done == n) return CountResult{OK, done};
    ssize_t got;
    if (n - done >= READ_AHEAD) {   // a large read goes straight to the caller
        got = pread(fd, out + done, n - done, off_t(a.pos));
        if (got > 0) {
            done += uint32_t(got);
            a.pos += uint64_t(got);
        }
    } else {
        a.data.resize(READ_AHEAD);
        a.start = a.pos;
        a.length = 0;
        got = pread(fd, a.data.data(), READ_AHEAD, off_t(a.pos));
        if (got > 0) {
            a.length = uint32_t(got);
            done += takeReadAhead(a, out + done, n - done);
        }
    }
    if (got < 0) {
        a.pos = from;
        return CountResult{errnoToDos(), 0};
    }
    return CountResult{OK, done};
}

// Writes what handle i holds. When it cannot and `mustEmpty` (the handle is
// closed or moved, so the bytes can no longer go where they belong), they
// are dropped and said at the end; false then.
bool settle(int i, bool mustEmpty) {
    FileBuffer& b = s.pending[i];
    if (b.held() == 0) return true;
    forgetReadAhead(i);
    if (b.flush(s.handles[i].fd)) return true;
    if (!mustEmpty) return true;
    s.lost.push_back(s.handles[i].host + ": " + std::to_string(b.held()) +
                     " bytes could not be written (" + b.cause() + ")");
    b.drop();
    return false;
}

// Whether the disk of handle i's file has room for n bytes more besides what
// the handle holds. The host is asked only when the room seen last does not
// cover them, so that held writes cost no host call of their own.
bool roomFor(int i, uint32_t n) {
    FileBuffer& b = s.pending[i];
    if (n <= b.room) return true;
    int fd = s.handles[i].fd;
    b.room = 0;
    struct statvfs v;
    if (fstatvfs(fd, &v) != 0) return false;
    uint64_t free = uint64_t(v.f_bavail) * v.f_frsize;
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        off_t pos = lseek(fd, 0, SEEK_CUR);
        uint64_t end = uint64_t(pos < 0 ? 0 : pos) + b.held();
        free = std::min<uint64_t>(free, limit.rlim_cur > end ? limit.rlim_cur - end : 0);
    }
    uint64_t need = b.held() + ROOM_MARGIN;
    b.room = free > need ? free - need : 0;
    return n <= b.room;
}

// Handle i is closed: what its writes could not write is said at the end,
// and its buffer starts afresh for the next file.
void endFile(int i) {
    FileBuffer& b = s.pending[i];
    if (b.refused)
        s.lost.push_back(s.handles[i].host + ": " + std::to_string(b.refused) +
                         " bytes could not be written (" + b.why + ")");
    b.room = b.refused = 0;
    b.why.clear();
}

// DOS gives the lowest handle that is free, a standard one that was closed
// included.
HandleResult addHandle(Handle h) {
    for (int i = 0; i < MAX_HANDLES; ++i)
        if (!s.handles[i].open) {
            h.open = true;
            s.handles[i] = h;
            return HandleResult{OK, uint16_t(i)};
        }
    if (h.fd >= 0) ::close(h.fd);
    return HandleResult{ERR_TOO_MANY_OPEN, 0};
}

// A host entry that is written to as it is: a character device (a printer
// port, /dev/null) or a pipe. It is never truncated or unlinked.
bool streamNode(mode_t m) { return S_ISCHR(m) || S_ISFIFO(m); }

Handle* handleOf(uint16_t h) {
    if (h >= MAX_HANDLES || !s.handles[h].open) return nullptr;
    return &s.handles[h];
}

// A handle about to be read or moved: what it wrote goes first.
Handle* settledHandle(uint16_t h) {
    Handle* p = handleOf(h);
    if (p) settle(h, true);
    return p;
}

HandleResult openDevice(int device, uint8_t mode) {
    Handle h;
    h.device = device;
    h.mode = mode;
    return addHandle(h);
}

}  // namespace

uint16_t errnoToDos() {
    switch (errno) {
    case ENOENT: return ERR_FILE_NOT_FOUND;
    case ENOTDIR: return ERR_PATH_NOT_FOUND;
    case EMFILE: case ENFILE: return ERR_TOO_MANY_OPEN;
    case EEXIST: return ERR_ACCESS_DENIED;
    case EROFS: return ERR_WRITE_PROTECT;
    case EIO: return ERR_GENERAL_FAILURE;
    default: return ERR_ACCESS_DENIED;
    }
}

void toDosTime(int64_t seconds, uint16_t& time, uint16_t& date) {
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    if (tm.tm_year < 80) { tm.tm_year = 80; tm.tm_mon = 0; tm.tm_mday = 1; tm.tm_hour = tm.tm_min = tm.tm_sec = 0; }
    if (tm.tm_year > 207) { tm.tm_year = 207; tm.tm_mon = 11; tm.tm_mday = 31; tm.tm_hour = 23; tm.tm_min = 59; tm.tm_sec = 58; }
    time = uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    date = uint16_t((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

int64_t fromDosTime(uint16_t time, uint16_t date) {
    std::tm tm{};
    tm.tm_year = (date >> 9) + 80;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm));
}

void flushFiles() {
    for (int i = 0; i < MAX_HANDLES; ++i) settle(i, false);
}

void startFiles() {
    stopFiles();
    s = State{};
    const int devs[5] = {detail::DEV_CON, detail::DEV_CON, detail::DEV_CON, detail::DEV_COM1, detail::DEV_LPT1};
    for (int i = 0; i < 5; ++i) {
        s.handles[i].open = true;
        s.handles[i].device = devs[i];
    }
}

std::vector<std::string> stopFiles() {
    for (int i = 0; i < MAX_HANDLES; ++i) {
        Handle& h = s.handles[i];
        if (h.open && h.fd >= 0) {
            settle(i, true);
            endFile(i);
            if (::close(h.fd) != 0) s.lost.push_back(h.host + ": " + std::strerror(errno));
        }
        h = Handle{};
        s.ahead[i] = ReadAhead{};
    }
    return std::move(s.lost);
}

HandleResult create(const std::string& name, uint8_t attr) {
    serviceCall();
    flushFiles();
    int dev = detail::deviceOf(name);
    if (dev >= 0) return openDevice(dev, OPEN_READWRITE);
    // A directory or a volume label is never made by a create.
    if (attr & (ATTR_DIRECTORY | ATTR_VOLUME)) return HandleResult{ERR_ACCESS_DENIED, 0};
    auto r = detail::resolve(name);
    if (r.err) return HandleResult{r.err, 0};
    struct stat st;
    bool stream = false;
    if (r.exists && stat(r.host.c_str(), &st) == 0) {
        // Only a regular file is created anew (truncated); a host device node
        // or pipe is written to as it is; anything else (a directory, a block
        // device, a socket) and a read-only file are refused.
        stream = streamNode(st.st_mode);
        if ((!S_ISREG(st.st_mode) && !stream) || !(st.st_mode & S_IWUSR))
            return HandleResult{ERR_ACCESS_DENIED, 0};
    }
    int flags = stream ? O_WRONLY | O_NONBLOCK : O_RDWR | O_CREAT | O_TRUNC;
    int fd = ::open(r.host.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return HandleResult{uint16_t(errno == ENOENT ? uint16_t(ERR_PATH_NOT_FOUND) : errnoToDos()), 0};
    if (stream) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!stream && (attr & ATTR_READONLY)) fchmod(fd, 0444);
    Handle h;
    h.fd = fd;
    h.hostDevice = stream;
    h.host = r.host;
    HandleResult made = addHandle(h);
    if (made.err == OK) forgetReadAhead(made.handle);   // the file was cut
    return made;
}

HandleResult open(const std::string& name, uint8_t mode) {
    serviceCall();
    flushFiles();
    mode &= 7;
    if (mode > OPEN_READWRITE) return HandleResult{ERR_INVALID_ACCESS, 0};
    int dev = detail::deviceOf(name);
    if (dev >= 0) return openDevice(dev, mode);
    auto r = detail::resolve(name);
    if (r.err) return HandleResult{r.err, 0};
    if (!r.exists) return HandleResult{ERR_FILE_NOT_FOUND, 0};
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0) return HandleResult{ERR_FILE_NOT_FOUND, 0};
    bool stream = streamNode(st.st_mode);
    if (!S_ISREG(st.st_mode) && !stream) return HandleResult{ERR_ACCESS_DENIED, 0};
    // A read-only file (no owner write bit) refuses writing, as DOS does, even to
    // a process that the host would let write it (root).
    if (mode != OPEN_READ && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return HandleResult{ERR_ACCESS_DENIED, 0};
    int flags = mode == OPEN_READ ? O_RDONLY : mode == OPEN_WRITE ? O_WRONLY : O_RDWR;
    // A pipe with no one at the other end must not hang the open.
    int fd = ::open(r.host.c_str(), flags | O_CLOEXEC | (stream ? O_NONBLOCK : 0));
    if (fd < 0) return HandleResult{errnoToDos(), 0};
    if (stream) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Handle h;
    h.fd = fd;
    h.mode = mode;
    h.hostDevice = stream;
    h.host = r.host;
    return addHandle(h);
}

uint16_t close(uint16_t handle) {
    // A close takes no Ctrl-Break and no request to stop: it is what a
    // program's clean-up calls (a file's owner closing it as it goes out of
    // scope), and a stop there would end the program in the middle of that
    // clean-up instead of at its next call.
    detail::ensureMachine();
    Handle* h = handleOf(handle);
    if (!h) return ERR_INVALID_HANDLE;
    bool written = settle(handle, true);
    if (h->fd >= 0) endFile(handle);
    if (h->fd >= 0 && ::close(h->fd) != 0) {
        s.lost.push_back(h->host + ": " + std::strerror(errno));
        written = false;
    }
    *h = Handle{};
    s.ahead[handle] = ReadAhead{};
    return written ? OK : ERR_WRITE_FAULT;
}

CountResult read(uint16_t handle, void* buf, uint32_t n) {
    serviceCall();
    Handle* h = settledHandle(handle);
    if (!h) return CountResult{ERR_INVALID_HANDLE, 0};
    if (h->mode == OPEN_WRITE) return CountResult{ERR_ACCESS_DENIED, 0};
    if (h->fd < 0) {
        if (h->device != detail::DEV_CON || n == 0) return CountResult{OK, 0};
        // CON reads a line as DOS does: typed with echo, ended by Enter, given
        // with its CR LF, as much of it at a time as the caller asks.
        if (s.conLine.empty()) {
            s.conLine = bufferedInput(127) + "\r\n";
            consoleOut('\n');
        }
        uint32_t k = std::min<uint32_t>(n, uint32_t(s.conLine.size()));
        s.conLine.copy(static_cast<char*>(buf), k);
        s.conLine.erase(0, k);
        return CountResult{OK, k};
    }
    if (!h->hostDevice) return n == 0 ? CountResult{OK, 0} : readHostFile(handle, static_cast<uint8_t*>(buf), n);
    n = uint32_t(std::min<uint64_t>(n, DEVICE_READ_LIMIT - h->deviceRead));
    if (n == 0) return CountResult{OK, 0};
    ssize_t got = ::read(h->fd, buf, n);
    if (got < 0) return CountResult{errnoToDos(), 0};
    h->deviceRead += uint64_t(got);
    return CountResult{OK, uint32_t(got)};
}

CountResult write(uint16_t handle, const void* buf, uint32_t n) {
    serviceCall();
    Handle* h = handleOf(handle);
    if (!h) return CountResult{ERR_INVALID_HANDLE, 0};
    if (h->mode == OPEN_READ) return CountResult{ERR_ACCESS_DENIED, 0};
    auto* p = static_cast<const uint8_t*>(buf);
    if (h->fd < 0) {
        if (h->device == detail::DEV_CON) {
            for (uint32_t i = 0; i < n; ++i) consoleOut(p[i]);
            return CountResult{OK, n};
        }
        if (h->device == detail::DEV_NUL) return CountResult{OK, n};
        for (uint32_t i = 0; i < n; ++i)
            if (!detail::portWrite(h->device, p[i])) return CountResult{ERR_WRITE_FAULT, i};
        return CountResult{OK, n};
    }
    if (h->hostDevice) {
        uint32_t done = 0;
        while (done < n) {
            ssize_t put = ::write(h->fd, p + done, n - done);
            if (put <= 0) break;
            done += uint32_t(put);
        }
        return CountResult{OK, done};
    }
    // The bytes go where the program stands, and no handle of the file keeps
    // what it read ahead of them.
    if (!stopReadAhead(handle)) return CountResult{errnoToDos(), 0};
    forgetReadAhead(handle);
    if (n == 0) {
        // DOS truncates (or extends) the file at the current position.
        if (!settle(handle, true)) return CountResult{ERR_WRITE_FAULT, 0};
        off_t pos = lseek(h->fd, 0, SEEK_CUR);
        if (pos < 0 || ftruncate(h->fd, pos) != 0) return CountResult{errnoToDos(), 0};
        return CountResult{OK, 0};
    }
    // Disk full: DOS reports the bytes written, no error. Near a full disk
    // the bytes go at once, so that the count is what the disk took.
    FileBuffer& b = s.pending[handle];
    size_t taken;
    if (roomFor(handle, n)) {
        taken = b.put(h->fd, p, n);
        b.room -= std::min<uint64_t>(b.room, taken);
    } else {
        taken = b.writeNow(h->fd, p, n);
    }
    if (taken < n) {
        b.refused += n - taken;
        b.why = b.cause();
    }
    return CountResult{OK, uint32_t(taken)};
}

CountResult seek(uint16_t handle, int32_t offset, uint8_t origin) {
    serviceCall();
    Handle* h = settledHandle(handle);
    if (!h) return CountResult{ERR_INVALID_HANDLE, 0};
    if (origin > SEEK_FROM_END) return CountResult{ERR_INVALID_FUNCTION, 0};
    if (h->fd < 0 || h->hostDevice) return CountResult{OK, 0};
    // Within what the handle read ahead only the handle's position moves.
    ReadAhead& a = s.ahead[handle];
    if (a.length > 0 && origin != SEEK_FROM_END) {
        int64_t to = origin == SEEK_FROM_START ? int64_t(uint32_t(offset)) : int64_t(a.pos) + offset;
        if (to >= int64_t(a.start) && to <= int64_t(a.start + a.length)) {
            a.pos = uint64_t(to);
            return CountResult{OK, uint32_t(to)};
        }
    }
    if (!stopReadAhead(handle)) return CountResult{ERR_INVALID_FUNCTION, 0};
    int whence = origin == SEEK_FROM_START ? SEEK_SET : origin == SEEK_FROM_CURRENT ? SEEK_CUR : SEEK_END;
    // DOS takes the offset from the start as unsigned 32 bits.
    off_t off = origin == SEEK_FROM_START ? off_t(uint32_t(offset)) : off_t(offset);
    off_t pos = lseek(h->fd, off, whence);
    if (pos < 0) return CountResult{ERR_INVALID_FUNCTION, 0};
    return CountResult{OK, uint32_t(pos)};
}

uint16_t remove(const std::string& name) {
    serviceCall();
    flushFiles();
    if (detail::deviceOf(name) >= 0) return ERR_ACCESS_DENIED;
    auto r = detail::resolve(name);
    if (r.err) return r.err;
    if (!r.exists) return ERR_FILE_NOT_FOUND;
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0) return ERR_FILE_NOT_FOUND;
    // Only a regular file is ever unlinked: a directory, a read-only file and
    // a host device node or pipe (which DOS would see as a device) are refused.
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return ERR_ACCESS_DENIED;
    if (::unlink(r.host.c_str()) != 0) return errnoToDos();
    return OK;
}

uint16_t rename(const std::string& from, const std::string& to) {
    serviceCall();
    flushFiles();
    auto a = detail::resolve(from);
    if (a.err) return a.err;
    auto b = detail::resolve(to);
    if (b.err) return b.err;
    if (!a.exists) return ERR_FILE_NOT_FOUND;
    struct stat st;
    if (stat(a.host.c_str(), &st) != 0) return ERR_FILE_NOT_FOUND;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return ERR_ACCESS_DENIED;  // a host device node
    if (a.drive != b.drive) return ERR_NOT_SAME_DEVICE;
    if (b.exists && a.host != b.host) return ERR_ACCESS_DENIED;
    if (::rename(a.host.c_str(), b.host.c_str()) != 0) return errnoToDos();
    return OK;
}

FileTime getFileTime(uint16_t handle) {
    serviceCall();
    Handle* h = settledHandle(handle);
    if (!h) return FileTime{ERR_INVALID_HANDLE, 0, 0};
    FileTime ft{OK, 0, 0};
    struct stat st;
    if (h->fd < 0 || fstat(h->fd, &st) != 0) {
        toDosTime(int64_t(std::time(nullptr)), ft.time, ft.date);
        return ft;
    }
    toDosTime(int64_t(st.st_mtime), ft.time, ft.date);
    return ft;
}

uint16_t setFileTime(uint16_t handle, uint16_t time, uint16_t date) {
    serviceCall();
    Handle* h = settledHandle(handle);
    if (!h) return ERR_INVALID_HANDLE;
    if (h->fd < 0) return OK;
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = std::time_t(fromDosTime(time, date));
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    if (futimens(h->fd, ts) != 0) return errnoToDos();
    return OK;
}

AttrResult getAttributes(const std::string& name) {
    serviceCall();
    flushFiles();
    auto r = detail::resolve(name);
    if (r.err) return AttrResult{r.err, 0};
    struct stat st;
    if (!r.exists || stat(r.host.c_str(), &st) != 0) return AttrResult{ERR_FILE_NOT_FOUND, 0};
    uint16_t a = S_ISDIR(st.st_mode) ? ATTR_DIRECTORY : ATTR_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) a |= ATTR_READONLY;
    return AttrResult{OK, a};
}

bool isDevice(uint16_t handle) {
    Handle* h = handleOf(handle);
    return h && (h->fd < 0 || h->hostDevice);
}

}  // namespace pc::dos
