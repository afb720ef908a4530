// Memory of the PC stand-in: the 1 MiB real-mode address space (interrupt vector
// table at 0000:0000), far entry points that native code can stand behind, and
// the heap budget that programs allocate their large blocks from (--memory).
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc::mem {

constexpr uint32_t SPACE = 1u << 20;

inline uint32_t linear(uint16_t seg, uint16_t off) {
    return ((uint32_t(seg) << 4) + off) & (SPACE - 1);
}
uint8_t peek(uint16_t seg, uint16_t off);
uint16_t peekWord(uint16_t seg, uint16_t off);   // little-endian
void poke(uint16_t seg, uint16_t off, uint8_t v);
void pokeWord(uint16_t seg, uint16_t off, uint16_t v);
void copyIn(uint16_t seg, uint16_t off, const void* src, size_t n);   // wraps at 1 MiB
void copyOut(uint16_t seg, uint16_t off, void* dst, size_t n);

// Interrupt vector n: offset word at 4n, segment word at 4n + 2.
struct FarPtr { uint16_t off, seg; };
FarPtr getVector(uint8_t n);
void setVector(uint8_t n, FarPtr p);

// Reserves `paragraphs` of the space above the programs' own (for resident
// parts of stand-ins, e.g. the database manager's signature block). Returns the
// segment, or 0 when the space is used up.
uint16_t reserveResident(uint16_t paragraphs);

// A native routine standing behind a far address: a far call to (seg:off)
// reaches it. The argument block's form is the callee's and its caller's
// business (a binding's own argument record).
using FarEntry = uint16_t (*)(uint16_t code, uint16_t dataSegment, const void* args);
void registerFarEntry(FarPtr at, FarEntry entry);
// Calls the routine behind `at`; an address with nothing behind it returns
// 0xFFFF and changes nothing. A call into the machine: a request to stop
// that came meanwhile ends the program here, before the routine runs.
uint16_t farCall(FarPtr at, uint16_t code, uint16_t dataSegment, const void* args);

// Heap budget: the free memory the machine reports (--memory, default 16 MiB).
// Programs take their large blocks (raster, screen save area, trees) through
// these so that a small --memory makes them fail as on a small PC.
uint32_t freeBytes();
void* heapAllocate(uint32_t bytes);   // nullptr when the budget does not hold it
void heapRelease(void* block);        // nullptr is fine
// Bytes of the budget that their user keeps in memory of its own (a run
// time's texts and variables): false, and nothing taken, when the budget
// does not hold them; what is given back must have been taken.
bool heapTake(uint32_t bytes);
void heapGive(uint32_t bytes);

}  // namespace pc::mem
