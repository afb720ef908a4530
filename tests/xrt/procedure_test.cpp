// Procedure files: what the parser refuses (with the line), and how the runner
// evaluates values, passes parameters and arguments by reference, loops and
// stops at a run-time error; with a table of routines of the test's own.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/testmachine.h"
#include "xrt/procedure.h"
#include "xrt/runner.h"

namespace {

// Hands back its parameters described, one word each.
void ECHO() {
    // The result is built by walking the parameters by number. They count from 1, so the loop runs
    // up to and including `paramCount()`, and the comma goes in before each word but the first.
    std::string out;
    for (uint16_t n = 1; n <= xrt::paramCount(); ++n) {
        int16_t i;
        if (n > 1) out += ",";
        switch (xrt::paramType(n)) {
        case xrt::Type::Text: out += std::string("T:") + xrt::paramText(n); break;
        // `paramInt` fails when the value does not fit an `int16_t`: 7.9 comes out as `N:7`, while
        // 99999 comes out as `N:?`.
        case xrt::Type::Number: out += xrt::paramInt(n, i) ? "N:" + std::to_string(i) : "N:?"; break;
        case xrt::Type::Logical: out += "L"; break;
        default: out += "-"; break;
        }
    }
    // Without parameters `out` is still empty here, so `ECHO()` hands back an empty text rather
    // than no value.
    xrt::returnText(out.c_str());
}

// Returns 7 rather than 1, so that the tests see a nonzero number other than 1 come out as `.T.`.
void YES() { xrt::returnLogical(7); }
void NOTHING() { xrt::returnNothing(); }
void COUNT() { xrt::returnNumber(int16_t(xrt::paramCount())); }

// Fills its first argument with 'x' up to its capacity, adds 1 to a number
// second argument, and counts its calls in a third.
void FILL(const xrt::CallArgs& a) {
    // Each argument is used only if its accessor gives a pointer. A call with no arguments, or
    // with a text where a number is looked for, therefore passes through without harm. An empty
    // text has capacity 0, and then `memset` writes nothing.
    if (char* t = a.text(1)) std::memset(t, 'x', a.capacity(1));
    if (double* n = a.number(2)) *n += 1;
    if (double* n = a.number(3)) *n += 1;
}

// `FILL` is entered as a CALL routine and the others as extension routines. The parser keeps the
// two kinds apart, and the tests below check that it refuses each one when it is called in the
// other's way.
constexpr xrt::Routine NAMED[] = {
    xrt::extensionRoutine("ECHO", ECHO),
    xrt::extensionRoutine("YES", YES),
    xrt::extensionRoutine("NOTHING", NOTHING),
    xrt::extensionRoutine("COUNT", COUNT),
    xrt::callRoutine("FILL", FILL),
};
// `HIDDEN` shares its function with `YES` but stands in the second list. A procedure that names it
// is refused as if the routine did not exist.
constexpr xrt::Routine UNNAMED[] = {xrt::extensionRoutine("HIDDEN", YES)};
const xrt::RoutineTable TABLE{"testprog", NAMED, UNNAMED};

struct Outcome {
    bool ok;
    std::string out;    // the printed lines, each ended by \n
    std::string error;
};

// Parses and runs one program on a fresh machine, so no variable or output carries over from one
// case to the next.
Outcome run(const std::string& text) {
    pc::TestMachine m;
    xrt::Procedure p;
    Outcome o{false, "", ""};
    // A parse error returns with `ok` false and `out` empty, which is how the tests tell a refusal
    // from an error at run time.
    if (!xrt::parseProcedure(text, TABLE, p, o.error)) return o;
    // The lines are collected as they are printed, so whatever came out before a run-time error
    // stays in `out`.
    o.ok = xrt::runProcedure(p, [&](const std::string& line) { o.out += line + "\n"; }, o.error);
    return o;
}

}  // namespace

TEST(Procedure, FaultsAreRefusedBeforeAnythingRuns) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"? 1\nHIDDEN()", "line 2: HIDDEN is not a routine of testprog"},
        {"X = nosuch(1)", "line 1: NOSUCH is not a routine of testprog"},
        {"CALL ECHO WITH 1", "line 1: ECHO is not a CALL routine: call it as ECHO(...)"},
        {"X = FILL(1)", "line 1: FILL is a CALL routine: call it with CALL FILL WITH ..."},
        {"CALL NOSUCH", "line 1: NOSUCH is not a routine of testprog"},
        {"CALL FILL X", "line 1: expected WITH before X"},
        {"CALL FILL WITH", "line 1: WITH wants at least one argument"},
        {"X = \"open", "line 1: a text without its closing \""},
        {"X = 1.2.3", "line 1: a malformed number 1.2.3"},
        {"X = 12AB", "line 1: a malformed number 12A"},
        {"X = 1 2", "line 1: unexpected words before a number"},
        {"X = ECHO(1", "line 1: expected ) at the end of the line"},
        {"ABCDEFGHIJK = 1", "line 1: a variable name longer than 10 characters: ABCDEFGHIJK"},
        {"_X = 1", "line 1: a variable name begins with a letter: _X"},
        {"X = SPACE(1, 2)", "line 1: SPACE takes one value"},
        {"? @", "line 1: a character that begins nothing here: @"},
        {"? \"[\" + E", "line 1: a character that begins nothing here: +"},
        {"? 1 \x1A", "line 1: a character that begins nothing here: code 1Ah"},   // DOS's end of file
        {"? \xFF", "line 1: a character that begins nothing here: code FFh"},
        {"? \"a\" \x7F", "line 1: a character that begins nothing here: code 7Fh"},
        {"X = 'it''s'", "line 1: unexpected words before the text \"s\""},
        {"GO TO 5", "line 1: a statement cannot begin with GO"},
        {"5", "line 1: a statement cannot begin with a number"},
        {"DO 5", "line 1: DO wants WHILE before a number"},
        {"* fine\n\nENDDO", "line 3: ENDDO without its DO WHILE"},
        {"DO WHILE .T.\n? 1\n", "line 1: DO WHILE without its ENDDO"},
        {"DO WHILE .T.\nDO WHILE .F.\nENDDO", "line 1: DO WHILE without its ENDDO"},
    };
    for (const Case& c : cases) {
        // A valid print goes ahead of each faulty text. If the parser let statements run before it
        // had read the whole procedure, "never printed" would show up in `out`.
        Outcome o = run(std::string("? \"never printed\"\n") + c.text);
        EXPECT_FALSE(o.ok) << c.text;
        EXPECT_EQ(o.out, "") << c.text;
        // The first line of the test text is the print; the case's lines follow.
        std::string want = c.error;
        size_t n = std::stoul(want.substr(5));
        want = "line " + std::to_string(n + 1) + want.substr(want.find(':'));
        EXPECT_EQ(o.error, want) << c.text;
    }
}

TEST(Procedure, AZeroByteIsNoSignAndNoLogical) {
    // The text is a `std::string` made with an explicit length, because a conversion from a plain
    // literal would end at the zero byte. The failure messages show the error instead of the text
    // for the same reason.
    struct Case { std::string text; const char* error; };
    const Case cases[] = {
        {std::string("? 1\0", 4), "line 1: a character that begins nothing here: code 00h"},
        {std::string("\0", 1), "line 1: a character that begins nothing here: code 00h"},
        {std::string("? .\0.", 5), "line 1: a character that begins nothing here: ."},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.text);
        EXPECT_FALSE(o.ok) << c.error;
        EXPECT_EQ(o.out, "") << c.error;
        EXPECT_EQ(o.error, c.error);
    }
}

TEST(Procedure, CallsNestedTooDeepAreRefusedNotACrash) {
    // Builds a print with the given number of calls inside each other: `nested(2)` is `?
    // TRIM(TRIM("a "))`.
    auto nested = [](int depth) {
        std::string line = "? ";
        for (int i = 0; i < depth; ++i) line += "TRIM(";
        line += "\"a \"";
        for (int i = 0; i < depth; ++i) line += ")";
        return line + "\n";
    };
    // 32 is the deepest nesting accepted, and 33 below is the first one refused. The depth of
    // 300000 checks that the limit is applied on the way down, before recursion could use up the
    // stack.
    Outcome deepest = run(nested(32));
    EXPECT_TRUE(deepest.ok) << deepest.error;
    EXPECT_EQ(deepest.out, "a\n");
    for (int depth : {33, 300000}) {
        Outcome o = run(nested(depth));
        EXPECT_FALSE(o.ok) << depth;
        EXPECT_EQ(o.error, "line 1: calls nested more than 32 deep") << depth;
    }
}

TEST(Procedure, ValuesParametersAndPrinting) {
    Outcome o = run(
        "X = \"it's\"\n"
        "? x, 12, -3, 2.5, .T., .f., YES(), NOTHING()\n"
        "? ECHO(\"a b\", 7.9, -7.9, .T., 99999)\n"
        "? ECHO(), COUNT(1, 2, 3)\n"
        "? \"[\", TRIM(\"ab  \"), TRIM(SPACE(3)), SPACE(2), \"]\"\n"
        "?\n"
        "name = 'lower'  && a comment\n"
        "? NAME, Name\n"
        "ECHO(1)\n");
    ASSERT_TRUE(o.ok) << o.error;
    // Printed values are joined by one blank, and an empty value still gets its blank. That
    // explains the blank at the end of the first line, after which `NOTHING()` prints nothing, and
    // the five blanks after `ab`: three separators and the two from `SPACE(2)`.
    EXPECT_EQ(o.out,
              "it's 12 -3 2.5 .T. .F. .T. \n"
              "T:a b,N:7,N:-7,L,N:?\n"
              " 3\n"
              "[ ab     ]\n"
              "\n"
              "lower lower\n");
}

TEST(Procedure, CallPassesVariablesByReferenceAndCopiesOfTheRest) {
    // The first call turns T into `xxx` and N into 2, while the 1 added to the literal 5 is lost
    // with its copy. In the third call T is the second argument, where `FILL` looks for a number,
    // so T stays as it is. The fourth leaves the empty E empty and raises N to 3.
    Outcome o = run(
        "T = \"abc\"\n"
        "N = 1\n"
        "CALL FILL WITH T, N, 5\n"
        "? T, N\n"
        "CALL FILL WITH \"lit\", 10\n"
        "CALL FILL WITH SPACE(2), T\n"
        "E = \"\"\n"
        "CALL FILL WITH E, N\n"
        "? \"[\", E, \"]\", N, T\n"
        "CALL FILL\n");
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.out, "xxx 2\n[  ] 3 xxx\n");
}

TEST(Procedure, LoopsRunWhileTheirConditionHolds) {
    // The inner loop runs once, since `COUNT(1, 2)` sets N to 2. The outer loop ends when S
    // becomes `aaaa`, and the last loop is never entered because its condition is false from the
    // start.
    Outcome o = run(
        "S = \"a\"\n"
        "DO WHILE S <> \"aaaa\"\n"
        "  N = 0\n"
        "  DO WHILE N # 2\n"
        "    ? S, N\n"
        "    N = COUNT(1, 2)\n"
        "  ENDDO\n"
        "  S = ECHO(S)\n"
        "  S = TRIM(\"aaaa\")\n"
        "ENDDO\n"
        "DO WHILE YES() = .F.\n"
        "  ? \"never\"\n"
        "ENDDO\n"
        "? \"done\"\n");
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.out, "a 0\ndone\n");
}

TEST(Procedure, RunTimeErrorsStopTheProcedureWhereTheyHappen) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"? 1\n? Y\n? 2", "line 2: variable Y has no value"},
        {"? 1\nCALL FILL WITH Q", "line 2: variable Q has no value"},
        {"? 1\nDO WHILE 1 = \"1\"\nENDDO", "line 2: cannot compare a number with a text"},
        {"? 1\nX = NOTHING()\nDO WHILE X = X\nENDDO", "line 3: cannot compare no value with no value"},
        {"? 1\nDO WHILE 5\nENDDO", "line 2: DO WHILE wants a logical or a comparison, not a number"},
        {"? 1\n? SPACE(-1)", "line 2: SPACE wants a number of 0 to 65535"},
        {"? 1\n? SPACE(65536)", "line 2: SPACE wants a number of 0 to 65535"},
        {"? 1\n? TRIM(3)", "line 2: TRIM wants a text, not a number"},
    };
    for (const Case& c : cases) {
        // Each program parses and prints 1 before it fails. The exact output `1` thus shows both
        // that earlier lines are kept and that nothing after the failing statement runs.
        Outcome o = run(c.text);
        EXPECT_FALSE(o.ok) << c.text;
        EXPECT_EQ(o.out, "1\n") << c.text;
        EXPECT_EQ(o.error, c.error) << c.text;
    }
}

TEST(Procedure, NumbersPrintWithTheDigitsTheyNeed) {
    struct Case { double v; const char* shown; };
    // The cases mark where the form changes: an integer of 15 digits is shown in full, 1e15 with
    // its 16 digits goes to exponent form, and a third is cut to ten digits.
    const Case cases[] = {{0, "0"}, {-1, "-1"}, {514, "514"}, {0.25, "0.25"}, {1e15, "1e+15"},
                          {123456789012345, "123456789012345"}, {1.0 / 3, "0.3333333333"}};
    for (const Case& c : cases) EXPECT_EQ(xrt::formatValue(xrt::Value::ofNumber(c.v)), c.shown) << c.v;
}
