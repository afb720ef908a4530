// Database status checks, reference numbers, system defaults, today's date
// and the words of a text.
#include <gtest/gtest.h>

#include <string>

#include "base/cox000.h"
#include "base/did000.h"
#include "basefixture.h"
#include "dbms/resident.h"
#include "pc/bios/video.h"
#include "pc/testmachine.h"

using namespace base;

namespace {

// Exercises status checks, reference numbers, word splitting, dates and stored defaults on
// emulated machines. Code expected to stop throws pc::ProgramExit, which is caught where the
// machine still exists, so that its last screen can be read. DatabaseTest::run sets up a new
// machine for each run but keeps the database path, so a later run sees what an earlier one
// stored, unless the earlier one ended in a stop.
const STATUS_SET DB_OK{0};
const STATUS_SET DB_OKNOTFOUND{0, 255};

TEST(StatusCheck, AcceptedStatusComesBack) {
    // 255 is outside DB_OK but inside this set; an accepted status is handed back, so a caller can
    // still branch on it.
    EXPECT_EQ(DBCHECK(255, DB_OKNOTFOUND), 255);
    EXPECT_EQ(DBCHECK(0, DB_OK), 0);
    EXPECT_EQ(DBCHECKX(19, STATUS_SET{0, 19}, 7), 19);
}

// Runs `body` on a machine without a database manager, answers the fatal
// screen with Enter and returns the screen text; the stop must exit with 1.
template <class Body>
std::string fatalScreen(Body body) {
    // Declared outside the try block so that the machine is still alive when the handler takes the
    // snapshot.
    pc::TestMachine m({"--no-db", "--keys={ENTER}"});
    try {
        body();
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
        return pc::video::textSnapshot();
    }
    // Reached only if the body returned normally. The empty text then makes the caller's searches
    // fail as well.
    ADD_FAILURE() << "the check did not end the program";
    return "";
}

TEST(StatusCheck, RefusedStatusEndsOnTheFatalScreen) {
    struct Case {
        DBMS_STATUS status;
        bool own;
        const char* code;
        const char* description;
        const char* report;
    };
    // The report adds 5000 to the error code and prints the status as four hex digits: code 23
    // with status 60 gives 5023 and 003C. DBCHECK uses code 5 of its own, DBCHECKX the one passed
    // to it. Status 17 has its own description.
    const Case cases[] = {
        {255, false, "             5", "DBCHECK - Unexpected database status code", "  Error Code 5005, Status  00FF"},
        {17, false, "             5", "DBCHECK - Database full", "  Error Code 5005, Status  0011"},
        {60, true, "            23", "DBCHECKX - Unexpected database status code", "  Error Code 5023, Status  003C"},
        {17, true, "            23", "DBCHECKX - Database full", "  Error Code 5023, Status  0011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::string screen = fatalScreen([&] {
            if (c.own) DBCHECKX(c.status, DB_OK, 23);
            else DBCHECK(c.status, DB_OK);
        });
        EXPECT_NE(screen.find(std::string("Error code    : ") + c.code), std::string::npos) << screen;
        EXPECT_NE(screen.find(std::string("Description   : ") + c.description), std::string::npos);
        EXPECT_NE(screen.find(c.report), std::string::npos);
    }
}

TEST(ReferenceNumbers, MakeRef) {
    struct Case { const char* text; bool ok; const char* ref; };
    // One to five digits are accepted and set to the right, with leading zeros kept. Refused texts
    // must leave the old reference untouched, which "kept " shows.
    const Case cases[] = {
        {"123", true, "  123"}, {"1", true, "    1"}, {"99999", true, "99999"}, {"00042", true, "00042"},
        {"", false, "kept "}, {"123456", false, "kept "}, {"12a", false, "kept "}, {" 12", false, "kept "},
    };
    for (const Case& c : cases) {
        REFERENCE_NUMBER ref("kept ");
        // Starts as the opposite of the expected answer, so a call that never sets it fails the
        // case.
        bool ok = !c.ok;
        CO_MAKEREF(c.text, ref, ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(ref, c.ref) << c.text;
    }
}

TEST(Words, GetWord) {
    struct Case { const char* text; int16_t n; const char* word; };
    // A word number below 1 counts as 1, and one past the last word gives an empty result. Tabs
    // and line ends separate words just as blanks do.
    const Case cases[] = {
        {"  first  second ", 2, "second"}, {"  first  second ", 3, ""}, {"  first  second ", 1, "first"},
        {"  first  second ", 0, "first"}, {"  first  second ", -4, "first"}, {"", 1, ""},
        {"   ", 1, ""}, {"a\tb\r\nc", 3, "c"}, {"sys prn", 2, "prn"},
    };
    for (const Case& c : cases) {
        // The old content proves that an empty result is really written.
        CountedString<20> word("old");
        CO_GETWORD(c.text, c.n, word);
        EXPECT_EQ(word, c.word) << '"' << c.text << "\" " << c.n;
    }
    CountedString<3> shortWord;
    CO_GETWORD("abcdef", 1, shortWord);
    EXPECT_EQ(shortWord, "abc");  // cut to the word's maximum
}

TEST(Today, InTheCountrysOrder) {
    struct Case { const char* order; const char* date; };
    const Case cases[] = {{"mdy", "03/05/1987"}, {"dmy", "05/03/1987"}, {"ymd", "1987/03/05"}};
    for (const Case& c : cases) {
        pc::TestMachine m({"--date=1987-03-05", std::string("--date-order=") + c.order});
        // Exactly ten characters with no room for a terminating zero, hence the explicit length
        // when the string is built.
        char date[10];
        CO_TODAY(date);
        EXPECT_EQ(std::string(date, 10), c.date);
    }
    // Any other date format leaves the ten '-' that CO_TODAY starts from.
    char date[10];
    dateFromYmd(7, "19870305", '-', date);
    EXPECT_EQ(std::string(date, 10), "----------");
}

// A design database in a scratch directory, held by the resident manager for
// one run at a time.
class DatabaseTest : public ::testing::Test {
protected:
    // One run on the database: the manager resident and found, `body` run, a
    // fatal stop answered with Enter. Returns the exit status of a stop, or -1.
    template <class Body>
    int run(Body body) {
        pc::TestMachine m({"--db=" + db, "--keys={ENTER}"});
        // The manager must be resident before DBINIT looks for it.
        EXPECT_TRUE(dbms::goResident());
        EXPECT_EQ(DBINIT(0), DBS_OK);
        try {
            body();
        } catch (const pc::ProgramExit& e) {
            // Taken inside the handler because m is destroyed when run returns. A run without a
            // stop leaves the previous screen text in place.
            screen = pc::video::textSnapshot();
            return e.code;
        }
        return -1;
    }
    // Must stay declared before db, whose initial value is built from its path.
    basefixture::TempDir dir;
    std::string db = dir.path() + "/VESK.DES";
    std::string screen;
};

TEST_F(DatabaseTest, NextReference) {
    // The defaults' set V0300 is sorted on its 5-character key, so its last
    // member holds the highest key.
    struct Case { const char* last; const char* next; };
    // The results follow a step by character with a carry from the right. In "  9/9" the last 9
    // turns to 0 and carries, '/' moves on to the next character code, '0', and the first 9 stays:
    // "  900". In "  ?99" the '?', which lies above '9', turns to 0 and carries like a 9, and the
    // blank before it becomes 1: " 1000".
    const Case cases[] = {
        {nullptr, "    1"}, {"   41", "   42"}, {"   99", "  100"}, {"  009", "  010"},
        {"    9", "   10"}, {"  9/9", "  900"}, {"  ?99", " 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last ? c.last : "empty");
        basefixture::TempDir fresh;
        // Each case gets a database of its own; otherwise keys from earlier cases could be the
        // highest. With nullptr nothing is stored, and numbering begins at 1.
        db = fresh.path() + "/VESK.DES";
        REFERENCE_NUMBER ref("xxxxx");
        EXPECT_EQ(run([&] {
                      // The value comes first and the key second, so the number under test is
                      // stored as the key.
                      if (c.last) CO_SETDEFAULT("value", c.last);
                      CO_NEXTREF("V0300", "SYSKEY", ref);
                  }),
                  -1);
        EXPECT_EQ(ref, c.next);
    }
}

TEST_F(DatabaseTest, NextReferenceFailures) {
    EXPECT_EQ(run([] {
                  // The next number would need a sixth digit, so the run has to stop with code 10
                  // instead of wrapping round to 0.
                  CO_SETDEFAULT("value", "99999");
                  REFERENCE_NUMBER ref;
                  CO_NEXTREF("V0300", "SYSKEY", ref);
              }),
              1);
    EXPECT_NE(screen.find("Error code    :             10"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Database code :              0"), std::string::npos);
    EXPECT_NE(screen.find("Description   : Reference number overflow"), std::string::npos);

    EXPECT_EQ(run([] {
                  REFERENCE_NUMBER ref;
                  // A field name the database does not know ends in code 9, not in a number.
                  CO_NEXTREF("V0300", "NOFIELD", ref);
              }),
              1);
    EXPECT_NE(screen.find("Error code    :              9"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Description   : CO_NEXTREF database error"), std::string::npos);
}

TEST_F(DatabaseTest, Defaults) {
    EXPECT_EQ(run([] {
                  CountedString<65> value("stale");
                  // A missing key must empty the variable rather than leave "stale" in it.
                  CO_GETDEFAULT("KEY1", value);
                  EXPECT_EQ(value, "");
                  CO_SETDEFAULT("", "KEY1");  // nothing to remove: nothing happens
                  CO_SETDEFAULT("first", "KEY1");
                  // Setting the same key again replaces the value, as the read below shows.
                  CO_SETDEFAULT("second", "KEY1");
                  // Fills the 65 characters of the receiving variable, to show that a value of
                  // that length comes back whole.
                  CO_SETDEFAULT(std::string(65, 'v'), "KEY2");
                  CO_GETDEFAULT("KEY1", value);
                  EXPECT_EQ(value, "second");
                  CO_GETDEFAULT("KEY2", value);
                  EXPECT_EQ(value, std::string(65, 'v'));
                  CountedString<3> shortValue;
                  CO_GETDEFAULT("KEY1", shortValue);
                  EXPECT_EQ(shortValue, "sec");
                  CO_SETDEFAULT("", "KEY2");  // an empty value removes the default
                  CO_GETDEFAULT("KEY2", value);
                  EXPECT_EQ(value, "");
              }),
              -1);
}

TEST_F(DatabaseTest, RefusedStatusUndoesTheRun) {
    // Ends normally, so this default is there for the next two runs.
    EXPECT_EQ(run([] { CO_SETDEFAULT("kept", "OLD"); }), -1);
    EXPECT_EQ(run([] {
                  // The refused run holds both an addition and a removal, since the stop has to
                  // undo each kind of change. Status 255 is not in DB_OK and brings the stop
                  // about.
                  CO_SETDEFAULT("lost", "NEW");
                  CO_SETDEFAULT("", "OLD");
                  DBCHECK(255, DB_OK);
              }),
              1);
    EXPECT_NE(screen.find("DBCHECK - Unexpected database status code"), std::string::npos);
    // A third run reads the database afresh: OLD is back with its value and NEW was never kept.
    EXPECT_EQ(run([] {
                  CountedString<65> value;
                  CO_GETDEFAULT("OLD", value);
                  EXPECT_EQ(value, "kept");
                  CO_GETDEFAULT("NEW", value);
                  EXPECT_EQ(value, "");
              }),
              -1);
}

}  // namespace
