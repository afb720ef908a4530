// MSX000, the message file and message display. MSFILE.QX is a file of 52-byte
// records: records 1 to 82 hold the index of the 900 messages (11 pairs of first
// and last record number per record, from byte 2 on), the message records
// follow: kind 0 a list of up to four screen commands, kind 1 a text at a row and
// column in a colour index. 16-bit fields are little-endian. The index is kept in
// memory; the records are read from the file each time a message is shown.
#include "base/MSX000.h"

#include "base/CountedString.h"
#include "base/DSX000.h"
#include "base/DSX003.h"
#include "base/DSX004.h"
#include "base/DSX999.h"
#include "base/KBX001.h"
#include "base/runtime.h"
#include "pc/dos/dos.h"

namespace base {

int16_t PROMPT_DESC[5] = {0, 0, 0, 0, 0};

namespace {

constexpr int RECORD = 52;
constexpr int INDEX_RECORDS = 82;
constexpr int PER_RECORD = 11;
constexpr int TEXT_MAX = 40;

struct IndexEntry {
    uint16_t first = 1, last = 0;   // empty until read
};

struct MessageFile {
    IndexEntry index[MSG_COUNT];
    bool open = false;
    uint16_t handle = 0;
};
MessageFile file;

int16_t word(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

// Reads record r (1-based) of the open file; false when it lies outside the file.
bool readRecord(uint16_t handle, uint32_t r, uint8_t (&rec)[RECORD]) {
    if (r < 1) return false;
    auto pos = pc::dos::seek(handle, int32_t((r - 1) * RECORD), pc::dos::SEEK_FROM_START);
    if (pos.err != pc::dos::OK) return false;
    auto got = pc::dos::read(handle, rec, RECORD);
    return got.err == pc::dos::OK && got.count == RECORD;
}

void readIndex(uint16_t handle) {
    for (int r = 1; r <= INDEX_RECORDS; ++r) {
        uint8_t rec[RECORD];
        if (!readRecord(handle, uint32_t(r), rec)) return;  // a short file: the rest stays empty
        for (int k = 0; k < PER_RECORD; ++k) {
            int n = (r - 1) * PER_RECORD + k;
            if (n >= MSG_COUNT) break;
            file.index[n].first = uint16_t(word(rec + 2 + 4 * k));
            file.index[n].last = uint16_t(word(rec + 4 + 4 * k));
        }
    }
}

void runCommand(const uint8_t* cmd) {
    int16_t p1 = word(cmd + 2), p2 = word(cmd + 4), p3 = word(cmd + 6), p4 = word(cmd + 8);
    int16_t colourIndex = word(cmd + 10);
    uint8_t attr;
    DS_GETCOLOUR(colourIndex, attr);
    switch (cmd[0]) {
    case 0: DS_CLEARWINDOW(p1, p2, p3, p4, attr); break;
    case 1: DS_CLEARLINE(p1, attr); break;
    case 2: DS_SETCURSOR(p1, p2); DS_CLEAREOL(attr); break;
    case 3: DS_SETCURSOR(p1, p2); DS_CLEAREOS(attr); break;
    case 4: DS_CLEARSCREEN(attr); break;
    case 5: DS_BEEP(); break;
    case 6: DS_CURSORON(); break;
    case 7: DS_CURSOROFF(); break;
    case 8: DS_SETCURSOR(p1, p2); break;
    case 9: DS_SAVECURSOR(); break;
    case 10: DS_RESTORECURSOR(); break;
    case 11: DS_CLEARWINDOW(23, 0, 23, 37, attr); break;
    case 12:
        PROMPT_DESC[0] = p1; PROMPT_DESC[1] = p2; PROMPT_DESC[2] = p3; PROMPT_DESC[3] = p4;
        PROMPT_DESC[4] = colourIndex;
        break;
    default: break;
    }
}

void runRecord(const uint8_t (&rec)[RECORD]) {
    if (rec[0] == 0) {
        int count = int8_t(rec[2]);
        if (count > 4) count = 4;  // the record has room for four
        for (int k = 0; k < count; ++k) runCommand(rec + 4 + 12 * k);
    } else if (rec[0] == 1) {
        uint8_t attr;
        DS_GETCOLOUR(word(rec + 6), attr);
        int length = rec[8] > TEXT_MAX ? TEXT_MAX : rec[8];
        DS_WRITESTR(word(rec + 2), word(rec + 4), attr,
                    std::string_view(reinterpret_cast<const char*>(rec + 9), size_t(length)));
    }
}

}  // namespace

void MS_OPEN(std::string_view directory) {
    CountedString<80> name;
    name = directory;
    name += "\\MSFILE.QX";
    MS_CLOSE();  // a file opened before is given back
    auto opened = pc::dos::open(name.str(), pc::dos::OPEN_READ);
    if (opened.err != pc::dos::OK) RT_ERRORSTOP("Message file missing", 5000, 0);
    for (IndexEntry& e : file.index) e = IndexEntry{};
    readIndex(opened.handle);
    pc::dos::close(opened.handle);
    // Opened again for reading records by number; this opening is not checked.
    auto again = pc::dos::open(name.str(), pc::dos::OPEN_READ);
    file.handle = again.handle;
    file.open = again.err == pc::dos::OK;
}

void MS_CLOSE() {
    if (file.open) pc::dos::close(file.handle);
    file.open = false;
}

void MS_SHOW(int16_t n) {
    if (n < 1 || n > MSG_COUNT || !file.open) return;
    const IndexEntry& e = file.index[n - 1];
    for (uint32_t r = e.first; r <= e.last; ++r) {
        uint8_t rec[RECORD];
        if (!readRecord(file.handle, r, rec)) return;
        runRecord(rec);
    }
}

void MS_CHOICE(int16_t n, uint8_t& character) {
    character = 'A';
    CharSet accepted{27};
    DS_CURSOROFF();
    MS_SHOW(n);
    int k = PROMPT_DESC[4];
    if (k > 26) k = 26;
    for (int i = 1; i <= k; ++i) accepted.add(64 + i).add(96 + i);
    uint8_t key = KB_GETKEY(accepted);
    if (key >= 'a' && key <= 'z') key = uint8_t(key - 32);
    character = key;
    DS_CURSORON();
}

}  // namespace base
