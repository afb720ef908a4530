// The argument record that the database call interface hands to the resident
// manager with every command, and the statuses of the manager that callers tell
// apart. Shared by the interface (designdb/) and the manager (dbms/); header
// only, so the interface needs nothing else of the manager.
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

// Offsets in the two segments that the manager's interrupt vector names
// (segment A = the vector's offset word, segment B = its segment word).
inline constexpr uint16_t OFF_DATA_SEGMENT = 0xE0;  // segment A: the manager's data segment
inline constexpr uint16_t OFF_ENTRY_OFFSET = 0xE8;  // segment B: offset of the entry
inline constexpr uint16_t OFF_ENTRY_SEGMENT = 0xEA; // segment B: segment of the entry
inline constexpr uint16_t OFF_SIGNATURE = 0xF0;     // both segments: the signature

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
    ST_STORAGE = 90,        // the storage failed (damaged file, I/O error)
    ST_UNKNOWNCOMMAND = 99, // a command code that the manager does not carry out
    ST_NOTFOUND = 255,
};

// Command codes the manager carries out.
enum Code : uint16_t {
    C_SETSLOTLEVEL = 5,
    C_SAMEASSLOT = 6,
    C_STORERECORD = 8,
    C_ABORT = 9,
    C_ERASECURRENT = 16,
    C_ERASEMEMBER = 17,
    C_FINDFIRST = 20,
    C_FINDLAST = 23,
    C_FINDBYFIELD = 25,
    C_FINDBYKEY = 26,
    C_FINDNEXT = 27,
    C_FINDPRIOR = 36,
    C_GETMEMBER = 40,
    C_GETOWNER = 41,
    C_GETFIELD = 42,
    C_GETMEMBERFIELD = 43,
    C_GETOWNERFIELD = 44,
    C_COUNTMEMBERS = 45,
    C_CONNECTCURRENT = 50,
    C_CONNECTMEMBER = 51,
    C_PUTFIELD = 58,
    C_PUTMEMBERFIELD = 59,
    C_PUTOWNERFIELD = 60,
    C_PUTRECORD = 62,
    C_PUTMEMBER = 63,
    C_PUTOWNER = 64,
    C_REMOVEMEMBER = 65,
    C_DETACHMEMBER = 66,
    C_REMOVEALL = 67,
    C_UNLINKMEMBER = 68,
    C_SELECTMEMBER = 69,
    C_SELECTOWNER = 71,
    C_RESTORECURRENT = 72,
    C_SETMEMBER = 74,
    C_ISMEMBER = 75,
    C_MEMBERFROMMEMBER = 76,
    C_CLEARMEMBER = 77,
    C_MEMBERFROMOWNER = 78,
    C_RESTOREMEMBER = 79,
    C_SETOWNER = 80,
    C_OWNERFROMMEMBER = 82,
    C_OWNERFROMOWNER = 84,
    C_RESTOREOWNER = 85,
    C_SAVECURRENT = 86,
    C_SAVEMEMBER = 87,
    C_SAVEOWNER = 89,
    C_HASMEMBER = 108,
    C_TESTSLOT = 119,
};

// Whether a code has an entry in the manager's binding (1-147, 180-194,
// 512-557), and whether it is one of the twelve codes with a second entry.
inline bool isBindingCode(uint16_t code) {
    return (code >= 1 && code <= 147) || (code >= 180 && code <= 194) ||
           (code >= 512 && code <= 557);
}
inline bool hasSecondEntry(uint16_t code) {
    switch (code) {
    case 15: case 25: case 34: case 50: case 58: case 59:
    case 60: case 91: case 92: case 93: case 95: case 96:
        return true;
    default:
        return false;
    }
}

}  // namespace dbms
