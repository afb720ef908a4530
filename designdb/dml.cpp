// The database call interface: DBINIT finds the resident manager through its
// interrupt vector and signature; every command entry packs its arguments into
// the argument record and passes it, with its code, through DML_DISPATCH to the
// manager's far entry. Nothing is checked or converted here.
#include "designdb/dml.h"

#include "pc/mem.h"

namespace {

// The interface's four values for the life of the program.
uint16_t interruptNumber = 0x66;
uint16_t managerData = 0;
pc::mem::FarPtr managerEntry{0, 0};
bool managerFound = false;

// DML_CHECKSIGNATURE: a plain byte-by-byte comparison of 16 bytes.
bool DML_CHECKSIGNATURE(uint16_t segment) {
    for (uint16_t i = 0; i < 16; ++i)
        if (pc::mem::peek(segment, uint16_t(dbms::OFF_SIGNATURE + i)) != uint8_t(dbms::SIGNATURE[i]))
            return false;
    return true;
}

dbms::CommandArgs nameArgs(DML_NAME name) {
    dbms::CommandArgs a;
    a.nameCount = name.count;
    a.name = name.first;
    return a;
}

dbms::CommandArgs nameBuffer(DML_NAME name, DML_BUFFER b) {
    dbms::CommandArgs a = nameArgs(name);
    a.buffer = b.addr;
    a.bufferSize = b.size;
    return a;
}

dbms::CommandArgs bufferArgs(DML_BUFFER b) {
    dbms::CommandArgs a;
    a.buffer = b.addr;
    a.bufferSize = b.size;
    return a;
}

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

DBMS_STATUS DBINIT(uint16_t n) {
    if (n != 0) {
        if (n > 255) return DBS_BADINTERRUPT;
        interruptNumber = n;
    }
    pc::mem::FarPtr v = pc::mem::getVector(uint8_t(interruptNumber));
    uint16_t segA = v.off, segB = v.seg;
    if (!DML_CHECKSIGNATURE(segB) || !DML_CHECKSIGNATURE(segA)) {
        managerFound = false;
        return DBS_NODBMS;
    }
    managerData = pc::mem::peekWord(segA, dbms::OFF_DATA_SEGMENT);
    managerEntry = pc::mem::FarPtr{pc::mem::peekWord(segB, dbms::OFF_ENTRY_OFFSET),
                                   pc::mem::peekWord(segB, dbms::OFF_ENTRY_SEGMENT)};
    managerFound = true;
    return DBS_OK;
}

DBMS_STATUS DML_DISPATCH(uint16_t code, const dbms::CommandArgs& args) {
    if (!managerFound) return DBS_NODBMS;
    return pc::mem::farCall(managerEntry, code, managerData, &args);
}

DBMS_STATUS DML_COMMAND(uint16_t code, const dbms::CommandArgs& args) {
    if (!managerFound) return DBS_NODBMS;
    if (!dbms::isBindingCode(code)) return DBS_UNKNOWNCOMMAND;
    return DML_DISPATCH(code, args);
}

DBMS_STATUS DML_COMMAND2(uint16_t code, const dbms::CommandArgs& args) {
    if (!managerFound) return DBS_NODBMS;
    if (!dbms::hasSecondEntry(code)) return DBS_UNKNOWNCOMMAND;
    return DML_DISPATCH(code, args);
}

// ---- The commands the system issues, one entry each.

DBMS_STATUS DML_SETSLOTLEVEL(uint16_t* slot) { return DML_DISPATCH(5, slotArgs(slot)); }
DBMS_STATUS DML_SAMEASSLOT(uint16_t* slot) { return DML_DISPATCH(6, slotArgs(slot)); }
DBMS_STATUS DML_STORERECORD(DML_NAME recordType, DML_BUFFER buffer) {
    return DML_DISPATCH(8, nameBuffer(recordType, buffer));
}
DBMS_STATUS DML_ABORT() { return DML_DISPATCH(9, dbms::CommandArgs{}); }
DBMS_STATUS DML_ERASECURRENT() { return DML_DISPATCH(16, dbms::CommandArgs{}); }
DBMS_STATUS DML_ERASEMEMBER(DML_NAME set) { return DML_DISPATCH(17, nameArgs(set)); }
DBMS_STATUS FFM(DML_NAME set) { return DML_DISPATCH(20, nameArgs(set)); }
DBMS_STATUS DML_FINDLASTMEMBER(DML_NAME set) { return DML_DISPATCH(23, nameArgs(set)); }
DBMS_STATUS DML_FINDBYFIELD(DML_NAME fieldAndSet, DML_BUFFER value) {
    return DML_DISPATCH(25, nameBuffer(fieldAndSet, value));
}
DBMS_STATUS FMSK(DML_NAME set, DML_BUFFER keyValue) { return DML_DISPATCH(26, nameBuffer(set, keyValue)); }
DBMS_STATUS FNM(DML_NAME set) { return DML_DISPATCH(27, nameArgs(set)); }
DBMS_STATUS FPM(DML_NAME set) { return DML_DISPATCH(36, nameArgs(set)); }
DBMS_STATUS GETM(DML_NAME set, DML_BUFFER buffer) { return DML_DISPATCH(40, nameBuffer(set, buffer)); }
DBMS_STATUS DML_GETOWNER(DML_NAME set, DML_BUFFER buffer) {
    return DML_DISPATCH(41, nameBuffer(set, buffer));
}
DBMS_STATUS DML_GETFIELD(DML_NAME field, DML_BUFFER value) {
    return DML_DISPATCH(42, nameBuffer(field, value));
}
DBMS_STATUS GFM(DML_NAME fieldAndSet, DML_BUFFER value) {
    return DML_DISPATCH(43, nameBuffer(fieldAndSet, value));
}
DBMS_STATUS GFO(DML_NAME fieldAndSet, DML_BUFFER value) {
    return DML_DISPATCH(44, nameBuffer(fieldAndSet, value));
}
DBMS_STATUS DML_COUNTMEMBERS(DML_NAME set, int32_t* count) {
    dbms::CommandArgs a = nameArgs(set);
    a.count = count;
    return DML_DISPATCH(45, a);
}
DBMS_STATUS DML_CONNECTCURRENT(DML_NAME set) { return DML_DISPATCH(50, nameArgs(set)); }
DBMS_STATUS DML_CONNECTMEMBER(DML_NAME set) { return DML_DISPATCH(51, nameArgs(set)); }
DBMS_STATUS DML_PUTFIELD(DML_NAME field, DML_BUFFER value) {
    return DML_DISPATCH(58, nameBuffer(field, value));
}
DBMS_STATUS DML_PUTMEMBERFIELD(DML_NAME fieldAndSet, DML_BUFFER value) {
    return DML_DISPATCH(59, nameBuffer(fieldAndSet, value));
}
DBMS_STATUS DML_PUTOWNERFIELD(DML_NAME fieldAndSet, DML_BUFFER value) {
    return DML_DISPATCH(60, nameBuffer(fieldAndSet, value));
}
DBMS_STATUS DML_PUTRECORD(DML_BUFFER buffer) { return DML_DISPATCH(62, bufferArgs(buffer)); }
DBMS_STATUS DML_PUTMEMBER(DML_NAME set, DML_BUFFER buffer) {
    return DML_DISPATCH(63, nameBuffer(set, buffer));
}
DBMS_STATUS DML_PUTOWNER(DML_NAME set, DML_BUFFER buffer) {
    return DML_DISPATCH(64, nameBuffer(set, buffer));
}
DBMS_STATUS DML_REMOVEMEMBER(DML_NAME set) { return DML_DISPATCH(65, nameArgs(set)); }
DBMS_STATUS DML_DETACHMEMBER(DML_NAME set) { return DML_DISPATCH(66, nameArgs(set)); }
DBMS_STATUS DML_REMOVEALL(DML_NAME set) { return DML_DISPATCH(67, nameArgs(set)); }
DBMS_STATUS DML_UNLINKMEMBER(DML_NAME set) { return DML_DISPATCH(68, nameArgs(set)); }
DBMS_STATUS DML_SELECTMEMBER(DML_NAME set) { return DML_DISPATCH(69, nameArgs(set)); }
DBMS_STATUS DML_SELECTOWNER(DML_NAME set) { return DML_DISPATCH(71, nameArgs(set)); }
DBMS_STATUS DML_RESTORECURRENT(uint16_t* slot) { return DML_DISPATCH(72, slotArgs(slot)); }
DBMS_STATUS DML_SETMEMBER(DML_NAME set) { return DML_DISPATCH(74, nameArgs(set)); }
DBMS_STATUS DML_ISMEMBER(DML_NAME set) { return DML_DISPATCH(75, nameArgs(set)); }
DBMS_STATUS SMM(DML_NAME set1AndSet2) { return DML_DISPATCH(76, nameArgs(set1AndSet2)); }
DBMS_STATUS DML_CLEARMEMBER(DML_NAME set) { return DML_DISPATCH(77, nameArgs(set)); }
DBMS_STATUS SMO(DML_NAME set1AndSet2) { return DML_DISPATCH(78, nameArgs(set1AndSet2)); }
DBMS_STATUS DML_RESTOREMEMBER(DML_NAME set, uint16_t* slot) {
    return DML_DISPATCH(79, nameSlot(set, slot));
}
DBMS_STATUS DML_SETOWNER(DML_NAME set) { return DML_DISPATCH(80, nameArgs(set)); }
DBMS_STATUS SOM(DML_NAME set1AndSet2) { return DML_DISPATCH(82, nameArgs(set1AndSet2)); }
DBMS_STATUS DML_OWNERFROMOWNER(DML_NAME set1AndSet2) { return DML_DISPATCH(84, nameArgs(set1AndSet2)); }
DBMS_STATUS DML_RESTOREOWNER(DML_NAME set, uint16_t* slot) {
    return DML_DISPATCH(85, nameSlot(set, slot));
}
DBMS_STATUS DML_SAVECURRENT(uint16_t* slot) { return DML_DISPATCH(86, slotArgs(slot)); }
DBMS_STATUS DML_SAVEMEMBER(DML_NAME set, uint16_t* slot) { return DML_DISPATCH(87, nameSlot(set, slot)); }
DBMS_STATUS DML_SAVEOWNER(DML_NAME set, uint16_t* slot) { return DML_DISPATCH(89, nameSlot(set, slot)); }
DBMS_STATUS DML_HASMEMBER(DML_NAME set) { return DML_DISPATCH(108, nameArgs(set)); }
DBMS_STATUS DML_TESTSLOT(uint16_t* slot) { return DML_DISPATCH(119, slotArgs(slot)); }
