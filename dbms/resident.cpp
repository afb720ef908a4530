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
std::string lastSaid;   // the storage failure said last, said once
RunEnd ended = RunEnd::NoManager;

void say(const std::string& text) { std::fprintf(stderr, "database manager: %s\n", text.c_str()); }

// Every command enters here: the code, the manager's data segment and the
// caller's argument record. A command that the storage failed (a damaged
// file, a full disk) says why on stderr; the status goes to the caller, whose
// status check ends the run, which is then rolled back.
uint16_t managerEntry(uint16_t code, uint16_t /*dataSegment*/, const void* args) {
    if (!resident || !args) return ST_UNKNOWNCOMMAND;
    uint16_t st = resident->execute(code, *static_cast<const CommandArgs*>(args));
    Storage& s = resident->storage();
    if (st != ST_OK && st == s.failure()) {
        std::string text = s.isDamaged() ? "the design database " + s.path() + " is damaged: " + s.damage()
                                         : "the design database " + s.path() +
                                               " could not be read or written: " + s.failureText();
        if (text != lastSaid) say(text);
        lastSaid = text;
    }
    return st;
}

// A signature block: 16 paragraphs whose signature sits at F0h.
uint16_t signatureBlock() {
    uint16_t seg = pc::mem::reserveResident(16);
    if (seg) pc::mem::copyIn(seg, OFF_SIGNATURE, SIGNATURE, 16);
    return seg;
}

}  // namespace

bool goResident(bool create) {
    const pc::Options& o = pc::options();
    lastError.clear();
    ended = RunEnd::NoManager;
    if (o.noDb || resident) return true;
    auto storage = Storage::open(o.db, create ? designDdl() : std::string_view(), lastError);
    if (!storage) {
        say(lastError);
        return false;
    }
    uint16_t segA = signatureBlock(), segB = signatureBlock();
    if (!segA || !segB) {
        lastError = "no memory for the resident part of the database manager";
        say(lastError);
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
    // The end of the run: a normal end commits, every other end rolls back.
    // A commit or rollback that fails is said, and the program's exit status
    // is not 0; the file keeps its state from before the run.
    pc::atExit([](int, bool normalEnd) {
        if (!resident) return;
        bool stored = resident->storage().stored();
        bool finished = resident->finish(normalEnd);
        if (!finished) {
            say(resident->storage().endError());
            pc::failExit(1);
        }
        ended = !finished || !normalEnd ? RunEnd::NotCommitted
                : stored                ? RunEnd::Committed
                                        : RunEnd::NothingStored;
        resident.reset();
    });
    return true;
}

const std::string& residentError() { return lastError; }

RunEnd runEnd() { return ended; }

Engine* residentEngine() { return resident.get(); }

}  // namespace dbms
