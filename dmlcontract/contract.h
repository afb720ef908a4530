// The calling contract between the database call interface (designdb/) and the
// resident database manager (dbms/): the argument record handed over with every
// command, the signature and the offsets the interface looks for, the command
// codes and the statuses. Header only: the one place where these numbers are
// written, so that the two sides cannot drift apart.
#pragma once
#include <cstdint>

namespace dbms {

// One command's arguments, as the interface received them from its caller. A
// command uses the members its argument list names and ignores the others:
//  - name: a record type, field or set name, or two joined by a comma
//    (character count and address of the first character; no terminator);
//  - buffer: a record buffer or a field value, with its size in bytes;
//  - slot: the address of a 16-bit save slot number;
//  - count: the address of a 32-bit signed integer that receives a number.
struct CommandArgs {
    uint16_t nameCount = 0;
    const char* name = nullptr;
    void* buffer = nullptr;
    uint16_t bufferSize = 0;
    uint16_t* slot = nullptr;
    int32_t* count = nullptr;
};

// The 16 bytes the manager carries in its resident memory and the interface
// looks for: the manager's name and the name of the calling convention it
// serves, each blank-padded to 8 characters.
inline constexpr char SIGNATURE[17] = "RDMGR   NATIVE  ";
inline constexpr uint16_t SIGNATURE_SIZE = 16;

// Offsets in the two segments that the manager's interrupt vector names
// (segment A = the vector's offset word, segment B = its segment word).
inline constexpr uint16_t OFF_DATA_SEGMENT = 0xE0;  // segment A: the manager's data segment
inline constexpr uint16_t OFF_ENTRY_OFFSET = 0xE8;  // segment B: offset of the entry
inline constexpr uint16_t OFF_ENTRY_SEGMENT = 0xEA; // segment B: segment of the entry
inline constexpr uint16_t OFF_SIGNATURE = 0xF0;     // both segments: the signature

// The interrupt whose vector names the manager unless DBINIT is given another,
// and the highest number DBINIT takes.
inline constexpr uint16_t DEFAULT_INTERRUPT = 0x66;
inline constexpr uint16_t MAX_INTERRUPT = 0xFF;

// Statuses. Those callers accept: 0, 2, 11, 12, 19, 21, 22, 25, 255. The others
// are what a malformed command or a failure of the manager gets; no caller
// accepts them, so they end the program through its status check.
enum Status : uint16_t {
    ST_OK = 0,
    ST_NOSUCHSET = 2,       // the set does not exist in this database
    ST_NOSUCHRECORD = 3,    // unknown record type name
    ST_NOSUCHFIELD = 4,     // unknown field name (for the record concerned)
    ST_BADNAME = 5,         // malformed name argument (empty, too long, pair expected)
    ST_BADBUFFER = 6,       // buffer of the wrong size, value that does not fit
    ST_BADSLOT = 7,         // save slot number outside 1 to 255
    ST_NOCURRENT = 8,       // no current record / member / owner that the command needs
    ST_WRONGTYPE = 9,       // the record's type plays no such role in the set
    ST_ALREADYMEMBER = 11,
    ST_NOTMEMBER = 12,
    ST_BADARGUMENT = 14,    // an argument the command needs is missing
    ST_NOTSORTED = 16,      // a keyed find on a set that is not sorted
    ST_DBFULL = 17,
    ST_DUPLICATE = 19,
    // The set has no current owner, so there is no occurrence to work in. The
    // loader's check for physical design data finds the first member of a set
    // whose owner it has never made current, and takes this status (like 255) as
    // "no physical design data".
    ST_NOOWNER = 21,
    ST_SLOTFREE = 25,
    ST_BADINTERRUPT = 30,   // DBINIT: an interrupt number above 255
    ST_NODBMS = 60,         // DBINIT found no manager; every command while none is found
    ST_STORAGE = 90,        // the storage failed (damaged file, I/O error)
    ST_UNKNOWNCOMMAND = 99, // a command code that the manager does not carry out
    ST_NOTFOUND = 255,
};

// Command codes the manager carries out, named as the entries of the interface
// that issue them.
enum Code : uint16_t {
    C_SETSLOTLEVEL = 5,       // DML_SETSLOTLEVEL
    C_SAMEASSLOT = 6,         // DML_SAMEASSLOT
    C_STORERECORD = 8,        // DML_STORERECORD
    C_ABORT = 9,              // DML_ABORT
    C_ERASECURRENT = 16,      // DML_ERASECURRENT
    C_ERASEMEMBER = 17,       // DML_ERASEMEMBER
    C_FINDFIRST = 20,         // FFM
    C_FINDLAST = 23,          // DML_FINDLASTMEMBER
    C_FINDBYFIELD = 25,       // DML_FINDBYFIELD
    C_FINDBYKEY = 26,         // FMSK
    C_FINDNEXT = 27,          // FNM
    C_FINDPRIOR = 36,         // FPM
    C_GETMEMBER = 40,         // GETM
    C_GETOWNER = 41,          // DML_GETOWNER
    C_GETFIELD = 42,          // DML_GETFIELD
    C_GETMEMBERFIELD = 43,    // GFM
    C_GETOWNERFIELD = 44,     // GFO
    C_COUNTMEMBERS = 45,      // DML_COUNTMEMBERS
    C_CONNECTCURRENT = 50,    // DML_CONNECTCURRENT
    C_CONNECTMEMBER = 51,     // DML_CONNECTMEMBER
    C_PUTFIELD = 58,          // DML_PUTFIELD
    C_PUTMEMBERFIELD = 59,    // DML_PUTMEMBERFIELD
    C_PUTOWNERFIELD = 60,     // DML_PUTOWNERFIELD
    C_PUTRECORD = 62,         // DML_PUTRECORD
    C_PUTMEMBER = 63,         // DML_PUTMEMBER
    C_PUTOWNER = 64,          // DML_PUTOWNER
    C_REMOVEMEMBER = 65,      // DML_REMOVEMEMBER
    C_DETACHMEMBER = 66,      // DML_DETACHMEMBER
    C_REMOVEALL = 67,         // DML_REMOVEALL
    C_UNLINKMEMBER = 68,      // DML_UNLINKMEMBER
    C_SELECTMEMBER = 69,      // DML_SELECTMEMBER
    C_SELECTOWNER = 71,       // DML_SELECTOWNER
    C_RESTORECURRENT = 72,    // DML_RESTORECURRENT
    C_SETMEMBER = 74,         // DML_SETMEMBER
    C_ISMEMBER = 75,          // DML_ISMEMBER
    C_MEMBERFROMMEMBER = 76,  // SMM
    C_CLEARMEMBER = 77,       // DML_CLEARMEMBER
    C_MEMBERFROMOWNER = 78,   // SMO
    C_RESTOREMEMBER = 79,     // DML_RESTOREMEMBER
    C_SETOWNER = 80,          // DML_SETOWNER
    C_OWNERFROMMEMBER = 82,   // SOM
    C_OWNERFROMOWNER = 84,    // DML_OWNERFROMOWNER
    C_RESTOREOWNER = 85,      // DML_RESTOREOWNER
    C_SAVECURRENT = 86,       // DML_SAVECURRENT
    C_SAVEMEMBER = 87,        // DML_SAVEMEMBER
    C_SAVEOWNER = 89,         // DML_SAVEOWNER
    C_HASMEMBER = 108,        // DML_HASMEMBER
    C_TESTSLOT = 119,         // DML_TESTSLOT
};

// Whether a code has an entry in the manager's binding (1-147, 180-194,
// 512-557), and whether it is one of the twelve codes with a second entry.
inline constexpr bool isBindingCode(uint16_t code) {
    return (code >= 1 && code <= 147) || (code >= 180 && code <= 194) ||
           (code >= 512 && code <= 557);
}
inline constexpr bool hasSecondEntry(uint16_t code) {
    switch (code) {
    case 15: case 25: case 34: case 50: case 58: case 59:
    case 60: case 91: case 92: case 93: case 95: case 96:
        return true;
    default:
        return false;
    }
}

// Every code the system issues has an entry in the binding; the four commands
// whose code has a second entry are the ones the callers also reach that way.
static_assert(isBindingCode(C_SETSLOTLEVEL) && isBindingCode(C_TESTSLOT));
static_assert(hasSecondEntry(C_FINDBYFIELD) && hasSecondEntry(C_CONNECTCURRENT) &&
              hasSecondEntry(C_PUTFIELD) && hasSecondEntry(C_PUTMEMBERFIELD) &&
              hasSecondEntry(C_PUTOWNERFIELD));
static_assert(sizeof(SIGNATURE) == SIGNATURE_SIZE + 1);

}  // namespace dbms

// The statuses as the callers name them: the manager's status table and the two
// statuses of DBINIT itself. A caller's accepted set is built from these names.
using DBMS_STATUS = uint16_t;
enum : DBMS_STATUS {
    DBS_OK = dbms::ST_OK,
    DBS_NOSUCHSET = dbms::ST_NOSUCHSET,
    DBS_ALREADYMEMBER = dbms::ST_ALREADYMEMBER,
    DBS_NOTMEMBER = dbms::ST_NOTMEMBER,
    DBS_DBFULL = dbms::ST_DBFULL,
    DBS_DUPLICATE = dbms::ST_DUPLICATE,
    DBS_SLOTFREE = dbms::ST_SLOTFREE,
    DBS_BADINTERRUPT = dbms::ST_BADINTERRUPT,
    DBS_NODBMS = dbms::ST_NODBMS,
    DBS_NOTFOUND = dbms::ST_NOTFOUND,
    // What a command gets that the manager does not carry out; no caller accepts it.
    DBS_UNKNOWNCOMMAND = dbms::ST_UNKNOWNCOMMAND,
};

// The numbers the callers rely on, as the status tables give them.
static_assert(DBS_OK == 0 && DBS_NOTFOUND == 255 && DBS_NOSUCHSET == 2 &&
              DBS_ALREADYMEMBER == 11 && DBS_NOTMEMBER == 12 && DBS_DBFULL == 17 &&
              DBS_DUPLICATE == 19 && DBS_SLOTFREE == 25);
static_assert(DBS_BADINTERRUPT == 30 && DBS_NODBMS == 60);
static_assert(dbms::ST_NOOWNER == 21);
