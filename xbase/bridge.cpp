// The database bridge of BROQUIN: turns the xBase arguments of its CALL-form
// routines into the argument forms of the database commands (a name as its
// count and first character, a key as a counted string, an 80-byte data
// buffer), issues the command through the database call interface and writes
// its status into the first argument as three digits. Nothing is written
// past an argument's capacity.
#include <cstring>

#include "designdb/dml.h"
#include "xbase/routines.h"

namespace {

constexpr size_t NAME_SCAN = 79;     // the name's zero must come among these bytes
constexpr size_t DATA_BUFFER = 80;
constexpr size_t DATA_MAX = 79;      // the most a get hands over
constexpr uint8_t TOO_LONG[2] = {0x82, 0x23};

using NameCommand = DBMS_STATUS (*)(DML_NAME);
using GetCommand = DBMS_STATUS (*)(DML_NAME, DML_BUFFER);

// Writes `bytes` into argument n's text, cut to its capacity.
void putText(const xrt::CallArgs& a, uint16_t n, const void* bytes, size_t count) {
    char* text = a.text(n);
    if (!text) return;
    size_t room = a.capacity(n);
    std::memcpy(text, bytes, count < room ? count : room);
}

// Three digits; a status beyond 999 (none the manager gives) shows as 999, so
// that no failure can read as 000.
void putStatus(const xrt::CallArgs& a, DBMS_STATUS status) {
    if (status > 999) status = 999;
    char digits[3] = {char('0' + status / 100 % 10), char('0' + status / 10 % 10), char('0' + status % 10)};
    putText(a, 1, digits, 3);
}

// The name or key of argument n, copied into `buf`: its length, or -1 when it
// is missing or has no terminating zero among its first 79 bytes.
int takeText(const xrt::CallArgs& a, uint16_t n, char buf[NAME_SCAN]) {
    const char* text = a.text(n);
    if (!text) return -1;
    size_t scan = a.capacity(n) + 1u < NAME_SCAN ? a.capacity(n) + 1u : NAME_SCAN;
    const void* zero = std::memchr(text, 0, scan);
    if (!zero) return -1;
    int length = int(static_cast<const char*>(zero) - text);
    std::memcpy(buf, text, size_t(length));
    return length;
}

// A name or key that is too long (or missing) sends nothing: the status text
// starts with 82h 23h and its third byte stays.
void tooLong(const xrt::CallArgs& a) { putText(a, 1, TOO_LONG, 2); }

// The body of the seven routines whose one further argument is a name.
void nameRoutine(const xrt::CallArgs& a, NameCommand command) {
    char name[NAME_SCAN];
    int length = takeText(a, 2, name);
    if (length < 0) return tooLong(a);
    putStatus(a, command(DML_NAME(uint16_t(length), name)));
}

// The body of the three get routines: on status 0 the data buffer's first
// byte counts the bytes after it that go into the data argument.
void getRoutine(const xrt::CallArgs& a, GetCommand command) {
    char name[NAME_SCAN];
    int length = takeText(a, 2, name);
    if (length < 0) return tooLong(a);
    uint8_t data[DATA_BUFFER] = {};
    DBMS_STATUS status = command(DML_NAME(uint16_t(length), name), DML_BUFFER{data, DATA_BUFFER});
    putStatus(a, status);
    if (status != DBS_OK) return;
    size_t count = data[0] < DATA_MAX ? data[0] : DATA_MAX;
    putText(a, 3, data + 1, count);
}

}  // namespace

// DMSDBINIT: DBINIT with 0 (the stored interrupt number).
void DMSDBINIT(const xrt::CallArgs& a) { putStatus(a, DBINIT(0)); }

void DMSFFM(const xrt::CallArgs& a) { nameRoutine(a, FFM); }
void DMSFNM(const xrt::CallArgs& a) { nameRoutine(a, FNM); }
void DMSFPM(const xrt::CallArgs& a) { nameRoutine(a, FPM); }
void DMSLASTM(const xrt::CallArgs& a) { nameRoutine(a, DML_FINDLASTMEMBER); }
void DMSSOM(const xrt::CallArgs& a) { nameRoutine(a, SOM); }
void DMSSMM(const xrt::CallArgs& a) { nameRoutine(a, SMM); }
void DMSSMO(const xrt::CallArgs& a) { nameRoutine(a, SMO); }

// DMSFMSK (status, set, key): FMSK with the key as a counted string.
void DMSFMSK(const xrt::CallArgs& a) {
    char name[NAME_SCAN], key[NAME_SCAN];
    int nameLength = takeText(a, 2, name);
    int keyLength = nameLength < 0 ? -1 : takeText(a, 3, key);
    if (keyLength < 0) return tooLong(a);
    uint8_t counted[1 + NAME_SCAN];
    counted[0] = uint8_t(keyLength);
    std::memcpy(counted + 1, key, size_t(keyLength));
    putStatus(a, FMSK(DML_NAME(uint16_t(nameLength), name), DML_BUFFER{counted, uint16_t(1 + keyLength)}));
}

void DMSGETM(const xrt::CallArgs& a) { getRoutine(a, GETM); }
void DMSGFM(const xrt::CallArgs& a) { getRoutine(a, GFM); }
void DMSGFO(const xrt::CallArgs& a) { getRoutine(a, GFO); }
