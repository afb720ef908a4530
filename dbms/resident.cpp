// The manager's residency in the PC stand-in: signature block, interrupt
// vector, far entry, and the end-of-run hook that commits or rolls back.
#include "dbms/resident.h"

#include <cstdio>
#include <memory>

#include "dbms/Engine.h"
#include "dmlcontract/contract.h"
#include "pc/machine.h"
#include "pc/mem.h"

namespace dbms {

namespace {

std::unique_ptr<Engine> resident;
std::string lastError;

// Every command enters here: the code, the manager's data segment and the
// caller's argument record.
uint16_t managerEntry(uint16_t code, uint16_t /*dataSegment*/, const void* args) {
    if (!resident || !args) return ST_UNKNOWNCOMMAND;
    return resident->execute(code, *static_cast<const CommandArgs*>(args));
}

// A signature block: 16 paragraphs whose signature sits at F0h.
uint16_t signatureBlock() {
    uint16_t seg = pc::mem::reserveResident(16);
    if (seg) pc::mem::copyIn(seg, OFF_SIGNATURE, SIGNATURE, 16);
    return seg;
}

}  // namespace

bool goResident() {
    const pc::Options& o = pc::options();
    lastError.clear();
    if (o.noDb || resident) return true;
    auto storage = Storage::open(o.db, designDdl(), lastError);
    if (!storage) {
        std::fprintf(stderr, "database manager: %s\n", lastError.c_str());
        return false;
    }
    uint16_t segA = signatureBlock(), segB = signatureBlock();
    if (!segA || !segB) {
        lastError = "no memory for the resident part of the database manager";
        std::fprintf(stderr, "database manager: %s\n", lastError.c_str());
        storage->close(false);
        return false;
    }
    resident = std::make_unique<Engine>(std::move(storage));
    pc::mem::pokeWord(segA, OFF_DATA_SEGMENT, segA);
    pc::mem::pokeWord(segB, OFF_ENTRY_OFFSET, 0);
    pc::mem::pokeWord(segB, OFF_ENTRY_SEGMENT, segB);
    pc::mem::registerFarEntry(pc::mem::FarPtr{0, segB}, managerEntry);
    // The vector's offset word names segment A, its segment word segment B.
    pc::mem::setVector(o.dbInt, pc::mem::FarPtr{segA, segB});
    pc::atExit([](int, bool normalEnd) {
        if (!resident) return;
        resident->finish(normalEnd);
        resident.reset();
    });
    return true;
}

const std::string& residentError() { return lastError; }

Engine* residentEngine() { return resident.get(); }

}  // namespace dbms
