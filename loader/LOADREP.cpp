// The load report: remembered section, object and link context, exception
// blocks, the heading and the prelude's version messages.
#include "loader/LOADREP.h"

#include "base/CountedString.h"
#include "base/TextArg.h"
#include "base/FMX000.h"
#include "base/LPX000.h"
#include "base/cox000.h"
#include "designdb/dml.h"
#include "loader/R83DBNAM.h"
#include "loader/LineText.h"
#include "loader/R83GLOBL.h"

namespace {

// Lines a section line keeps together on a page.
constexpr int16_t KEEP_SECTION = 4;
// The lines of an exception block before its object lines: the blank line that
// opens it, the two before the section line and the section line.
constexpr int16_t BLOCK_HEAD_LINES = 4;

// One remembered object of the load, kept as its own copy so that an exception block can print it
// long after the caller's strings have gone.
struct ReportObject {
    base::CountedString<8> type;
    base::CountedString<41> name;
};

// Whether the report has been opened since the last DL_REPRESET. It lets the report start with the
// first thing printed, so a load without messages prints none.
bool begun = false;
// Filled in by DL_REPBEGIN only; whatever prints with them has to come after that call.
base::PRINT_ATTRS normalAttrs, emphasisAttrs, exceptionAttrs;
int sectionKind = KIND_NONE;
base::CountedString<31> sectionName;
// The level of the object remembered last: 0 before the first one, then 1 or 2. It decides how
// many object lines a block prints and how far the link line is indented.
int lastLevel = 0;
// Indexed by level - 1. A new level 1 object leaves the old level 2 entry in place, but lastLevel
// is then 1, so that entry is not printed.
ReportObject objects[2];
base::CountedString<8> linkSet;
base::CountedString<31> linkFirst, linkSecond;
// -1 means that no outcome has been noted since the reset.
int lastOutcome = -1;

// Uses seven line advances in all: one after the first rule, two after the heading, one after the
// date and three after the closing rule.
void DL_REPHEADING() {
    const base::PRINT_CODES& codes = base::LP_CODES();
    int16_t width = codes.pageWidth;
    base::LP_SETATTRS(normalAttrs);
    base::LP_PUTREPEAT('-', width);
    base::LP_NEWLINE();
    base::LP_SETATTRS(emphasisAttrs);
    base::LP_PUTFIELD(codes.heading, int16_t(width - 10), 2);
    base::LP_NEWLINES(2);
    base::LP_SETATTRS(normalAttrs);
    base::LP_PUTFIELD("Design Interchange Load Report", int16_t(width - 16), 2);
    base::LP_PUTTEXT("Date");
    // The date is taken as exactly 10 characters. On a page 80 wide it starts at column 71 and so
    // ends at column 80, flush with the rule.
    base::LP_PRINTAT(int16_t(width - 9), std::string_view(codes.date, 10), emphasisAttrs);
    base::LP_NEWLINE();
    base::LP_SETATTRS(normalAttrs);
    base::LP_PUTREPEAT('-', width);
    base::LP_NEWLINES(3);
}

// A new page with the heading when fewer than n lines remain on this page;
// otherwise `gap` new lines.
void keepTogether(int16_t n, int16_t gap) {
    // After a heading the gap is left out, since the heading ends with its own spacing.
    if (base::LP_NEEDLINES(n)) DL_REPHEADING();
    else base::LP_NEWLINES(gap);
}

// Within a block this makes no second page break: blockStart has reserved at least 5 lines and
// used one, which leaves the 4 asked for here. Its gap of 2 gives the two lines that
// BLOCK_HEAD_LINES counts before the section line.
void DL_REPSECTIONLINE() {
    keepTogether(KEEP_SECTION, 2);
    // The range test protects the table lookup. A kind outside the table, as before any section is
    // set, prints an empty code and still the section name.
    std::string_view code = sectionKind >= 0 && sectionKind < KIND_COUNT
                                ? KIND_TABLE[sectionKind].code.view()
                                : std::string_view();
    base::LP_PRINTAT(1, code, normalAttrs);
    base::LP_PRINTAT(11, sectionName.view(), emphasisAttrs);
    base::LP_NEWLINE();
}

// Level 1 prints its type at column 5 and its name at 15, level 2 at 9 and 19. The level must be 1
// or 2, as it indexes objects unchecked.
void DL_REPOBJECTLINE(int level) {
    int16_t column = int16_t(DL_REPCOLUMN(level + 1));
    const ReportObject& o = objects[level - 1];
    base::LP_PRINTAT(column, o.type.view(), normalAttrs);
    base::LP_PRINTAT(int16_t(column + 10), o.name.view(), emphasisAttrs);
    base::LP_NEWLINE();
}

void DL_REPLINKLINE() {
    // One step deeper than the last object line: with lastLevel 1 the text starts at column 9, the
    // set at 18 and the names at 28.
    int16_t c = int16_t(DL_REPCOLUMN(lastLevel + 2));
    base::LP_PRINTAT(c, "Link via", normalAttrs);
    base::LP_PRINTAT(int16_t(c + 9), linkSet.view(), normalAttrs);
    LineText names;
    // An empty first name is left out together with its blank, so that the second name starts at
    // the column itself.
    if (!linkFirst.empty()) names << linkFirst.view() << " ";
    names << linkSecond.view();
    base::LP_PRINTAT(int16_t(c + 19), names.view(), emphasisAttrs);
    base::LP_NEWLINE();
}

int objectLevels() { return lastLevel < 2 ? lastLevel : 2; }

// Steps 1 to 4 of every exception block: begin, page fitting, section line and
// (unless `withObjects` is false) the remembered object lines. `ownLines` are
// the lines the block prints after them (link line, names, exception texts).
// The block starts a new page unless every line it prints fits on this one, so
// that no line of it falls past the foot of the page, where the printer drops it.
void blockStart(int16_t ownLines, bool withObjects = true) {
    // Has to come first: it sets the attributes and prints the first heading, so the page fitting
    // below counts from the right line.
    DL_REPBEGIN();
    const int16_t objectLines = withObjects ? int16_t(objectLevels()) : 0;
    // For a missing link below a level 2 object this asks for 4 + 2 + 2 = 8 lines. A block that
    // prints more lines than it passes in ownLines would break this promise, so the two must be
    // changed together.
    keepTogether(int16_t(BLOCK_HEAD_LINES + objectLines + ownLines), 1);
    DL_REPSECTIONLINE();
    for (int level = 1; level <= objectLines; ++level) DL_REPOBJECTLINE(level);
}

void exceptionLine(std::string_view text) {
    base::LP_PRINTAT(1, text, exceptionAttrs);
    base::LP_NEWLINE();
}

// A version message line at column 12.
void versionLine(std::string_view text) {
    base::LP_PRINTAT(12, text, exceptionAttrs);
    base::LP_NEWLINE();
}

}  // namespace

// ---- Context.

void DL_REPRESET() {
    // Makes the next message open a new report. A report still open must be ended with DL_REPEND
    // beforehand, because after this call DL_REPEND does nothing.
    begun = false;
    sectionKind = KIND_NONE;
    sectionName.len = 0;
    lastOutcome = -1;
}

void DL_REPSECTION(int kind, base::TextArg groupName) {
    sectionKind = kind;
    sectionName.ref().cut(groupName.view());
    switch (kind) {
        case KIND_DTINV: base::FM_SHOWMSG(420); break;
        case KIND_LDSDIAG: base::FM_SHOWMSG(421); break;
        case KIND_DFDSET: base::FM_SHOWMSG(422); break;
        case KIND_SCHEMA: base::FM_SHOWMSG(424); break;
        case KIND_RLN: base::FM_SHOWMSG(423); break;
        default: base::FM_CLEARLINE(22); break;
    }
}

void DL_REPOBJECT(int level, base::TextArg type, base::TextArg name) {
    // A level outside 1 to 2 is ignored and leaves the earlier context as it was.
    if (level < 1 || level > 2) return;
    objects[level - 1].type.ref().cut(type.view());
    objects[level - 1].name.ref().cut(name.view());
    lastLevel = level;
}

// Must be called before DL_REPNOLINK, the one block that prints these three.
void DL_REPLINK(base::TextArg set, base::TextArg first, base::TextArg second) {
    linkSet.ref().cut(set.view());
    linkFirst.ref().cut(first.view());
    linkSecond.ref().cut(second.view());
}

void DL_REPSTATUS(int outcome) { lastOutcome = outcome; }

void DL_REPEND() {
    // With nothing printed there is no report to end.
    if (begun) base::LP_ENDREPORT();
}

// ---- Exceptions.

void DL_REPNOLINK() {
    blockStart(2);
    DL_REPLINKLINE();
    exceptionLine("** Link object not in database **");
}

void DL_REPTOOMANYLINKS(base::TextArg set) {
    blockStart(1);
    // The text fills columns 1 to 25, so the set name at 27 follows after one blank. All three
    // pieces form a single line, hence the 1 passed to blockStart.
    base::LP_PRINTAT(1, "** Too many links via set", exceptionAttrs);
    base::LP_PRINTAT(27, set, exceptionAttrs);
    base::LP_PUTTEXT(" **");
    base::LP_NEWLINE();
}

void DL_REPAMBIGUOUS() {
    blockStart(1);
    exceptionLine("** Ambiguous correspondence - item skipped **");
}

void DL_REPNOOWNER(base::TextArg set, base::TextArg ownerType, base::TextArg ownerName) {
    blockStart(2);
    LineText text;
    text << "* Owner " << ownerType << " via " << set << ", " << ownerName << ", not in database *";
    exceptionLine(text.view());
    exceptionLine("** Object ignored **");
}

void DL_REPEXTENSION(base::TextArg tag) {
    blockStart(1);
    LineText text;
    text << "** Extension ignored - " << tag << " **";
    exceptionLine(text.view());
}

void DL_REPTOOMANYSYN() {
    blockStart(1);
    exceptionLine("** Data item has too many synonyms - item ignored **");
}

void DL_REPKEYCOMP(int code) {
    // Object lines are left out because the block names its entity and data item itself; the 3 are
    // those two lines and the exception text.
    blockStart(3, false);
    base::CountedString<31> entity, item;
    LineText pair;
    pair << ENNAME.view() << "," << ENTITIES.view();
    // Needs a current member of ENTITIES. Only DB_OK is accepted for the three database calls, so
    // the caller must have the currents in place beforehand.
    base::DBCHECK(GFM(pair.view(), dmlBuffer(entity)), DB_OK);
    LineText sets;
    sets << EDISYN.view() << "," << EDIORDER.view();
    // Has to precede the next read: it works on the current members of the two sets, and DSNAME is
    // then taken from the owner of EDISYN. It sets a current member, which callers that continue
    // in these sets must allow for.
    base::DBCHECK(SMM(sets.view()), DB_OK);
    LineText field;
    field << DSNAME.view() << "," << EDISYN.view();
    base::DBCHECK(GFO(field.view(), dmlBuffer(item)), DB_OK);
    base::LP_PRINTAT(1, "Entity", normalAttrs);
    base::LP_PRINTAT(12, entity.view(), emphasisAttrs);
    base::LP_NEWLINE();
    base::LP_PRINTAT(1, "Data Item", normalAttrs);
    base::LP_PRINTAT(12, item.view(), emphasisAttrs);
    base::LP_NEWLINE();
    static constexpr std::string_view texts[5] = {
        "",
        "** Key flag suppressed as not at beginning **",
        "** Composite suppressed as part key, part non-key **",
        "** Composite suppressed as only one item **",
        "** Composite suppressed as not co-located **",
    };
    // A code outside 1 to 4 prints the empty text, so the block still takes the three lines it
    // reserved.
    exceptionLine(code >= 1 && code <= 4 ? texts[code] : texts[0]);
}

// ---- Version messages.

void DL_REPPDSIGNORED() {
    // The version messages belong to no section, so they only make sure the report is open and
    // skip the section and object lines.
    DL_REPBEGIN();
    base::LP_NEWLINE();
    versionLine("All  PDS data in the DIF input file has been IGNORED.");
}

void DL_REPVERSIONFORMAT() {
    DL_REPBEGIN();
    versionLine("The correct format for the DIF file version is:");
    versionLine("Vx.y               on first line, left justified.");
    versionLine("                   where, x is in the range 1..9");
    versionLine("                          y is in the range 0..9");
    versionLine("The DIF file has been assumed to be unsuitable");
    versionLine("for loading PDS data.");
}

void DL_REPVERSIONHIGH() {
    DL_REPBEGIN();
    versionLine("Invalid DIF version for loading PDS.");
}

void DL_REPOLDDATABASE() {
    DL_REPBEGIN();
    versionLine("Version of VESK.DES is not suitable for loading PDS data.");
}

// ---- Layout helpers.

int DL_REPCOLUMN(int level) { return 4 * level - 3; }

void DL_REPBEGIN() {
    // Every block and version message calls this, so only the first call after a reset does the
    // work.
    if (begun) return;
    base::LP_BEGINREPORT();
    // The attributes must be set before the heading, which already prints with two of them.
    normalAttrs = base::PRINT_ATTRS{5};
    emphasisAttrs = base::PRINT_ATTRS{3, 5};
    exceptionAttrs = base::PRINT_ATTRS{2, 5};
    DL_REPHEADING();
    begun = true;
}

bool DL_REPBEGUN() { return begun; }

int DL_REPLASTOUTCOME() { return lastOutcome; }
