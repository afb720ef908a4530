// The database call interface: the only way from the programs to the resident
// design database manager. DBINIT finds the manager through an interrupt vector
// and its 16-byte signature; every command entry hands its command code and the
// caller's arguments, as they stand, to the manager and returns its status. The
// interface checks nothing, copies nothing and never looks at a status: callers
// check it at once (DBCHECK / DBCHECKX).
#pragma once
#include <cstdint>
#include <string_view>

#include "dbms/abi.h"

using DBMS_STATUS = uint16_t;

// A record type, field or set name (at most 8 characters), or two joined by a
// comma ("DSNAME,DSNAMES", "DSLINKS,DSNAMES"): a character count and the address
// of the first character; no length byte, no terminator.
struct DML_NAME {
    uint16_t count;
    const char* first;
    DML_NAME(const char* s) : count(uint16_t(std::string_view(s).size())), first(s) {}  // NOLINT
    DML_NAME(std::string_view s) : count(uint16_t(s.size())), first(s.data()) {}         // NOLINT
    DML_NAME(uint16_t n, const char* p) : count(n), first(p) {}
};

// A record buffer (store, replace, get) or a field value (counted string, word
// or character in its stored form), with its size in bytes so that a get never
// writes past the caller's buffer.
struct DML_BUFFER {
    void* addr;
    uint16_t size;
};
template <class T>
inline DML_BUFFER dmlBuffer(T& object) { return DML_BUFFER{&object, uint16_t(sizeof(T))}; }

// Statuses callers tell apart.
enum : DBMS_STATUS {
    DBS_OK = 0,
    DBS_NOSUCHSET = 2,
    DBS_ALREADYMEMBER = 11,
    DBS_NOTMEMBER = 12,
    DBS_DBFULL = 17,
    DBS_DUPLICATE = 19,
    DBS_SLOTFREE = 25,
    DBS_BADINTERRUPT = 30,
    DBS_NODBMS = 60,
    DBS_NOTFOUND = 255,
    // What a command gets that the manager does not carry out; no caller accepts it.
    DBS_UNKNOWNCOMMAND = dbms::ST_UNKNOWNCOMMAND,
};

DBMS_STATUS DBINIT(uint16_t interruptNumber);

// The common tail of every command entry: hands the code, the manager's data
// segment and the argument record to the manager's entry; 60 while no manager
// has been found.
DBMS_STATUS DML_DISPATCH(uint16_t code, const dbms::CommandArgs& args);

// The generic entry for any code of the manager's binding (1-147, 180-194,
// 512-557): the arguments as the argument record holds them. A code outside the
// binding has no entry and gets DBS_UNKNOWNCOMMAND. DML_COMMAND2 is the second
// entry of the twelve codes that have two (15, 25, 34, 50, 58, 59, 60, 91, 92,
// 93, 95, 96); it passes the same code.
DBMS_STATUS DML_COMMAND(uint16_t code, const dbms::CommandArgs& args);
DBMS_STATUS DML_COMMAND2(uint16_t code, const dbms::CommandArgs& args);

// The 48 commands the system issues (code in the comment). Slot arguments are
// the address of a 16-bit slot number (1..255); counts the address of a 32-bit
// signed integer.
DBMS_STATUS DML_SETSLOTLEVEL(uint16_t* slot);                         // 5
DBMS_STATUS DML_SAMEASSLOT(uint16_t* slot);                           // 6
DBMS_STATUS DML_STORERECORD(DML_NAME recordType, DML_BUFFER buffer);  // 8
DBMS_STATUS DML_ABORT();                                              // 9
DBMS_STATUS DML_ERASECURRENT();                                       // 16
DBMS_STATUS DML_ERASEMEMBER(DML_NAME set);                            // 17
DBMS_STATUS FFM(DML_NAME set);                                        // 20
DBMS_STATUS DML_FINDLASTMEMBER(DML_NAME set);                         // 23
DBMS_STATUS DML_FINDBYFIELD(DML_NAME fieldAndSet, DML_BUFFER value);  // 25
DBMS_STATUS FMSK(DML_NAME set, DML_BUFFER keyValue);                  // 26
DBMS_STATUS FNM(DML_NAME set);                                        // 27
DBMS_STATUS FPM(DML_NAME set);                                        // 36
DBMS_STATUS GETM(DML_NAME set, DML_BUFFER buffer);                    // 40
DBMS_STATUS DML_GETOWNER(DML_NAME set, DML_BUFFER buffer);            // 41
DBMS_STATUS DML_GETFIELD(DML_NAME field, DML_BUFFER value);           // 42
DBMS_STATUS GFM(DML_NAME fieldAndSet, DML_BUFFER value);              // 43
DBMS_STATUS GFO(DML_NAME fieldAndSet, DML_BUFFER value);              // 44
DBMS_STATUS DML_COUNTMEMBERS(DML_NAME set, int32_t* count);           // 45
DBMS_STATUS DML_CONNECTCURRENT(DML_NAME set);                         // 50
DBMS_STATUS DML_CONNECTMEMBER(DML_NAME set);                          // 51
DBMS_STATUS DML_PUTFIELD(DML_NAME field, DML_BUFFER value);           // 58
DBMS_STATUS DML_PUTMEMBERFIELD(DML_NAME fieldAndSet, DML_BUFFER value);  // 59
DBMS_STATUS DML_PUTOWNERFIELD(DML_NAME fieldAndSet, DML_BUFFER value);   // 60
DBMS_STATUS DML_PUTRECORD(DML_BUFFER buffer);                         // 62
DBMS_STATUS DML_PUTMEMBER(DML_NAME set, DML_BUFFER buffer);           // 63
DBMS_STATUS DML_PUTOWNER(DML_NAME set, DML_BUFFER buffer);            // 64
DBMS_STATUS DML_REMOVEMEMBER(DML_NAME set);                           // 65
DBMS_STATUS DML_DETACHMEMBER(DML_NAME set);                           // 66
DBMS_STATUS DML_REMOVEALL(DML_NAME set);                              // 67
DBMS_STATUS DML_UNLINKMEMBER(DML_NAME set);                           // 68
DBMS_STATUS DML_SELECTMEMBER(DML_NAME set);                           // 69
DBMS_STATUS DML_SELECTOWNER(DML_NAME set);                            // 71
DBMS_STATUS DML_RESTORECURRENT(uint16_t* slot);                       // 72
DBMS_STATUS DML_SETMEMBER(DML_NAME set);                              // 74
DBMS_STATUS DML_ISMEMBER(DML_NAME set);                               // 75
DBMS_STATUS SMM(DML_NAME set1AndSet2);                                // 76
DBMS_STATUS DML_CLEARMEMBER(DML_NAME set);                            // 77
DBMS_STATUS SMO(DML_NAME set1AndSet2);                                // 78
DBMS_STATUS DML_RESTOREMEMBER(DML_NAME set, uint16_t* slot);          // 79
DBMS_STATUS DML_SETOWNER(DML_NAME set);                               // 80
DBMS_STATUS SOM(DML_NAME set1AndSet2);                                // 82
DBMS_STATUS DML_OWNERFROMOWNER(DML_NAME set1AndSet2);                 // 84
DBMS_STATUS DML_RESTOREOWNER(DML_NAME set, uint16_t* slot);           // 85
DBMS_STATUS DML_SAVECURRENT(uint16_t* slot);                          // 86
DBMS_STATUS DML_SAVEMEMBER(DML_NAME set, uint16_t* slot);             // 87
DBMS_STATUS DML_SAVEOWNER(DML_NAME set, uint16_t* slot);              // 89
DBMS_STATUS DML_HASMEMBER(DML_NAME set);                              // 108
DBMS_STATUS DML_TESTSLOT(uint16_t* slot);                             // 119
