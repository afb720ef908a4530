// Database status checks and reference numbers (cox000): the checks that end
// the program on a status its caller does not accept, reference numbers, the
// system defaults of the set V0300, today's date and the words of a text.
#include "base/cox000.h"

#include <string>

#include "base/FMX000.h"
#include "base/STX000.h"
#include "base/SYX000.h"
#include "base/XIX000.h"
#include "base/did000.h"

namespace base {

namespace {

// The system default record: its key and its value (SYSVAL), as stored.
struct SysParam {
    CountedString<5> key;
    CountedString<65> value;
};
static_assert(sizeof(SysParam) == 72, "SYSPARAM is laid out byte for byte");

constexpr const char* DEFAULTS_SET = "V0300";

[[noreturn]] void statusFatal(DBMS_STATUS status, int16_t errorCode, std::string_view who) {
    DML_ABORT();  // the run's changes are undone; its status is of no interest
    CountedString<60> text(who);
    text += status == DBS_DBFULL ? " - Database full" : " - Unexpected database status code";
    FM_FATAL(errorCode, int16_t(status), text.view());
}

// Adds one to the five characters of a reference number from the right;
// returns whether a carry is left over after the first character.
bool addOne(REFERENCE_NUMBER& ref) {
    bool carry = true;
    for (int i = 5; i >= 1; --i) {
        int c = ref[i];
        if (c == ' ' && carry) c = '0';
        if (carry) {
            ++c;
            carry = false;
        }
        if (c > '9') {
            c = '0';
            carry = true;
        }
        if (c >= '0') ref[i] = uint8_t(c);
    }
    ref[0] = 5;
    return carry;
}

void twoDigits(char* at, int v) {
    at[0] = char('0' + (v / 10) % 10);
    at[1] = char('0' + v % 10);
}

void fourDigits(char* at, int v) {
    twoDigits(at, v / 100);
    twoDigits(at + 2, v % 100);
}

}  // namespace

DBMS_STATUS DBCHECK(DBMS_STATUS status, const STATUS_SET& accepted) {
    if (accepted.has(status)) return status;
    statusFatal(status, 5, "DBCHECK");
}

DBMS_STATUS DBCHECKX(DBMS_STATUS status, const STATUS_SET& accepted, int16_t errorCode) {
    if (accepted.has(status)) return status;
    statusFatal(status, errorCode, "DBCHECKX");
}

void CO_NEXTREF(TextArg set, TextArg field, REFERENCE_NUMBER& ref) {
    if (DML_FINDLASTMEMBER(set.view()) != DBS_OK) {
        ref = "    1";
        return;
    }
    std::string joined(field.view());
    joined += ',';
    joined += set.view();
    CountedString<80> pair(joined);  // longer than 80: a run-time error stop
    DBMS_STATUS st = GFM(DML_NAME(pair.view()), dmlBuffer(ref));
    if (st != DBS_OK) FM_FATAL(9, int16_t(st), "CO_NEXTREF database error");
    if (addOne(ref)) FM_FATAL(10, 0, "Reference number overflow");
}

void CO_MAKEREF(TextArg text, REFERENCE_NUMBER& ref, bool& ok) {
    std::string_view digits = text.view();
    ok = !digits.empty() && digits.size() <= 5;
    for (char c : digits) ok = ok && c >= '0' && c <= '9';
    if (!ok) return;
    std::string blanks(5 - digits.size(), ' ');
    ref = blanks;
    ref += digits;
}

void CO_GETDEFAULT(TextArg key, CountedRef value) {
    CountedString<5> k(key.view());
    DBMS_STATUS st = FMSK(DEFAULTS_SET, dmlBuffer(k));
    if (st == DBS_OK) {
        // Read into a value of the stored size, so that a shorter variable gets
        // the value cut to its maximum instead of being written past.
        CountedString<65> stored;
        st = DML_GETFIELD("SYSVAL", dmlBuffer(stored));
        value.cut(stored.view());
    } else if (st == DBS_NOTFOUND) {
        value.clear();
        return;
    }
    if (st != DBS_OK) FM_FATAL(17, int16_t(st), "CO_GETDEFAULT database error");
}

void CO_SETDEFAULT(TextArg value, TextArg key) {
    SysParam rec;
    rec.key = key.view();
    rec.value = value.view();
    DBMS_STATUS st = FMSK(DEFAULTS_SET, dmlBuffer(rec.key));
    if (st == DBS_OK) {
        st = value.view().empty() ? DML_ERASECURRENT() : DML_PUTFIELD("SYSVAL", dmlBuffer(rec.value));
    } else if (st == DBS_NOTFOUND) {
        st = value.view().empty() ? DBMS_STATUS(DBS_OK) : DML_STORERECORD("SYSPARAM", dmlBuffer(rec));
    }
    if (st != DBS_OK) FM_FATAL(18, int16_t(st), "CO_SETDEFAULT database error");
}

void CO_TODAY(char* date) {
    uint16_t order = DT_DATEORDER();
    REG_BLOCK r{};
    r.AX = 0x2A00;  // get date: CX year, DH month, DL day
    SY_INTERRUPT(0x21, r);
    char ymd[8];
    fourDigits(ymd, r.CX);
    twoDigits(ymd + 4, r.DX >> 8);
    twoDigits(ymd + 6, r.DX & 0xFF);
    dateFromYmd(order, std::string_view(ymd, 8), '-', date);
}

void CO_GETWORD(TextArg text, int16_t n, CountedRef word) {
    CountedString<255> s(text.view());
    int16_t pos = 0;
    ST_SKIPWHITE(s, 1, pos);
    while (n > 1 && pos != 0) {
        int16_t gap = 0;
        ST_FINDWHITE(s, pos, gap);
        ST_SKIPWHITE(s, gap, pos);
        --n;
    }
    if (pos == 0) {
        word.clear();
        return;
    }
    int16_t end = 0;
    ST_FINDWHITE(s, pos, end);
    word.cut(text.view().substr(size_t(pos - 1), size_t(end - pos)));
}

}  // namespace base
