// The interchange line scanner: its readers, skips and paths as tables over
// small interchange files, and the ends of a load (fatal load errors, the read
// error and the abandoned load).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CountedString.h"
#include "loader/LOADSCAN.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "loader/div000.h"
#include "loader_support.h"
#include "pc/testmachine.h"

using namespace loadertest;

namespace {

// Fixture for the scanner tests. A test describes its volume through open(), which may be called
// again within one test; each call writes the files anew, starts a new machine and leaves the
// scanner on the first given line.
class Scanner : public ::testing::Test {
protected:
    // Declared before the other two because the initialiser of screens uses it. Members are
    // destroyed in reverse order, so the machine goes before the directory its drives are mapped
    // to.
    TempDir dir;
    std::string screens = dir.file(".screens");
    std::unique_ptr<pc::TestMachine> machine;

    // Volume 1 on C holds the version line, the lines and "$END"; the scanner
    // stands on the first of the lines (DL_TOKEN its keyword).
    void open(const std::vector<std::string>& lines, const std::string& keys = "",
              std::vector<std::string> more = {}, bool withEnd = true) {
        std::vector<std::string> all = {"V3.2"};
        all.insert(all.end(), lines.begin(), lines.end());
        if (withEnd) all.push_back("$END");
        writeFile(dir.file("VESKDIF.001"), crlf(all));
        // Written again at each open, because a fatal end deletes it. Without this,
        // parameterFileGone() would hold in a later round merely because an earlier round had
        // removed the file.
        writeFile(dir.file("DIFPRM.XMT"), "C,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,AM,\r\n");
        // The old machine is destroyed first; otherwise make_unique would build the new one while
        // the old one is still alive.
        machine.reset();
        std::vector<std::string> options = {"--drive=C:" + dir.path(), "--keys=" + keys,
                                            "--screen=" + screens};
        options.insert(options.end(), more.begin(), more.end());
        machine = std::make_unique<pc::TestMachine>(options);
        DL_INITGLOBALS();
        DL_INITNAMES();
        DV_INIT();
        base::CountedString<255> first;
        // DV_BEGINREAD takes the version line, so the token read after it is the first of the
        // caller's lines. A failed assertion here returns only from open(); the calling test
        // carries on.
        ASSERT_EQ(DV_BEGINREAD('C', first), 0);
        DL_NEXTTOKEN();
    }
    void TearDown() override { DV_CLOSE(); }
    // Meaningful only after a step that ended the load, since open() has just written the file:
    // its absence then shows that the ending deleted it.
    bool parameterFileGone() { return !fileExists(dir.file("DIFPRM.XMT")); }
};

// ---- One-line readers.

TEST_F(Scanner, WordRestAndCharReaders) {
    struct Case {
        std::string line, word, rest, unquoted;
        char c;
    };
    // The unquoted value loses a quote only where it is the first or last character. In "ab' -"
    // the dash is last, so the quote stays; a single "'" leaves nothing. A field without a value
    // gives empty strings, and a blank for the character reader.
    const std::vector<Case> cases = {
        {"%F  abc def", "abc", "abc def", "abc def", 'a'},
        {"%F 'x.y'", "'x.y'", "'x.y'", "x.y", '\''},
        {"%F 'abc", "'abc", "'abc", "abc", '\''},
        {"%F ab' -", "ab'", "ab' -", "ab' -", 'a'},
        {"%F '", "'", "'", "", '\''},
        {"%F", "", "", "", ' '},
        {"   %F    Y   ", "Y", "Y", "Y", 'Y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The same line stands four times because each reader consumes its own line. That "$$" is
        // current afterwards proves that the four together took exactly four lines.
        open({c.line, c.line, c.line, c.line, "$$"});
        base::CountedString<80> word, rest, unquoted;
        char ch = 0;
        DL_WORDFIELD(word);
        DL_RESTOFLINE(rest);
        DL_UNQUOTEDFIELD(unquoted);
        DL_CHARFIELD(ch);
        EXPECT_EQ(word.str(), c.word);
        EXPECT_EQ(rest.str(), c.rest);
        EXPECT_EQ(unquoted.str(), c.unquoted);
        EXPECT_EQ(ch, c.c);
        EXPECT_EQ(DL_TOKEN, "$$");
    }
}

TEST_F(Scanner, ValuesLongerThanTheirFieldAreCut) {
    // The opening quote does not count towards the maximum: 40 letters behind a quote still fill
    // all 17 places with letters. The reference keeps its first five digits, so 1234567 becomes
    // 12345.
    open({"%F " + std::string(40, 'w'), "%F '" + std::string(40, 'r') + "'", "%F 1234567", "$$"});
    base::CountedString<8> word;
    base::CountedString<17> unquoted;
    base::REFERENCE_NUMBER ref;
    DL_WORDFIELD(word);
    DL_UNQUOTEDFIELD(unquoted);
    DL_REFFIELD(ref);
    EXPECT_EQ(word.str(), std::string(8, 'w'));
    EXPECT_EQ(unquoted.str(), std::string(17, 'r'));
    EXPECT_EQ(ref, "12345");
}

TEST_F(Scanner, ReferenceReader) {
    // References are right-aligned in five characters, so "7" gets four blanks before it, and a
    // missing value becomes five blanks rather than an empty string.
    for (auto [word, ref] : std::vector<std::pair<std::string, std::string>>{
             {"7", "    7"}, {"42", "   42"}, {"12345", "12345"}, {"", "     "}}) {
        SCOPED_TRACE(word);
        open({"%DIREF " + word, "$$"});
        base::REFERENCE_NUMBER r;
        DL_REFFIELD(r);
        EXPECT_EQ(r.str(), ref);
        EXPECT_EQ(DL_TOKEN, "$$");
    }
}

TEST_F(Scanner, DateReaderFollowsTheCountryOrder) {
    for (auto [order, shown] : std::vector<std::pair<std::string, std::string>>{
             {"dmy", "05/03/1987"}, {"mdy", "03/05/1987"}, {"ymd", "1987/03/05"}}) {
        SCOPED_TRACE(order);
        // The file holds the date as year, month and day without separators, whatever the country.
        // Only the order of the stored date follows the option, so 19870305 becomes 05/03/1987
        // under dmy.
        open({"%DIAMEND   19870305", "$$"}, "", {"--date-order=" + order});
        char date[11] = {};
        DL_DATEFIELD(date);
        // Taken by length: the reader has to supply ten characters, and the comparison does not
        // depend on a terminating zero from it.
        EXPECT_EQ(std::string(date, 10), shown);
        EXPECT_EQ(DL_TOKEN, "$$");
    }
}

TEST_F(Scanner, IntegerReaderAcceptsTheSixteenBitRange) {
    // The range is symmetric: -32767 is the lowest value accepted, although sixteen bits could
    // hold -32768, which the next test expects to be refused.
    for (auto [word, value] : std::vector<std::pair<std::string, int>>{
             {"32767", 32767}, {"-32767", -32767}, {"+12", 12}, {"0", 0}, {"007", 7}}) {
        SCOPED_TRACE(word);
        open({"%DILENGTH " + word, "$$"});
        // Starts at 1, a value that no case expects, so the "0" case also shows that the reader
        // stores its result.
        int16_t v = 1;
        DL_INTFIELD(v);
        EXPECT_EQ(v, value);
        EXPECT_EQ(DL_TOKEN, "$$");
    }
}

TEST_F(Scanner, IntegerReaderRefusesEverythingElse) {
    // One step beyond each end of the range, a number too large even for 32 bits, a letter after
    // digits, a sign alone, no value, and a sign between digits.
    for (std::string word : {"32768", "-32768", "99999999999", "12a", "+", "-", "", "1-2"}) {
        SCOPED_TRACE(word);
        open({"%DILENGTH " + word, "$$"});
        int16_t v = 0;
        // The error ends the program instead of returning to the caller, so runToEnd takes the
        // ending and every word needs a fresh open().
        Ending e = runToEnd([&] { DL_INTFIELD(v); });
        EXPECT_TRUE(e.ended);
        EXPECT_EQ(e.code, 1);
        std::string shown = screenText();
        EXPECT_NE(shown.find("? Error: Integer expected"), std::string::npos) << shown;
        EXPECT_NE(shown.find("  Error Code    1"), std::string::npos) << shown;
        EXPECT_TRUE(parameterFileGone());
    }
}

// ---- Continued texts.

TEST_F(Scanner, TextReaderJoinsContinuedLines) {
    // The dash at the end continues the text, and the empty and blank lines after it are passed
    // over without counting as text lines. Removing the dash leaves a blank behind the closing
    // quote, which is why that quote survives.
    open({"%DESC 'first part' -", "", "   ", "  'second part'  ", "$$"});
    TEXT_LINES t;
    DL_TEXTFIELD(t);
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.line[0], "first part' ");  // the quote before the '-' is not at the end
    EXPECT_EQ(t.line[1], "second part");
    EXPECT_EQ(DL_TOKEN, "$$");
}

TEST_F(Scanner, TextReaderDropsQuotesAtEachEnd) {
    // Here the dash follows the quote directly, so once it is removed the quote is last and goes
    // too. Each line's ends are treated separately: the second line loses its opening quote though
    // it has no closing one.
    open({"%DESC 'one'-", "'two", "$$"});
    TEXT_LINES t;
    DL_TEXTFIELD(t);
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.line[0], "one");
    EXPECT_EQ(t.line[1], "two");
}

TEST_F(Scanner, TextOfFiftyTwoLinesKeepsFortyNineAndTheLast) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 52; ++i)
        lines.push_back((i == 1 ? "%DESC LINE" : "LINE") + std::to_string(i) + (i < 52 ? "-" : ""));
    lines.push_back("$$");
    open(lines);
    TEXT_LINES t;
    DL_TEXTFIELD(t);
    // There are 50 places. Once they are full, each further line replaces the last one, so LINE50
    // and LINE51 are lost and LINE52 remains in place 49. The surplus lines are still consumed,
    // which leaves "$$" current.
    ASSERT_EQ(t.count, 50);
    EXPECT_EQ(t.line[0], "LINE1");
    EXPECT_EQ(t.line[48], "LINE49");
    EXPECT_EQ(t.line[49], "LINE52");
    EXPECT_EQ(DL_TOKEN, "$$");
}

TEST_F(Scanner, TextLinesAreCutAtSixtyFiveCharacters) {
    // The dash stands behind 70 characters, beyond the 65 that are kept, yet the second line is
    // joined. Continuation is therefore decided on the whole line, before the cut.
    open({"%DESC " + std::string(70, 'a') + "-", std::string(80, 'b'), "$$"});
    TEXT_LINES t;
    DL_TEXTFIELD(t);
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.line[0].str(), std::string(65, 'a'));
    EXPECT_EQ(t.line[1].str(), std::string(65, 'b'));
}

TEST_F(Scanner, OneLineReadersKeepATrailingDash) {
    open({"%DIFORMAT X(10) -", "%DIPIC 9 -", "$$"});
    base::CountedString<33> format;
    base::CountedString<17> pic;
    DL_RESTOFLINE(format);
    // Had the dash been taken as a continuation, the "%DIPIC" line would have been swallowed as
    // part of the format.
    EXPECT_EQ(DL_TOKEN, "%DIPIC");
    DL_UNQUOTEDFIELD(pic);
    EXPECT_EQ(format, "X(10) -");
    EXPECT_EQ(pic, "9 -");
    EXPECT_EQ(DL_TOKEN, "$$");
}

// ---- Dotted paths.

TEST_F(Scanner, QualifiedNames) {
    struct Case {
        std::string text;
        int n;
        std::string qualifier, name;
    };
    // A qualifier belongs only to the component it stands in, so part 2 of "Q:N.B" has none.
    // Quotes shield dots and colons: "'A.B'.C" has two components. Outer quotes are dropped, but a
    // doubled quote inside stays doubled. An empty component still counts, so B is part 3 of
    // "A..B".
    const std::vector<Case> cases = {
        {"A.B.C", 1, "", "A"},
        {"A.B.C", 2, "", "B"},
        {"A.B.C", 3, "", "C"},
        {"A.B", 3, "", ""},
        {"Q:N.B", 1, "Q", "N"},
        {"Q:N.B", 2, "", "B"},
        {"'A.B'.C", 1, "", "A.B"},
        {"X.'a:b.c'", 2, "", "a:b.c"},
        {"X:'a:b'.C", 1, "X", "a:b"},
        {"ENT:'it''s'", 1, "ENT", "it''s"},
        {"'A", 1, "", "A"},
        {"", 1, "", ""},
        {"A..B", 2, "", ""},
        {"A..B", 3, "", "B"},
    };
    // One open serves all cases, because DL_QUALNAME gets its path as an argument and not from the
    // current line.
    open({"$$"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " #" + std::to_string(c.n));
        // Filled beforehand to show that both results are overwritten even when the component does
        // not exist, as with part 3 of "A.B".
        base::CountedString<31> q("junk"), name("junk");
        DL_QUALNAME(c.text, int16_t(c.n), q, name);
        EXPECT_EQ(q.str(), c.qualifier);
        EXPECT_EQ(name.str(), c.name);
    }
}

// ---- Lines, tokens and skips.

TEST_F(Scanner, BlankAndPaddedLinesAreSkipped) {
    open({"", "    ", "   $$   ", "  ", "$GROUPEND  X"});
    EXPECT_EQ(DL_TOKEN, "$$");
    EXPECT_EQ(DL_LINE, "$$");
    // A match also moves on: DL_ISLINE steps to the next line that is not blank, while DL_ISWORD
    // below steps to the next word of the same line.
    EXPECT_TRUE(DL_ISLINE("$$"));
    EXPECT_EQ(DL_TOKEN, "$GROUPEND");
    // "$GROUPEND" has nine characters, so column 10, counted from 1, is the first one behind the
    // keyword.
    EXPECT_EQ(DL_COLUMN, 10);
    EXPECT_TRUE(DL_ISWORD("$GROUPEND"));
    EXPECT_EQ(DL_TOKEN, "X");
    EXPECT_FALSE(DL_ISLINE("$GROUPEND"));
    EXPECT_FALSE(DL_NEXTLINE());  // "$END" is never delivered
}

TEST_F(Scanner, SkipGroupStopsAtTheCurrentGroupEnd) {
    // An empty group: the "$GROUPEND" is already current and stays current.
    open({"$GROUPEND", "$GROUP DTINV NEXT", "$GROUPEND"});
    // Stepping on before looking would run through the following group and stop at its end, so
    // that NEXT would never be loaded. The caller has to move past the "$GROUPEND" itself.
    DL_SKIPGROUP(OUTCOME_NOTRECOGNISED);
    EXPECT_EQ(DL_TOKEN, "$GROUPEND");
    EXPECT_TRUE(DL_NEXTLINE());
    EXPECT_EQ(DL_LINE, "$GROUP DTINV NEXT");
    // A group with objects is passed over to its own end.
    open({"$DITEM", "%DIREF 1", "$$", "$GROUPEND", "$GROUP DTINV NEXT", "$GROUPEND"});
    DL_SKIPGROUP(OUTCOME_NOTINLOAD);
    EXPECT_EQ(DL_TOKEN, "$GROUPEND");
    EXPECT_EQ(DL_REPLASTOUTCOME(), OUTCOME_NOTINLOAD);
    EXPECT_TRUE(DL_NEXTLINE());
    EXPECT_EQ(DL_LINE, "$GROUP DTINV NEXT");
}

TEST_F(Scanner, SkipObjectConsumesOnlyItsOwnEnd) {
    open({"$FOO", "$$", "$BAR", "%X 1", "$$", "$GROUPEND"});
    DL_SKIPOBJECT(OUTCOME_NOTRECOGNISED);
    EXPECT_EQ(DL_TOKEN, "$BAR");
    EXPECT_EQ(DL_REPLASTOUTCOME(), OUTCOME_NOTRECOGNISED);
    // An object whose "$$" is already current does not swallow the next one.
    open({"$$", "$BAR", "$$", "$GROUPEND"});
    // Unlike DL_SKIPGROUP, this skip moves past the end line it finds, so the next object's
    // keyword is current afterwards.
    DL_SKIPOBJECT(OUTCOME_NOTINLOAD);
    EXPECT_EQ(DL_TOKEN, "$BAR");
}

TEST_F(Scanner, SkipLinesAndFields) {
    open({"$OWNER A", "$OWNER B", "%DESC one -", "two -", "three", "$DETAIL X", "%F -", "$$",
          "$GROUPEND"});
    DL_SKIPLINES("$OWNER");
    EXPECT_EQ(DL_TOKEN, "%DESC");
    // With no "$OWNER" line current, the call leaves the scanner where it is.
    DL_SKIPLINES("$OWNER");
    EXPECT_EQ(DL_TOKEN, "%DESC");
    // Takes the field together with its continuation lines, three in all here: "one -" and "two -"
    // each continue, and "three" ends the text.
    DL_SKIPFIELD();
    EXPECT_EQ(DL_TOKEN, "$DETAIL");
    DL_SKIPFIELD();
    EXPECT_EQ(DL_TOKEN, "%F");
    DL_SKIPFIELD();  // "%F -" continues on "$$", which it takes along
    EXPECT_EQ(DL_TOKEN, "$GROUPEND");
}

TEST_F(Scanner, SelectionLetterDecides) {
    open({"$$"});
    DL_SETKIND(KIND_DTINV, 'A', 'M');
    DL_SETKIND(KIND_RLN, 'N', 'M');
    // A value of its own, to show that none of the three calls changes the position.
    int16_t position = 7;
    EXPECT_TRUE(DL_SELECTED("X", KIND_DTINV, position));
    EXPECT_FALSE(DL_SELECTED("X", KIND_RLN, position));
    EXPECT_FALSE(DL_SELECTED("X", KIND_NONE, position));
    EXPECT_EQ(position, 7);
}

// ---- Ends of a load.

TEST_F(Scanner, ExpectAndEndOfFileAreFatalLoadErrors) {
    struct Case {
        std::vector<std::string> lines;
        std::function<void()> step;
        std::string message;
        int type;
    };
    // In the third case the skip looks for "$$" only: it passes the "$GROUPEND" and runs into the
    // end of the file. The last two cases raise their errors directly, and the text given to type
    // 3 appears behind its message.
    const std::vector<Case> cases = {
        {{"$GRUOP DTINV X"}, [] { DL_EXPECT("$GROUP"); }, "? Error: $GROUP expected", 1},
        {{"$DITEM"}, [] { DL_SKIPGROUP(0); }, "? Error: Unexpected end of file", 2},
        {{"$DITEM", "$GROUPEND"}, [] { DL_SKIPOBJECT(0); }, "? Error: Unexpected end of file", 2},
        {{"$$"}, [] { DL_LOADFATAL(3, "PAYROLL"); }, "? Error: Schema name expected - PAYROLL", 3},
        {{"$$"}, [] { DL_LOADFATAL(5, "ignored"); }, "? Error: RLN derivation tree is too deep", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        open(c.lines);
        Ending e = runToEnd(c.step);
        EXPECT_TRUE(e.ended);
        // The exit code is 1 for each type of error; the type itself is seen only in the "Error
        // Code" line on the screen.
        EXPECT_EQ(e.code, 1);
        EXPECT_FALSE(e.normal);
        std::string shown = screenText();
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        EXPECT_NE(shown.find("  Error Code    " + std::to_string(c.type)), std::string::npos)
            << shown;
        EXPECT_TRUE(parameterFileGone());
    }
}

TEST_F(Scanner, MissingNextVolumeIsTheReadError) {
    open({"$GROUP DTINV A", "$DITEM"}, "", {}, false);  // no "$END", no VESKDIF.002
    EXPECT_EQ(DL_TOKEN, "$GROUP");
    // A single step is enough although "$DITEM" has not been delivered yet: the scanner reads one
    // line ahead, so the next volume is needed before the last line of this one is handed out.
    Ending e = runToEnd([] { DL_NEXTTOKEN(); });
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.code, 1);
    std::string shown = screenText();
    EXPECT_NE(shown.find("? Error: DIF file error"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  Error Code    0, Status  0003"), std::string::npos) << shown;
    EXPECT_TRUE(parameterFileGone());
}

TEST_F(Scanner, EscAtTheNextDisketteAbandonsTheLoad) {
    ASSERT_EQ(difwrite(dir.path(), {"V3.2", "$GROUP DTINV A", "$GROUPEND", "$END"}, 22), 0);
    // Guards the split: with everything on one volume, the scanner would not ask for another
    // diskette and the keys below would have nothing to answer.
    ASSERT_TRUE(fileExists(dir.file("VESKDIF.002")));
    // Written by hand, as this test does not go through open(). Both drives are mapped to the same
    // directory, so the file is found on C while the volumes are read from A.
    writeFile(dir.file("DIFPRM.XMT"), "C,AM,\r\n");
    machine = std::make_unique<pc::TestMachine>(std::vector<std::string>{
        "--drive=A:" + dir.path(), "--drive=C:" + dir.path(), "--keys={ENTER}{ESC}x{ESC}{ENTER}",
        "--screen=" + screens});
    DL_INITGLOBALS();
    DV_INIT();
    base::CountedString<255> first;
    ASSERT_EQ(DV_BEGINREAD('A', first), 0);
    Ending e = runToEnd([] { DL_NEXTTOKEN(); });  // the line before the next volume
    EXPECT_TRUE(e.ended);
    // Abandoning is a normal end with code 0, unlike the fatal errors, but it deletes the
    // parameter file just as they do.
    EXPECT_EQ(e.code, 0);
    EXPECT_TRUE(e.normal);
    EXPECT_TRUE(parameterFileGone());
    // Read from the screen file, which gathers the screens shown during the run, so that repeated
    // showings of the message can be counted.
    std::string shown = readFile(screens);
    EXPECT_EQ(countOf(shown, "Load Abandoned  (\u25C4\u2518 - commit)"), 3) << shown;
}

}  // namespace
