// The database call interface: the only way from the programs to the resident
// design database manager. DBINIT finds the manager through an interrupt vector
// and its 16-byte signature; every command entry hands its command code and the
// caller's arguments, as they stand, to the manager and returns its status. The
// interface checks nothing, copies nothing and never looks at a status: callers
// check it at once (DBCHECK / DBCHECKX).
#pragma once
#include <cstdint>
#include <string_view>

#include "dmlcontract/contract.h"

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

// DBMS_STATUS and the statuses callers tell apart (DBS_OK, DBS_NOTFOUND, ...)
// are the contract's.

DBMS_STATUS DBINIT(uint16_t interruptNumber);

// The common tail of every command entry: hands the code, the manager's data
// segment and the argument record to the manager's entry; DBS_NODBMS while no
// manager has been found.
DBMS_STATUS DML_DISPATCH(uint16_t code, const dbms::CommandArgs& args);

// The generic entry for any code of the manager's binding (dbms::isBindingCode):
// the arguments as the argument record holds them. A code outside the binding
// has no entry and gets DBS_UNKNOWNCOMMAND. DML_COMMAND2 is the second entry of
// the twelve codes that have two (dbms::hasSecondEntry); it passes the same code.
DBMS_STATUS DML_COMMAND(uint16_t code, const dbms::CommandArgs& args);
DBMS_STATUS DML_COMMAND2(uint16_t code, const dbms::CommandArgs& args);

// The commands the system issues, one entry each (their codes are the
// contract's dbms::C_ names). Slot arguments are the address of a 16-bit save
// slot number; counts the address of a 32-bit signed integer.
DBMS_STATUS DML_SETSLOTLEVEL(uint16_t* slot);
DBMS_STATUS DML_SAMEASSLOT(uint16_t* slot);
DBMS_STATUS DML_STORERECORD(DML_NAME recordType, DML_BUFFER buffer);
DBMS_STATUS DML_ABORT();
DBMS_STATUS DML_ERASECURRENT();
DBMS_STATUS DML_ERASEMEMBER(DML_NAME set);
DBMS_STATUS FFM(DML_NAME set);
DBMS_STATUS DML_FINDLASTMEMBER(DML_NAME set);
DBMS_STATUS DML_FINDBYFIELD(DML_NAME fieldAndSet, DML_BUFFER value);
DBMS_STATUS FMSK(DML_NAME set, DML_BUFFER keyValue);
DBMS_STATUS FNM(DML_NAME set);
DBMS_STATUS FPM(DML_NAME set);
DBMS_STATUS GETM(DML_NAME set, DML_BUFFER buffer);
DBMS_STATUS DML_GETOWNER(DML_NAME set, DML_BUFFER buffer);
DBMS_STATUS DML_GETFIELD(DML_NAME field, DML_BUFFER value);
DBMS_STATUS GFM(DML_NAME fieldAndSet, DML_BUFFER value);
DBMS_STATUS GFO(DML_NAME fieldAndSet, DML_BUFFER value);
DBMS_STATUS DML_COUNTMEMBERS(DML_NAME set, int32_t* count);
DBMS_STATUS DML_CONNECTCURRENT(DML_NAME set);
DBMS_STATUS DML_CONNECTMEMBER(DML_NAME set);
DBMS_STATUS DML_PUTFIELD(DML_NAME field, DML_BUFFER value);
DBMS_STATUS DML_PUTMEMBERFIELD(DML_NAME fieldAndSet, DML_BUFFER value);
DBMS_STATUS DML_PUTOWNERFIELD(DML_NAME fieldAndSet, DML_BUFFER value);
DBMS_STATUS DML_PUTRECORD(DML_BUFFER buffer);
DBMS_STATUS DML_PUTMEMBER(DML_NAME set, DML_BUFFER buffer);
DBMS_STATUS DML_PUTOWNER(DML_NAME set, DML_BUFFER buffer);
DBMS_STATUS DML_REMOVEMEMBER(DML_NAME set);
DBMS_STATUS DML_DETACHMEMBER(DML_NAME set);
DBMS_STATUS DML_REMOVEALL(DML_NAME set);
DBMS_STATUS DML_UNLINKMEMBER(DML_NAME set);
DBMS_STATUS DML_SELECTMEMBER(DML_NAME set);
DBMS_STATUS DML_SELECTOWNER(DML_NAME set);
DBMS_STATUS DML_RESTORECURRENT(uint16_t* slot);
DBMS_STATUS DML_SETMEMBER(DML_NAME set);
DBMS_STATUS DML_ISMEMBER(DML_NAME set);
DBMS_STATUS SMM(DML_NAME set1AndSet2);
DBMS_STATUS DML_CLEARMEMBER(DML_NAME set);
DBMS_STATUS SMO(DML_NAME set1AndSet2);
DBMS_STATUS DML_RESTOREMEMBER(DML_NAME set, uint16_t* slot);
DBMS_STATUS DML_SETOWNER(DML_NAME set);
DBMS_STATUS SOM(DML_NAME set1AndSet2);
DBMS_STATUS DML_OWNERFROMOWNER(DML_NAME set1AndSet2);
DBMS_STATUS DML_RESTOREOWNER(DML_NAME set, uint16_t* slot);
DBMS_STATUS DML_SAVECURRENT(uint16_t* slot);
DBMS_STATUS DML_SAVEMEMBER(DML_NAME set, uint16_t* slot);
DBMS_STATUS DML_SAVEOWNER(DML_NAME set, uint16_t* slot);
DBMS_STATUS DML_HASMEMBER(DML_NAME set);
DBMS_STATUS DML_TESTSLOT(uint16_t* slot);
