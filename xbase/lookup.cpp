// File look-up routines of the interactive programs: a DOS file search with
// wildcards over normal files and directories, kept in the routines' own
// transfer area from LUGTFRST to the LUGTNEXTs after it, and a name's DOS
// attributes.
#include "pc/dos/dos.h"
#include "xbase/routines.h"

namespace {

constexpr uint8_t SEARCH_ATTRIBUTES = pc::dos::ATTR_DIRECTORY;   // normal files and directories
constexpr size_t NAME_AT = 0x1E;

// The search's transfer area, in the find-first layout.
pc::dos::FindArea area;

void returnFound(uint16_t err) {
    xrt::returnText(err ? "" : reinterpret_cast<const char*>(area.bytes + NAME_AT));
}

// A find first that found nothing leaves no search in the area, as DOS does:
// the LUGTNEXTs after it find nothing, not the rest of the search before.
void returnFirst(uint16_t err) {
    if (err) area = pc::dos::FindArea{};
    returnFound(err);
}

}  // namespace

// LUGTFRST (mask): find first (4Eh) on the routine's area; the name, or "".
void LUGTFRST() {
    const char* mask = xrt::paramText(1);
    uint16_t err = pc::dos::ERR_FILE_NOT_FOUND;
    if (mask) err = pc::dos::findFirst(mask, SEARCH_ATTRIBUTES, area);
    returnFirst(err);
}

// LUGTNEXT: find next (4Fh) on the same area; the name, or "" when no more.
void LUGTNEXT() { returnFound(pc::dos::findNext(area)); }

// LUGFATTR (name): get attributes (4300h); the attribute word, 0 on an error
// or when not given exactly one parameter.
void LUGFATTR() {
    const char* name = xrt::paramText(1);
    if (xrt::paramCount() != 1 || !name) return xrt::returnNumber(0);
    pc::dos::AttrResult r = pc::dos::getAttributes(name);
    xrt::returnNumber(r.err ? 0 : int16_t(r.attr));
}
