// Memory of the PC stand-in: the 1 MiB address space with the interrupt vector
// table, the resident area that stand-ins reserve for their signatures, native
// routines standing behind far addresses, the DOS memory blocks (functions
// 48h, 49h, 4Ah, with the allocation strategy of 58h) and the heap budget that
// --memory sets.
#include "pc/mem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "pc/detail.h"
#include "pc/dos/dos.h"

namespace pc::mem {
namespace {

// Where things live: the resident area grows up from RESIDENT_FIRST; the DOS
// memory blocks lie between ARENA_FIRST and the end of conventional memory.
constexpr uint16_t RESIDENT_FIRST = 0x0070, RESIDENT_END = 0x1000;
// Segments count paragraphs of 16 bytes, so the arena runs from 64 KiB to 640 KiB and holds at
// most 0x9000 paragraphs (576 KiB), however large --memory is.
constexpr uint16_t ARENA_FIRST = 0x1000, ARENA_END = 0xA000;
constexpr uint16_t IRET_SEG = 0xF000, IRET_OFF = 0xFF53;

struct State {
    std::vector<uint8_t> space = std::vector<uint8_t>(SPACE, 0);
    uint16_t residentNext = RESIDENT_FIRST;
    // Keyed by linear address, so any spelling of an address reaches the same routine: 1234:0010
    // and 1235:0000 are both 0x12350.
    std::map<uint32_t, FarEntry> entries;
    std::map<uint16_t, uint16_t> blocks;   // segment -> paragraphs
    uint8_t strategy = dos::FIRST_FIT;
    uint16_t arenaEnd = ARENA_END;
    // `used` covers heapAllocate and heapTake together. Both refuse what would take it past
    // `budget`, so `budget - used` does not wrap in their checks.
    uint32_t budget = 0, used = 0;
    std::map<void*, uint32_t> heap;
};
State* s = nullptr;

// The first access from a program builds a default machine. While start() builds one, `running` is
// already true, so startMemory can come through here without starting a second machine.
State& st() {
    detail::ensureMachine();
    return *s;
}

// The free gap after `seg` up to the next block or the end of the arena.
uint16_t gapAfter(uint16_t end) {
    // lower_bound also finds a block that begins exactly at `end`, which gives a gap of 0. With
    // the next block at 0x1020, an `end` of 0x1010 gives 0x10.
    auto next = st().blocks.lower_bound(end);
    uint16_t limit = next == st().blocks.end() ? st().arenaEnd : next->first;
    return uint16_t(limit - end);
}

uint16_t largestFree() {
    uint16_t best = gapAfter(ARENA_FIRST), pos = ARENA_FIRST;
    for (auto& [seg, n] : st().blocks) {
        if (seg < pos) continue;
        pos = uint16_t(seg + n);
        uint16_t g = gapAfter(pos);
        if (g > best) best = g;
    }
    return best;
}

}  // namespace
}  // namespace pc::mem

namespace pc::detail {
// Replaces the memory of an earlier run completely: its heap blocks are freed, so pointers from
// that run are dead, and its vectors, far entries and DOS blocks are gone.
void startMemory(const Options& o) {
    using namespace mem;
    // The map holds bare pointers from calloc, which deleting the State would not free.
    if (s) {
        for (auto& [p, n] : s->heap) std::free(p);
    }
    delete s;
    s = new State;
    s->budget = o.memory;
    uint32_t paragraphs = o.memory / 16;
    // Summed in 32 bits because the default 16 MiB alone is 0x100000 paragraphs, beyond a segment
    // number. 256K gives 0x4000 paragraphs and an end of 0x5000; 16M is cut to 0xA000.
    uint32_t end = ARENA_FIRST + paragraphs;
    s->arenaEnd = uint16_t(end < ARENA_END ? end : ARENA_END);
    s->space[linear(IRET_SEG, IRET_OFF)] = 0xCF;  // IRET, where unused vectors point
    // setVector writes through st(), so this has to follow the assignment of the new State to `s`.
    for (int n = 0; n < 256; ++n) setVector(uint8_t(n), FarPtr{IRET_OFF, IRET_SEG});
}
}  // namespace pc::detail

namespace pc::mem {

uint8_t peek(uint16_t seg, uint16_t off) { return st().space[linear(seg, off)]; }

// The offset wraps inside the segment: a word at offset 0xFFFF takes its high byte from offset 0
// of the same segment. copyIn and copyOut instead run on into the next linear address.
uint16_t peekWord(uint16_t seg, uint16_t off) {
    return uint16_t(peek(seg, off) | peek(seg, uint16_t(off + 1)) << 8);
}

void poke(uint16_t seg, uint16_t off, uint8_t v) { st().space[linear(seg, off)] = v; }

void pokeWord(uint16_t seg, uint16_t off, uint16_t v) {
    poke(seg, off, uint8_t(v));
    poke(seg, uint16_t(off + 1), uint8_t(v >> 8));
}

void copyIn(uint16_t seg, uint16_t off, const void* src, size_t n) {
    uint32_t at = linear(seg, off);
    auto* p = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < n; ++i) st().space[(at + i) & (SPACE - 1)] = p[i];
}

void copyOut(uint16_t seg, uint16_t off, void* dst, size_t n) {
    uint32_t at = linear(seg, off);
    auto* p = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < n; ++i) p[i] = st().space[(at + i) & (SPACE - 1)];
}

// Vector 0x21 has its offset at 0:0084 and its segment at 0:0086; the 256 vectors fill the first 1
// KiB.
FarPtr getVector(uint8_t n) {
    return FarPtr{peekWord(0, uint16_t(4 * n)), peekWord(0, uint16_t(4 * n + 2))};
}

void setVector(uint8_t n, FarPtr p) {
    pokeWord(0, uint16_t(4 * n), p.off);
    pokeWord(0, uint16_t(4 * n + 2), p.seg);
}

uint16_t reserveResident(uint16_t paragraphs) {
    State& m = st();
    // The sum is taken in 32 bits so that a large request cannot wrap past the limit. A
    // reservation may end exactly at RESIDENT_END, and nothing reserved is given back before the
    // next startMemory.
    if (paragraphs == 0 || uint32_t(m.residentNext) + paragraphs > RESIDENT_END) return 0;
    uint16_t seg = m.residentNext;
    m.residentNext = uint16_t(m.residentNext + paragraphs);
    return seg;
}

// A later entry for the same linear address replaces the earlier one, and a null entry removes it.
void registerFarEntry(FarPtr at, FarEntry entry) {
    uint32_t key = linear(at.seg, at.off);
    if (entry) st().entries[key] = entry;
    else st().entries.erase(key);
}

uint16_t farCall(FarPtr at, uint16_t code, uint16_t dataSegment, const void* args) {
    detail::machineCall();
    auto it = st().entries.find(linear(at.seg, at.off));
    if (it == st().entries.end()) return 0xFFFF;
    return it->second(code, dataSegment, args);
}

uint32_t freeBytes() { return st().budget - st().used; }

void* heapAllocate(uint32_t bytes) {
    State& m = st();
    // Compared with what is left, since `used + bytes` could overflow 32 bits.
    if (bytes > m.budget - m.used) return nullptr;
    // The block comes zeroed. A request for 0 bytes still gets a real pointer to release later,
    // but costs nothing of the budget.
    void* p = std::calloc(1, bytes ? bytes : 1);
    if (!p) return nullptr;
    m.heap[p] = bytes;
    m.used += bytes;
    return p;
}

void heapRelease(void* block) {
    if (!block) return;
    State& m = st();
    auto it = m.heap.find(block);
    // A pointer that heapAllocate did not hand out, or that was already released, is left alone
    // and the budget stays as it is.
    if (it == m.heap.end()) return;
    m.used -= it->second;
    m.heap.erase(it);
    std::free(block);
}

bool heapTake(uint32_t bytes) {
    State& m = st();
    if (bytes > m.budget - m.used) return false;
    m.used += bytes;
    return true;
}

void heapGive(uint32_t bytes) {
    State& m = st();
    m.used -= std::min(bytes, m.used);
}

}  // namespace pc::mem

namespace pc::dos {

AllocResult allocate(uint16_t paragraphs) {
    checkBreak();
    using namespace mem;
    auto& blocks = st().blocks;
    // The free gaps in address order; the strategy picks one of those that hold
    // the request.
    bool found = false;
    uint16_t bestStart = 0, bestSize = 0;
    uint16_t pos = ARENA_FIRST;
    // Goes one step past the last block, so that the gap between it and the end of the arena is
    // considered too.
    for (auto it = blocks.begin();; ++it) {
        uint16_t limit = it == blocks.end() ? st().arenaEnd : it->first;
        // A request for 0 paragraphs fits no gap and so ends as error 8.
        if (limit >= pos && limit - pos >= paragraphs && paragraphs > 0) {
            uint16_t size = uint16_t(limit - pos);
            // LAST_FIT takes every fitting gap in turn and so ends with the highest. BEST_FIT
            // replaces its choice only for a smaller gap, so of equal gaps the lowest stays.
            bool take = !found || st().strategy == LAST_FIT ||
                        (st().strategy == BEST_FIT && size < bestSize);
            if (take) {
                bestStart = pos;
                bestSize = size;
            }
            found = true;
            if (st().strategy == FIRST_FIT) break;
        }
        if (it == blocks.end()) break;
        pos = uint16_t(it->first + it->second);
    }
    if (!found) return AllocResult{8, 0, largestFree()};
    // LAST_FIT places the block at the top of its gap: 0x100 paragraphs in a gap from 0x5000 to
    // 0xA000 start at 0x9F00. The other strategies start at the bottom.
    uint16_t seg = st().strategy == LAST_FIT ? uint16_t(bestStart + bestSize - paragraphs) : bestStart;
    blocks[seg] = paragraphs;
    return AllocResult{OK, seg, 0};
}

uint16_t release(uint16_t segment) {
    checkBreak();
    auto& blocks = mem::st().blocks;
    // Only the exact first segment of a block counts; an address inside a block is refused.
    if (!blocks.erase(segment)) return 9;  // invalid memory block address
    return OK;
}

AllocResult resize(uint16_t segment, uint16_t paragraphs) {
    checkBreak();
    auto& blocks = mem::st().blocks;
    auto it = blocks.find(segment);
    if (it == blocks.end()) return AllocResult{9, segment, 0};
    // A block grows only in place, into the gap right behind it. With 0x10 paragraphs at 0x1000
    // and the next block at 0x1030, the room is 0x30; asking for more changes nothing and reports
    // that figure.
    uint32_t room = uint32_t(it->second) + mem::gapAfter(uint16_t(segment + it->second));
    if (paragraphs > room) return AllocResult{8, segment, uint16_t(room)};
    it->second = paragraphs;
    return AllocResult{OK, segment, 0};
}

uint8_t allocStrategy() { return mem::st().strategy; }

uint16_t setAllocStrategy(uint8_t strategy) {
    if (strategy > LAST_FIT) return ERR_INVALID_FUNCTION;
    mem::st().strategy = strategy;
    return OK;
}

}  // namespace pc::dos
