// The five programs' routine tables: every routine their symbol table names
// is found by that name, in its form, bound to the routine of that name; the
// routines their module carries without a name, and those it does not carry,
// are not found; the two routines named CURSOFF are different routines.
#include <gtest/gtest.h>

#include <algorithm>

#include "pc/bios/video.h"
#include "pc/testmachine.h"
#include "xbase/routines.h"
#include "xbase/tables.h"

namespace {

// Checks each program's routine table against a list written out by hand, in both directions: what
// is listed must be found with the right form and function, and a known name that is not listed
// must not be found. programs() supplies the expected lists, and the first test walks them against
// findRoutine, routineNames and the table's unnamed entries. The second test calls CURSOFF through
// each table and looks at the cursor, so it checks what the bound routine does as well as its
// address.
struct Bound {
    const char* name;
    xrt::ExtensionRoutine extension;
    // Exactly one of extension and call is set, by E() or C(); the test derives the expected form
    // from whether call is null.
    xrt::CallRoutine call;
};

Bound E(const char* name, xrt::ExtensionRoutine r) { return Bound{name, r, nullptr}; }
Bound C(const char* name, xrt::CallRoutine r) { return Bound{name, nullptr, r}; }

// A routine in neither list is one the module does not carry: broquin has SCROLL in neither, while
// its DMSLASTM is carried but has to stay unfound.
struct ProgramCase {
    const xrt::RoutineTable* table;
    const char* program;
    std::vector<Bound> named;
    std::vector<const char*> unnamed;   // carried by the module, not named
};

// Every routine name of the subsystem, to look for the ones a table must not find.
const char* const ALL_NAMES[] = {
    "CLEARIT", "SCROLL", "CURSONC", "CURSONM", "CURSOFF", "CURSON", "COLORVID", "PRNSTATUS",
    "ISPRINTER", "PRNINIT", "ALLOCATE", "DEALLOC", "DOSFUNC", "HEXSTR", "LUGTFRST", "LUGTNEXT",
    "LUGFATTR", "DMSDBINIT", "DMSFFM", "DMSFNM", "DMSFPM", "DMSLASTM", "DMSSOM", "DMSSMM", "DMSSMO",
    "DMSFMSK", "DMSGETM", "DMSGFM", "DMSGFO",
};

// The order of the named entries is free, because the test sorts them before comparing. The
// unnamed ones are compared as they stand and must follow the table's order.
std::vector<ProgramCase> programs() {
    return {
        {&VORNAP_TABLE, "vornap",
         {E("CLEARIT", CLEARIT), E("PRNSTATUS", PRNSTATUS), C("SCROLL", SCROLL), E("ALLOCATE", ALLOCATE),
          C("DOSFUNC", DOSFUNC), E("DEALLOC", DEALLOC), E("CURSOFF", keepform::CURSOFF),
          E("CURSON", keepform::CURSON)},
         {}},
        {&KELTRUM_TABLE, "keltrum",
         {E("CLEARIT", CLEARIT), C("SCROLL", SCROLL), E("CURSONC", CURSONC), E("CURSONM", CURSONM),
          E("CURSOFF", shapeform::CURSOFF), E("ISPRINTER", ISPRINTER)},
         {"COLORVID", "PRNINIT"}},
        {&MIRVOST_TABLE, "mirvost",
         {E("CLEARIT", CLEARIT), C("SCROLL", SCROLL), E("CURSONC", CURSONC), E("CURSONM", CURSONM),
          E("CURSOFF", shapeform::CURSOFF), E("ISPRINTER", ISPRINTER), E("LUGTFRST", LUGTFRST),
          E("LUGFATTR", LUGFATTR)},
         {"COLORVID", "PRNINIT", "LUGTNEXT"}},
        {&SPENDAL_TABLE, "spendal",
         {E("CLEARIT", CLEARIT), C("SCROLL", SCROLL), E("CURSOFF", keepform::CURSOFF),
          E("CURSON", keepform::CURSON), E("ISPRINTER", ISPRINTER), E("LUGTFRST", LUGTFRST),
          E("LUGTNEXT", LUGTNEXT), E("LUGFATTR", LUGFATTR)},
         {"COLORVID", "PRNINIT"}},
        {&BROQUIN_TABLE, "broquin",
         {E("CLEARIT", CLEARIT), E("CURSONC", CURSONC), E("CURSONM", CURSONM),
          E("CURSOFF", shapeform::CURSOFF), C("DMSDBINIT", DMSDBINIT), C("DMSFFM", DMSFFM),
          C("DMSFNM", DMSFNM), C("DMSFPM", DMSFPM), C("DMSSMO", DMSSMO), C("DMSFMSK", DMSFMSK),
          C("DMSGETM", DMSGETM), C("DMSGFM", DMSGFM)},
         {"COLORVID", "ISPRINTER", "PRNINIT", "DMSLASTM", "DMSSOM", "DMSSMM", "DMSGFO"}},
    };
}

std::string lower(std::string s) {
    // The cast to uint8_t matters where char is signed: std::tolower is undefined for negative
    // values other than EOF.
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

}  // namespace

TEST(Tables, EachProgramFindsExactlyTheRoutinesItsSymbolTableNames) {
    for (const ProgramCase& p : programs()) {
        SCOPED_TRACE(p.program);
        EXPECT_STREQ(p.table->program, p.program);
        std::vector<std::string> names;
        for (const Bound& b : p.named) {
            names.emplace_back(b.name);
            const xrt::Routine* r = xrt::findRoutine(*p.table, b.name);
            // Has to be an assertion that ends the test, as r is dereferenced below.
            ASSERT_NE(r, nullptr) << b.name;
            // Compares addresses: the lower-case name must lead to the very same table entry, not
            // to a second one with equal contents.
            EXPECT_EQ(xrt::findRoutine(*p.table, lower(b.name)), r) << b.name;   // any case
            EXPECT_EQ(r->form, b.call ? xrt::Form::Call : xrt::Form::Extension) << b.name;
            EXPECT_EQ(r->extension, b.extension) << b.name;
            EXPECT_EQ(r->call, b.call) << b.name;
        }
        std::sort(names.begin(), names.end());
        // Equality with the full sorted list also catches a table entry that is missing from
        // programs(), even one whose name is not in ALL_NAMES.
        EXPECT_EQ(xrt::routineNames(*p.table), names);
        for (const char* name : ALL_NAMES) {
            // names holds std::string, so this compares the text and not the pointers of the two
            // literals.
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                EXPECT_EQ(xrt::findRoutine(*p.table, name), nullptr) << name;
            }
        }
        // The module carries the unnamed ones, linked but not found.
        std::vector<std::string> carried;
        for (const xrt::Routine& r : p.table->unnamed) carried.emplace_back(r.name);
        EXPECT_EQ(carried, std::vector<std::string>(p.unnamed.begin(), p.unnamed.end()));
        // Each unnamed entry must still be bound to a function of one form or the other.
        for (const xrt::Routine& r : p.table->unnamed) EXPECT_TRUE(r.extension || r.call) << r.name;
    }
}

TEST(Tables, TheTwoCursoffsAreDifferentRoutines) {
    pc::TestMachine m;
    // The result is dereferenced unchecked, which relies on each of the five tables naming
    // CURSOFF.
    auto cursoff = [](const xrt::RoutineTable& t) { return xrt::findRoutine(t, "CURSOFF")->extension; };
    EXPECT_NE(cursoff(VORNAP_TABLE), cursoff(KELTRUM_TABLE));
    for (const xrt::RoutineTable* t : {&VORNAP_TABLE, &SPENDAL_TABLE, &KELTRUM_TABLE, &MIRVOST_TABLE, &BROQUIN_TABLE}) {
        SCOPED_TRACE(t->program);
        // One machine serves all five tables, so the shape is set again each time; otherwise a
        // table would start from the shape its predecessor left.
        pc::video::setCursorShape(11, 12);
        xrt::callExtension(cursoff(*t), {});
        pc::video::CursorInfo c = pc::video::getCursor();
        // These two tables carry the form that keeps the shape: 11 becomes 11 | 0x30 = 59 and 12
        // stays. The other three give 14, 7 from the same start.
        bool keeps = t == &VORNAP_TABLE || t == &SPENDAL_TABLE;
        EXPECT_EQ(c.start, keeps ? 11 | 0x30 : 14);
        EXPECT_EQ(c.end, keeps ? 12 : 7);
    }
}
