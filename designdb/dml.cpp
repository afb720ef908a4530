// The database call interface: DBINIT finds the resident manager through its
// interrupt vector and signature; every command entry packs its arguments into
// the argument record and passes it, with its code, through DML_DISPATCH to the
// manager's far entry. Nothing is checked or converted here.
#include "designdb/dml.h"

#include "pc/mem.h"

namespace {

// The interface's four values for the life of the program.
uint16_t interruptNumber = dbms::DEFAULT_INTERRUPT;
// Read from segment A by DBINIT and handed to the manager on each dispatch; it means something
// only while managerFound is true.
uint16_t managerData = 0;
// The far address that DML_DISPATCH calls. The 0:0 it starts with is never called, because
// managerFound stays false until DBINIT has filled this in.
pc::mem::FarPtr managerEntry{0, 0};
// The gate for every command: false until a DBINIT finds both signatures, and false again after a
// later search that fails.
bool managerFound = false;

// DML_CHECKSIGNATURE: a plain byte-by-byte comparison of 16 bytes.
bool DML_CHECKSIGNATURE(uint16_t segment) {
    // Reads offsets F0h to FFh of the segment. The bound is 16 although SIGNATURE has 17 elements,
    // because the string's closing zero is not part of what the manager writes. The first
    // differing byte ends the comparison.
    for (uint16_t i = 0; i < dbms::SIGNATURE_SIZE; ++i)
        if (pc::mem::peek(segment, uint16_t(dbms::OFF_SIGNATURE + i)) != uint8_t(dbms::SIGNATURE[i]))
            return false;
    return true;
}

// The base of the argument builders. Only the count and the address are taken, so the caller's
// characters must stay in place until the command returns; the members not set here keep the
// record's zero and null defaults.
dbms::CommandArgs nameArgs(DML_NAME name) {
    dbms::CommandArgs a;
    a.nameCount = name.count;
    a.name = name.first;
    return a;
}

// Serves gets, stores and puts alike: the record does not say which way the data goes, the command
// code does.
dbms::CommandArgs nameBuffer(DML_NAME name, DML_BUFFER b) {
    dbms::CommandArgs a = nameArgs(name);
    a.buffer = b.addr;
    a.bufferSize = b.size;
    return a;
}

// For a command that works on a record without naming a set or field; the name stays null with
// count 0.
dbms::CommandArgs bufferArgs(DML_BUFFER b) {
    dbms::CommandArgs a;
    a.buffer = b.addr;
    a.bufferSize = b.size;
    return a;
}

// Passes the address of the slot number, not its value, so the caller's variable must live until
// the command returns.
dbms::CommandArgs slotArgs(uint16_t* slot) {
    dbms::CommandArgs a;
    a.slot = slot;
    return a;
}

dbms::CommandArgs nameSlot(DML_NAME name, uint16_t* slot) {
    dbms::CommandArgs a = nameArgs(name);
    a.slot = slot;
    return a;
}

}  // namespace

// Must succeed before any command can reach the manager. An n of 0 keeps the interrupt number in
// force: 66h at first, afterwards the last number that was accepted.
DBMS_STATUS DBINIT(uint16_t n) {
    if (n != 0) {
        // A number above FFh is refused before anything changes, so a manager found earlier stays
        // usable. For example, 100h returns status 30 and leaves the old interrupt number in
        // place.
        if (n > dbms::MAX_INTERRUPT) return DBS_BADINTERRUPT;
        interruptNumber = n;
    }
    // The cast loses nothing, since the number is at most FFh here. The vector is not used as a
    // code address: its two words are the segments of two separate signature blocks.
    pc::mem::FarPtr v = pc::mem::getVector(uint8_t(interruptNumber));
    uint16_t segA = v.off, segB = v.seg;
    // Both blocks must carry the signature before any of their other words are believed; an
    // interrupt vector that belongs to something else is turned away here.
    if (!DML_CHECKSIGNATURE(segB) || !DML_CHECKSIGNATURE(segA)) {
        // Unlike a bad number, a failed search also drops a manager found earlier, so later
        // commands get DBS_NODBMS instead of calling the old entry.
        managerFound = false;
        return DBS_NODBMS;
    }
    // The words come from different blocks: the data segment from E0h of segment A, the entry's
    // offset and segment from E8h and EAh of segment B. Swapping the blocks would read words that
    // the manager did not fill in for this purpose.
    managerData = pc::mem::peekWord(segA, dbms::OFF_DATA_SEGMENT);
    managerEntry = pc::mem::FarPtr{pc::mem::peekWord(segB, dbms::OFF_ENTRY_OFFSET),
                                   pc::mem::peekWord(segB, dbms::OFF_ENTRY_SEGMENT)};
    // Set last, once the data segment and the entry are both in place, because DML_DISPATCH relies
    // on this flag alone.
    managerFound = true;
    return DBS_OK;
}

// The record is passed by address, and the command entries build it as a temporary that lives
// until this call returns. The manager therefore has to finish with it during the call.
DBMS_STATUS DML_DISPATCH(uint16_t code, const dbms::CommandArgs& args) {
    if (!managerFound) return DBS_NODBMS;
    return pc::mem::farCall(managerEntry, code, managerData, &args);
}

DBMS_STATUS DML_COMMAND(uint16_t code, const dbms::CommandArgs& args) {
    // Tested before the code, so a missing manager takes precedence: code 150 gives 60 while no
    // manager is found, and 99 once there is one, as it lies between the ranges 1-147 and 180-194.
    if (!managerFound) return DBS_NODBMS;
    if (!dbms::isBindingCode(code)) return DBS_UNKNOWNCOMMAND;
    return DML_DISPATCH(code, args);
}

DBMS_STATUS DML_COMMAND2(uint16_t code, const dbms::CommandArgs& args) {
    if (!managerFound) return DBS_NODBMS;
    // A narrower test than that of DML_COMMAND: code 25 passes both, while code 20 passes there
    // and gets DBS_UNKNOWNCOMMAND here.
    if (!dbms::hasSecondEntry(code)) return DBS_UNKNOWNCOMMAND;
    return DML_DISPATCH(code, args);
}

// ---- The commands the system issues, one entry each.

DBMS_STATUS DML_SETSLOTLEVEL(uint16_t* slot) {
    return DML_DISPATCH(dbms::C_SETSLOTLEVEL, slotArgs(slot));
}
DBMS_STATUS DML_SAMEASSLOT(uint16_t* slot) {
    return DML_DISPATCH(dbms::C_SAMEASSLOT, slotArgs(slot));
}
DBMS_STATUS DML_STORERECORD(DML_NAME recordType, DML_BUFFER buffer) {
    return DML_DISPATCH(dbms::C_STORERECORD, nameBuffer(recordType, buffer));
}
// The command takes no arguments, but the manager's entry refuses a null record, so an empty one
// is passed.
DBMS_STATUS DML_ABORT() { return DML_DISPATCH(dbms::C_ABORT, dbms::CommandArgs{}); }
DBMS_STATUS DML_ERASECURRENT() { return DML_DISPATCH(dbms::C_ERASECURRENT, dbms::CommandArgs{}); }
DBMS_STATUS DML_ERASEMEMBER(DML_NAME set) {
    return DML_DISPATCH(dbms::C_ERASEMEMBER, nameArgs(set));
}
DBMS_STATUS FFM(DML_NAME set) { return DML_DISPATCH(dbms::C_FINDFIRST, nameArgs(set)); }
DBMS_STATUS DML_FINDLASTMEMBER(DML_NAME set) {
    return DML_DISPATCH(dbms::C_FINDLAST, nameArgs(set));
}
// The pair travels as one name and is not split here: "DSNAME,DSNAMES" goes over with a count of
// 14, comma included.
DBMS_STATUS DML_FINDBYFIELD(DML_NAME fieldAndSet, DML_BUFFER value) {
    return DML_DISPATCH(dbms::C_FINDBYFIELD, nameBuffer(fieldAndSet, value));
}
DBMS_STATUS FMSK(DML_NAME set, DML_BUFFER keyValue) {
    return DML_DISPATCH(dbms::C_FINDBYKEY, nameBuffer(set, keyValue));
}
DBMS_STATUS FNM(DML_NAME set) { return DML_DISPATCH(dbms::C_FINDNEXT, nameArgs(set)); }
DBMS_STATUS FPM(DML_NAME set) { return DML_DISPATCH(dbms::C_FINDPRIOR, nameArgs(set)); }
DBMS_STATUS GETM(DML_NAME set, DML_BUFFER buffer) {
    return DML_DISPATCH(dbms::C_GETMEMBER, nameBuffer(set, buffer));
}
DBMS_STATUS DML_GETOWNER(DML_NAME set, DML_BUFFER buffer) {
    return DML_DISPATCH(dbms::C_GETOWNER, nameBuffer(set, buffer));
}
DBMS_STATUS DML_GETFIELD(DML_NAME field, DML_BUFFER value) {
    return DML_DISPATCH(dbms::C_GETFIELD, nameBuffer(field, value));
}
DBMS_STATUS GFM(DML_NAME fieldAndSet, DML_BUFFER value) {
    return DML_DISPATCH(dbms::C_GETMEMBERFIELD, nameBuffer(fieldAndSet, value));
}
DBMS_STATUS GFO(DML_NAME fieldAndSet, DML_BUFFER value) {
    return DML_DISPATCH(dbms::C_GETOWNERFIELD, nameBuffer(fieldAndSet, value));
}
// The only entry that fills the count member, so it completes the record by hand instead of
// through a builder.
DBMS_STATUS DML_COUNTMEMBERS(DML_NAME set, int32_t* count) {
    dbms::CommandArgs a = nameArgs(set);
    a.count = count;
    return DML_DISPATCH(dbms::C_COUNTMEMBERS, a);
}
DBMS_STATUS DML_CONNECTCURRENT(DML_NAME set) {
    return DML_DISPATCH(dbms::C_CONNECTCURRENT, nameArgs(set));
}
DBMS_STATUS DML_CONNECTMEMBER(DML_NAME set) {
    return DML_DISPATCH(dbms::C_CONNECTMEMBER, nameArgs(set));
}
DBMS_STATUS DML_PUTFIELD(DML_NAME field, DML_BUFFER value) {
    return DML_DISPATCH(dbms::C_PUTFIELD, nameBuffer(field, value));
}
DBMS_STATUS DML_PUTMEMBERFIELD(DML_NAME fieldAndSet, DML_BUFFER value) {
    return DML_DISPATCH(dbms::C_PUTMEMBERFIELD, nameBuffer(fieldAndSet, value));
}
DBMS_STATUS DML_PUTOWNERFIELD(DML_NAME fieldAndSet, DML_BUFFER value) {
    return DML_DISPATCH(dbms::C_PUTOWNERFIELD, nameBuffer(fieldAndSet, value));
}
// Names no record type, so the buffer's address and size are all the manager receives from the
// caller.
DBMS_STATUS DML_PUTRECORD(DML_BUFFER buffer) {
    return DML_DISPATCH(dbms::C_PUTRECORD, bufferArgs(buffer));
}
DBMS_STATUS DML_PUTMEMBER(DML_NAME set, DML_BUFFER buffer) {
    return DML_DISPATCH(dbms::C_PUTMEMBER, nameBuffer(set, buffer));
}
DBMS_STATUS DML_PUTOWNER(DML_NAME set, DML_BUFFER buffer) {
    return DML_DISPATCH(dbms::C_PUTOWNER, nameBuffer(set, buffer));
}
DBMS_STATUS DML_REMOVEMEMBER(DML_NAME set) {
    return DML_DISPATCH(dbms::C_REMOVEMEMBER, nameArgs(set));
}
DBMS_STATUS DML_DETACHMEMBER(DML_NAME set) {
    return DML_DISPATCH(dbms::C_DETACHMEMBER, nameArgs(set));
}
DBMS_STATUS DML_REMOVEALL(DML_NAME set) { return DML_DISPATCH(dbms::C_REMOVEALL, nameArgs(set)); }
DBMS_STATUS DML_UNLINKMEMBER(DML_NAME set) {
    return DML_DISPATCH(dbms::C_UNLINKMEMBER, nameArgs(set));
}
DBMS_STATUS DML_SELECTMEMBER(DML_NAME set) {
    return DML_DISPATCH(dbms::C_SELECTMEMBER, nameArgs(set));
}
DBMS_STATUS DML_SELECTOWNER(DML_NAME set) {
    return DML_DISPATCH(dbms::C_SELECTOWNER, nameArgs(set));
}
DBMS_STATUS DML_RESTORECURRENT(uint16_t* slot) {
    return DML_DISPATCH(dbms::C_RESTORECURRENT, slotArgs(slot));
}
DBMS_STATUS DML_SETMEMBER(DML_NAME set) { return DML_DISPATCH(dbms::C_SETMEMBER, nameArgs(set)); }
DBMS_STATUS DML_ISMEMBER(DML_NAME set) { return DML_DISPATCH(dbms::C_ISMEMBER, nameArgs(set)); }
DBMS_STATUS SMM(DML_NAME set1AndSet2) {
    return DML_DISPATCH(dbms::C_MEMBERFROMMEMBER, nameArgs(set1AndSet2));
}
DBMS_STATUS DML_CLEARMEMBER(DML_NAME set) {
    return DML_DISPATCH(dbms::C_CLEARMEMBER, nameArgs(set));
}
DBMS_STATUS SMO(DML_NAME set1AndSet2) {
    return DML_DISPATCH(dbms::C_MEMBERFROMOWNER, nameArgs(set1AndSet2));
}
// Restoring and saving pack the same record, a set name and a slot address; only the command code
// tells the manager which of the two is meant.
DBMS_STATUS DML_RESTOREMEMBER(DML_NAME set, uint16_t* slot) {
    return DML_DISPATCH(dbms::C_RESTOREMEMBER, nameSlot(set, slot));
}
DBMS_STATUS DML_SETOWNER(DML_NAME set) { return DML_DISPATCH(dbms::C_SETOWNER, nameArgs(set)); }
DBMS_STATUS SOM(DML_NAME set1AndSet2) {
    return DML_DISPATCH(dbms::C_OWNERFROMMEMBER, nameArgs(set1AndSet2));
}
DBMS_STATUS DML_OWNERFROMOWNER(DML_NAME set1AndSet2) {
    return DML_DISPATCH(dbms::C_OWNERFROMOWNER, nameArgs(set1AndSet2));
}
DBMS_STATUS DML_RESTOREOWNER(DML_NAME set, uint16_t* slot) {
    return DML_DISPATCH(dbms::C_RESTOREOWNER, nameSlot(set, slot));
}
DBMS_STATUS DML_SAVECURRENT(uint16_t* slot) {
    return DML_DISPATCH(dbms::C_SAVECURRENT, slotArgs(slot));
}
DBMS_STATUS DML_SAVEMEMBER(DML_NAME set, uint16_t* slot) {
    return DML_DISPATCH(dbms::C_SAVEMEMBER, nameSlot(set, slot));
}
DBMS_STATUS DML_SAVEOWNER(DML_NAME set, uint16_t* slot) {
    return DML_DISPATCH(dbms::C_SAVEOWNER, nameSlot(set, slot));
}
DBMS_STATUS DML_HASMEMBER(DML_NAME set) { return DML_DISPATCH(dbms::C_HASMEMBER, nameArgs(set)); }
DBMS_STATUS DML_TESTSLOT(uint16_t* slot) { return DML_DISPATCH(dbms::C_TESTSLOT, slotArgs(slot)); }
