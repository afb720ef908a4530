// The parser of the run-time stand-in's procedure files: splits each line into
// tokens, reads its statement, binds every routine name to the program's
// table (in the form the routine is called in) and pairs each DO WHILE with
// its ENDDO, so that a procedure with a fault is refused before it runs.
#include "xrt/procedure.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace xrt {
namespace {

// Bounds assignment targets and variables used as values, both through variableName. Routine names
// are looked up in the table instead and are not held to this length.
constexpr size_t MAX_VARIABLE = 10;
// How deep calls may be nested in one value; deeper ones are refused, so that
// a line of a damaged file cannot exhaust the stack of the parser or the
// runner.
constexpr int MAX_NESTING = 32;

// `kind` says which of the other fields has meaning. A default-built token is an End, which is how
// tokenize marks the end of a line.
struct Token {
    enum Kind : uint8_t { End, Name, Number, Text, Logical, Punct } kind = End;
    std::string s;    // Name: as written; Text: its characters; Punct: the sign
    double number = 0;
    bool logical = false;
};

// The cast matters: toupper takes a value in the range of unsigned char, and a byte beyond ASCII
// could reach it as a negative number.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

// An underscore may open a name here because routine names are read by the same rule; variableName
// refuses it later for variables.
bool isNameStart(char c) { return std::isalpha(uint8_t(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(uint8_t(c)) || c == '_'; }

// Whether c is one of the characters of `set` (a zero byte never is).
bool oneOf(const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; }

// A character for a message: itself, or its code where it would not show
// (a control character, DEL, a byte beyond ASCII).
std::string shown(char c) {
    // Taken as unsigned so that the shift below gives an index of 0 to 15: byte 1Bh is shown as
    // "code 1Bh".
    uint8_t b = uint8_t(c);
    if (b > ' ' && b < 0x7F) return std::string(1, c);
    static const char digits[] = "0123456789ABCDEF";
    return std::string("code ") + digits[b >> 4] + digits[b & 15] + "h";
}

// Splits a line into tokens; false with a message on a character that begins
// none, an unterminated text or a malformed number.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
    out.clear();
    size_t i = 0, n = line.size();
    while (i < n) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        // Only reached between tokens, so && inside a quoted text stays part of that text. A
        // single & falls through to the refusal at the bottom.
        if (c == '&' && i + 1 < n && line[i + 1] == '&') break;  // comment to the end
        Token t;
        if (isNameStart(c)) {
            size_t j = i;
            while (j < n && isNameChar(line[j])) ++j;
            t.kind = Token::Name;
            t.s = line.substr(i, j - i);
            i = j;
        } else if (c == '"' || c == '\'') {
            // The text ends at the next quote of the same sort, so "it's" keeps its apostrophe.
            // There is no escape: a text cannot hold the quote that opened it.
            size_t end = line.find(c, i + 1);
            if (end == std::string::npos) { error = "a text without its closing " + std::string(1, c); return false; }
            t.kind = Token::Text;
            t.s = line.substr(i + 1, end - i - 1);
            // Keeps the length within 16 bits; callByReference hands it to a routine as a uint16_t
            // capacity.
            if (t.s.size() > MAX_TEXT) { error = "a text longer than " + std::to_string(MAX_TEXT) + " characters"; return false; }
            i = end + 1;
        } else if (c == '.' && i + 2 < n && line[i + 2] == '.' && oneOf("TtFfYyNn", line[i + 1])) {
            t.kind = Token::Logical;
            // Y counts as true as well as T; the F and N that the test above also lets through
            // give false.
            t.logical = oneOf("TtYy", line[i + 1]);
            i += 3;
        } else if (std::isdigit(uint8_t(c)) || ((c == '-' || c == '+' || c == '.') && i + 1 < n &&
                                                 (std::isdigit(uint8_t(line[i + 1])) || line[i + 1] == '.'))) {
            // Starting one further on takes a leading sign or point into the number. The loop then
            // swallows digits and points without counting them, so 1.2.3 is one piece and is
            // refused as a whole below.
            size_t j = i + 1;
            while (j < n && (std::isdigit(uint8_t(line[j])) || line[j] == '.')) ++j;
            std::string num = line.substr(i, j - i);
            char* end = nullptr;
            t.number = std::strtod(num.c_str(), &end);
            // Three refusals: strtod stopped early (1.2.3 stops at the second point), the value
            // overflowed to infinity, or a name character touches the number, as in 12A or 1E5.
            // Exponents are therefore not accepted.
            if (*end || !std::isfinite(t.number) || (j < n && isNameChar(line[j]))) {
                error = "a malformed number " + line.substr(i, j - i + (j < n ? 1 : 0));
                return false;
            }
            t.kind = Token::Number;
            i = j;
        } else if (c == '<' && i + 1 < n && line[i + 1] == '>') {
            t.kind = Token::Punct;
            t.s = "<>";
            i += 2;
        } else if (oneOf("(),=#?", c)) {
            t.kind = Token::Punct;
            t.s = std::string(1, c);
            ++i;
        } else {
            error = "a character that begins nothing here: " + shown(c);
            return false;
        }
        out.push_back(std::move(t));
    }
    // The closing End token is what peek falls back on, and it makes a line with only a comment
    // come out as exactly one token.
    out.push_back(Token{});
    return true;
}

// Reads one line's statement from its tokens.
class LineParser {
public:
    // Keeps references only, so the tokens, the table and the message must outlive the parser. The
    // tokens must end with an End token, as tokenize leaves them.
    LineParser(const std::vector<Token>& tokens, const RoutineTable& table, std::string& error)
        : t_(tokens), table_(table), error_(error) {}

    bool statement(Statement& st);

private:
    // Looking past the last token yields the End token, so callers can look ahead without checking
    // the length first.
    const Token& peek(size_t ahead = 0) const {
        size_t k = pos_ + ahead;
        return k < t_.size() ? t_[k] : t_.back();
    }
    bool isPunct(const char* p, size_t ahead = 0) const {
        return peek(ahead).kind == Token::Punct && peek(ahead).s == p;
    }
    // `w` must be given in capitals, since only the token is converted.
    bool isWord(const char* w, size_t ahead = 0) const {
        return peek(ahead).kind == Token::Name && upper(peek(ahead).s) == w;
    }
    // Returns false so that a caller can set the message and give up in one statement.
    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }
    bool expectPunct(const char* p) {
        if (!isPunct(p)) return fail(std::string("expected ") + p + " " + where());
        ++pos_;
        return true;
    }
    // The current token in words, for a message.
    std::string what() const {
        const Token& k = peek();
        switch (k.kind) {
        case Token::End: return "the end of the line";
        case Token::Text: return "the text \"" + k.s + "\"";
        case Token::Number: return "a number";
        case Token::Logical: return "a logical";
        default: return k.s;
        }
    }
    std::string where() const {
        return peek().kind == Token::End ? "at the end of the line" : "before " + what();
    }

    bool expression(Expr& e);
    bool call(Expr& e);
    bool list(std::vector<Expr>& out, bool closedByParen);
    bool variableName(const Token& k, std::string& name);
    bool condition(Statement& st);
    bool callStatement(Statement& st);

    const std::vector<Token>& t_;
    const RoutineTable& table_;
    std::string& error_;
    size_t pos_ = 0;
    int depth_ = 0;   // calls open around the value being read
};

// Expects a Name token, which has at least one character, so name[0] exists. The name is stored in
// capitals, making Total and TOTAL one variable, while messages quote it as written.
bool LineParser::variableName(const Token& k, std::string& name) {
    name = upper(k.s);
    if (name.size() > MAX_VARIABLE)
        return fail("a variable name longer than " + std::to_string(MAX_VARIABLE) + " characters: " + k.s);
    if (!std::isalpha(uint8_t(name[0]))) return fail("a variable name begins with a letter: " + k.s);
    return true;
}

bool LineParser::expression(Expr& e) {
    // Refers to the token itself, not to the position, so it can still be used after pos_ has
    // moved on.
    const Token& k = peek();
    switch (k.kind) {
    case Token::Text: e.kind = Expr::Literal; e.literal = Value::ofText(k.s); ++pos_; return true;
    case Token::Number: e.kind = Expr::Literal; e.literal = Value::ofNumber(k.number); ++pos_; return true;
    case Token::Logical: e.kind = Expr::Literal; e.literal = Value::ofLogical(k.logical); ++pos_; return true;
    case Token::Name:
        // Only the parenthesis tells a call from a variable. Blanks are gone by now, so NAME (1)
        // is a call too. Whether a variable has been given a value is not checked here.
        if (isPunct("(", 1)) return call(e);
        e.kind = Expr::Variable;
        ++pos_;
        return variableName(k, e.name);
    default: return fail("expected a value " + where());
    }
}

// NAME(arguments): a function of the run time or an extension-form routine.
bool LineParser::call(Expr& e) {
    // The outermost call arrives with depth_ 0, so 32 nested calls pass and the 33rd, arriving
    // with 32, is refused.
    if (depth_ == MAX_NESTING) return fail("calls nested more than " + std::to_string(MAX_NESTING) + " deep");
    e.name = peek().s;
    std::string name = upper(e.name);
    // Steps over the name and the "(", which the callers have already seen.
    pos_ += 2;
    // Tested before the table, so these two names mean the built-in functions here even if the
    // table binds them.
    if (name == "SPACE" || name == "TRIM") {
        e.kind = Expr::BuiltinCall;
        e.builtin = name == "SPACE" ? Builtin::Space : Builtin::Trim;
    } else {
        e.kind = Expr::RoutineCall;
        e.routine = findRoutine(table_, name);
        if (!e.routine) return fail(name + " is not a routine of " + table_.program);
        if (e.routine->form == Form::Call)
            return fail(name + " is a CALL routine: call it with CALL " + name + " WITH ...");
    }
    // Raised only while the arguments are read, so calls side by side, as in F(A(), B()), do not
    // add up; only nesting counts.
    ++depth_;
    bool listed = list(e.args, true);
    --depth_;
    if (!listed) return false;
    // Only the built-in functions have their argument count checked; a routine can ask for its own
    // with paramCount.
    if (e.kind == Expr::BuiltinCall && e.args.size() != 1) return fail(name + " takes one value");
    return true;
}

// Values separated by commas, up to ")" (closedByParen, which is taken) or the
// end of the line.
bool LineParser::list(std::vector<Expr>& out, bool closedByParen) {
    if (closedByParen && isPunct(")")) { ++pos_; return true; }
    // Lets a bare ? through with no values.
    if (!closedByParen && peek().kind == Token::End) return true;
    for (;;) {
        Expr e;
        if (!expression(e)) return false;
        out.push_back(std::move(e));
        // A comma obliges another value to follow, so F(1,) fails with "expected a value before
        // )".
        if (isPunct(",")) { ++pos_; continue; }
        return closedByParen ? expectPunct(")") : true;
    }
}

// Leaves one operand for a condition that is itself a logical and two for a comparison. The
// operands' types are not checked here.
bool LineParser::condition(Statement& st) {
    Expr a;
    if (!expression(a)) return false;
    st.exprs.push_back(std::move(a));
    if (isPunct("=") || isPunct("<>") || isPunct("#")) {
        // Must be read before the sign is stepped over, as isPunct looks at the current token.
        st.notEqual = !isPunct("=");
        ++pos_;
        Expr b;
        if (!expression(b)) return false;
        st.exprs.push_back(std::move(b));
    }
    return true;
}

bool LineParser::callStatement(Statement& st) {
    ++pos_;
    if (peek().kind != Token::Name) return fail("CALL wants a routine's name " + where());
    std::string name = upper(peek().s);
    ++pos_;
    st.kind = Statement::Call;
    st.routine = findRoutine(table_, name);
    if (!st.routine) return fail(name + " is not a routine of " + table_.program);
    if (st.routine->form != Form::Call)
        return fail(name + " is not a CALL routine: call it as " + name + "(...)");
    if (peek().kind == Token::End) return true;
    if (!isWord("WITH")) return fail("expected WITH " + where());
    ++pos_;
    // Needed because list would accept the end of the line as an empty list.
    if (peek().kind == Token::End) return fail("WITH wants at least one argument");
    return list(st.exprs, false);
}

// The keywords are tried before the assignment, so CALL, DO and ENDDO cannot be assigned to: CALL
// = 1 is read as a CALL statement and refused.
bool LineParser::statement(Statement& st) {
    bool ok;
    if (isPunct("?")) {
        ++pos_;
        st.kind = Statement::Print;
        ok = list(st.exprs, false);
    } else if (isWord("CALL")) {
        ok = callStatement(st);
    } else if (isWord("DO")) {
        ++pos_;
        if (!isWord("WHILE")) return fail("DO wants WHILE " + where());
        ++pos_;
        st.kind = Statement::While;
        ok = condition(st);
    } else if (isWord("ENDDO")) {
        ++pos_;
        st.kind = Statement::EndWhile;
        ok = true;
    } else if (peek().kind == Token::Name && isPunct("=", 1)) {
        st.kind = Statement::Assign;
        if (!variableName(peek(), st.target)) return false;
        pos_ += 2;
        st.exprs.emplace_back();
        ok = expression(st.exprs.back());
    } else if (peek().kind == Token::Name && isPunct("(", 1)) {
        st.kind = Statement::Effect;
        st.exprs.emplace_back();
        ok = call(st.exprs.back());
    } else {
        return fail("a statement cannot begin with " + what());
    }
    if (!ok) return false;
    // Catches what a complete statement leaves over. There is no arithmetic, so A = 5-3 reads as
    // the numbers 5 and -3 and is refused here.
    if (peek().kind != Token::End) return fail("unexpected words " + where());
    return true;
}

}  // namespace

// Works line by line in a single pass, filling in the loop jumps as each ENDDO is met. On failure
// `out` keeps the statements read before the fault, possibly with unset jumps, so it must not be
// run.
bool parseProcedure(const std::string& text, const RoutineTable& table, Procedure& out,
                    std::string& error) {
    out.statements.clear();
    // A stack of indexes rather than pointers, since the statements move in memory when the vector
    // grows. The last one opened is closed first, which pairs nested loops.
    std::vector<size_t> open;   // the DO WHILEs waiting for their ENDDO
    size_t start = 0;
    // Blank and comment lines are counted too, so messages give the line number in the file. The
    // last line needs no newline: its end is the text's size, and start then passes it and ends
    // the loop.
    for (int line = 1; start <= text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string content = text.substr(start, end - start);
        start = end + 1;
        size_t first = content.find_first_not_of(" \t\r");
        if (first == std::string::npos || content[first] == '*') continue;
        std::vector<Token> tokens;
        std::string message;
        Statement st;
        st.line = line;
        // Both steps write their fault into the same `message`. The parser is skipped for a lone
        // End token, which it would refuse as a statement.
        if (!tokenize(content, tokens, message) ||
            (tokens.size() > 1 && !LineParser(tokens, table, message).statement(st))) {
            error = "line " + std::to_string(line) + ": " + message;
            return false;
        }
        if (tokens.size() == 1) continue;   // only a comment
        if (st.kind == Statement::While) open.push_back(out.statements.size());
        if (st.kind == Statement::EndWhile) {
            if (open.empty()) {
                error = "line " + std::to_string(line) + ": ENDDO without its DO WHILE";
                return false;
            }
            st.jump = open.back();
            // The ENDDO is not stored yet and will land at size(), hence the + 1. With the DO
            // WHILE at 1 and one statement at 2, the ENDDO becomes 3: its jump is 1 and the loop's
            // is 4, which may be one past the last statement.
            out.statements[open.back()].jump = out.statements.size() + 1;
            open.pop_back();
        }
        out.statements.push_back(std::move(st));
    }
    if (!open.empty()) {
        // With several loops left open, this names the one opened last.
        error = "line " + std::to_string(out.statements[open.back()].line) +
                ": DO WHILE without its ENDDO";
        return false;
    }
    return true;
}

}  // namespace xrt
