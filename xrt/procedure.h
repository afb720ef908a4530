// A procedure of the xBase run-time stand-in: the statements of a procedure
// file, parsed and bound to the routines of a program's table before anything
// runs. The file's form (one statement a line):
//
//   * a comment line            && a comment to the end of any line
//   NAME = expression           a variable takes the value (and a text's length)
//   ? expression, ...           prints the values on one line, a blank between
//   ROUTINE(expression, ...)    calls an extension-form routine for its effect
//   CALL ROUTINE WITH arg, ...  calls a CALL-form routine; a variable argument is
//                               passed by reference and takes back what the
//                               routine wrote, any other is a copy
//   DO WHILE condition          repeats the lines up to its ENDDO while the
//   ENDDO                       condition holds
//
// An expression is a literal ("text" or 'text', a number such as 12, -3 or
// 2.5, .T. or .F.), a variable, a call of an extension-form routine, SPACE(n)
// (n blanks) or TRIM(text) (without its trailing blanks); calls nest up to 32
// deep. A condition is an expression that is a logical, or two expressions
// compared with = or <> (also #). Keywords, routine and variable names are
// taken in any case; variable names have up to 10 letters, digits or
// underscores and begin with a letter.
#pragma once
#include <string>
#include <vector>

#include "xrt/extend.h"
#include "xrt/table.h"

namespace xrt {

enum class Builtin : uint8_t { None, Space, Trim };

struct Expr {
    enum Kind : uint8_t { Literal, Variable, RoutineCall, BuiltinCall } kind = Literal;
    Value literal;                    // Literal
    std::string name;                 // Variable: its name in capitals; calls: as written
    const Routine* routine = nullptr; // RoutineCall (extension form)
    Builtin builtin = Builtin::None;  // BuiltinCall
    std::vector<Expr> args;           // calls
};

struct Statement {
    enum Kind : uint8_t { Assign, Print, Effect, Call, While, EndWhile } kind = Print;
    int line = 0;
    std::string target;               // Assign: the variable, in capitals
    std::vector<Expr> exprs;          // the value, the printed values, the arguments,
                                      // or a condition's one or two operands
    bool notEqual = false;            // While with two operands: <> (else =)
    const Routine* routine = nullptr; // Call (CALL form)
    size_t jump = 0;                  // While: the statement after its ENDDO;
                                      // EndWhile: its While
};

struct Procedure {
    std::vector<Statement> statements;
};

// Parses a procedure file's bytes against `table`; false with "line N: ..." in
// `error` at the first fault (a statement not understood, a name the table
// does not bind, a routine called in the other form, an unmatched DO WHILE).
bool parseProcedure(const std::string& text, const RoutineTable& table, Procedure& out,
                    std::string& error);

}  // namespace xrt
