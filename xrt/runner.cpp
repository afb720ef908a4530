// The procedure runner of the run-time stand-in: evaluates the statements'
// values, keeps the variables, calls extension-form routines with their
// parameters and CALL-form routines with their arguments by reference, and
// follows DO WHILE loops. Its texts and variables live in the machine's
// memory: each variable and each text, the values a statement is working on
// included, takes its bytes from the free memory the machine reports, and
// gives them back once it is overwritten or dropped; a value the memory does
// not hold stops the procedure.
#include "xrt/runner.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "pc/dos/dos.h"
#include "pc/mem.h"

namespace xrt {
namespace {

// What a variable takes besides its text: its name, type and value, as the
// run time's table of variables holds them.
constexpr uint32_t VARIABLE_BYTES = 24;

uint32_t bytesOf(const Value& v) { return v.type == Type::Text ? uint32_t(v.text.size()) : 0; }

// Bytes of the machine's memory held for values while they live.
class Held {
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { pc::mem::heapGive(bytes_); }
    bool take(uint32_t bytes) {
        if (!pc::mem::heapTake(bytes)) return false;
        bytes_ += bytes;
        return true;
    }
    // From `bytes` now to `bytes` later, taking or giving the difference.
    bool change(uint32_t now, uint32_t later) {
        if (later > now) return take(later - now);
        pc::mem::heapGive(now - later);
        bytes_ -= now - later;
        return true;
    }

private:
    uint32_t bytes_ = 0;
};

const char* const NO_MEMORY = "not enough memory";

class Run {
public:
    Run(const PrintLine& print, std::string& error) : print_(print), error_(error) {}
    bool statement(const Statement& st, size_t& next);

private:
    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }
    bool eval(const Expr& e, Value& out);
    bool evalAll(const std::vector<Expr>& exprs, std::vector<Value>& out, Held& held);
    bool assign(const std::string& name, Value v);
    bool builtin(const Expr& e, const Value& arg, Value& out);
    bool condition(const Statement& st, bool& holds);
    bool call(const Statement& st);

    std::map<std::string, Value> vars_;
    Held varsHeld_;   // the variables' bytes
    const PrintLine& print_;
    std::string& error_;
};

const char* typeName(Type t) {
    switch (t) {
    case Type::Text: return "a text";
    case Type::Number: return "a number";
    case Type::Logical: return "a logical";
    default: return "no value";
    }
}

bool Run::eval(const Expr& e, Value& out) {
    switch (e.kind) {
    case Expr::Literal: out = e.literal; return true;
    case Expr::Variable: {
        auto it = vars_.find(e.name);
        if (it == vars_.end()) return fail("variable " + e.name + " has no value");
        out = it->second;
        return true;
    }
    case Expr::RoutineCall: {
        std::vector<Value> params;
        Held held;
        if (!evalAll(e.args, params, held)) return false;
        out = callExtension(e.routine->extension, params);
        return true;
    }
    case Expr::BuiltinCall: {
        Value arg;
        Held held;
        if (!eval(e.args[0], arg)) return false;
        if (!held.take(bytesOf(arg))) return fail(NO_MEMORY);
        return builtin(e, arg, out);
    }
    }
    return fail("a value that cannot be had");
}

// The values are held in `held` for as long as the caller keeps them.
bool Run::evalAll(const std::vector<Expr>& exprs, std::vector<Value>& out, Held& held) {
    out.resize(exprs.size());
    for (size_t i = 0; i < exprs.size(); ++i) {
        if (!eval(exprs[i], out[i])) return false;
        if (!held.take(bytesOf(out[i]))) return fail(NO_MEMORY);
    }
    return true;
}

// The variable takes the value; the bytes of the value it had come back.
bool Run::assign(const std::string& name, Value v) {
    auto it = vars_.find(name);
    uint32_t now = it == vars_.end() ? 0 : VARIABLE_BYTES + bytesOf(it->second);
    if (!varsHeld_.change(now, VARIABLE_BYTES + bytesOf(v))) return fail(NO_MEMORY);
    vars_[name] = std::move(v);
    return true;
}

bool Run::builtin(const Expr& e, const Value& arg, Value& out) {
    if (e.builtin == Builtin::Space) {
        int32_t n;
        if (arg.type != Type::Number || !wholeNumber(arg.number, 0, int32_t(MAX_TEXT), n))
            return fail("SPACE wants a number of 0 to " + std::to_string(MAX_TEXT));
        out = Value::ofText(std::string(size_t(n), ' '));
        return true;
    }
    if (arg.type != Type::Text) return fail("TRIM wants a text, not " + std::string(typeName(arg.type)));
    size_t end = arg.text.find_last_not_of(' ');
    out = Value::ofText(end == std::string::npos ? "" : arg.text.substr(0, end + 1));
    return true;
}

bool Run::condition(const Statement& st, bool& holds) {
    std::vector<Value> v;
    Held held;
    if (!evalAll(st.exprs, v, held)) return false;
    if (v.size() == 1) {
        if (v[0].type != Type::Logical)
            return fail("DO WHILE wants a logical or a comparison, not " + std::string(typeName(v[0].type)));
        holds = v[0].logical;
        return true;
    }
    if (v[0].type != v[1].type || v[0].type == Type::None)
        return fail(std::string("cannot compare ") + typeName(v[0].type) + " with " + typeName(v[1].type));
    bool equal = v[0].type == Type::Text     ? v[0].text == v[1].text
                 : v[0].type == Type::Number ? v[0].number == v[1].number
                                             : v[0].logical == v[1].logical;
    holds = equal != st.notEqual;
    return true;
}

// A variable argument is the variable itself; any other is a copy that the
// routine may write to and that is then dropped.
bool Run::call(const Statement& st) {
    std::vector<Value> copies(st.exprs.size());
    std::vector<Value*> args;
    Held held;
    for (size_t i = 0; i < st.exprs.size(); ++i) {
        const Expr& e = st.exprs[i];
        if (e.kind == Expr::Variable) {
            auto it = vars_.find(e.name);
            if (it == vars_.end()) return fail("variable " + e.name + " has no value");
            args.push_back(&it->second);
        } else {
            if (!eval(e, copies[i])) return false;
            if (!held.take(bytesOf(copies[i]))) return fail(NO_MEMORY);
            args.push_back(&copies[i]);
        }
    }
    callByReference(st.routine->call, args);
    return true;
}

bool Run::statement(const Statement& st, size_t& next) {
    switch (st.kind) {
    case Statement::Assign: {
        Value v;
        return eval(st.exprs[0], v) && assign(st.target, std::move(v));
    }
    case Statement::Print: {
        std::vector<Value> v;
        Held held;
        if (!evalAll(st.exprs, v, held)) return false;
        std::string line;
        for (size_t i = 0; i < v.size(); ++i) line += (i ? " " : "") + formatValue(v[i]);
        print_(line);
        return true;
    }
    case Statement::Effect: {
        Value ignored;
        return eval(st.exprs[0], ignored);
    }
    case Statement::Call: return call(st);
    case Statement::While: {
        bool holds = false;
        if (!condition(st, holds)) return false;
        if (!holds) next = st.jump;
        return true;
    }
    case Statement::EndWhile: next = st.jump; return true;
    }
    return true;
}

}  // namespace

std::string formatValue(const Value& v) {
    switch (v.type) {
    case Type::Text: return v.text;
    case Type::Logical: return v.logical ? ".T." : ".F.";
    case Type::Number: {
        char buf[40];
        if (v.number == std::trunc(v.number) && std::fabs(v.number) < 1e15)
            std::snprintf(buf, sizeof buf, "%.0f", v.number);
        else
            std::snprintf(buf, sizeof buf, "%.10g", v.number);
        return buf;
    }
    default: return "";
    }
}

bool runProcedure(const Procedure& procedure, const PrintLine& print, std::string& error) {
    Run run(print, error);
    const std::vector<Statement>& all = procedure.statements;
    for (size_t at = 0; at < all.size();) {
        // Between statements the run time looks for a Ctrl-Break and a request
        // to stop, as DOS does at its calls: a loop that calls nothing still
        // ends at them.
        pc::dos::checkBreak();
        size_t next = at + 1;
        if (!run.statement(all[at], next)) {
            error = "line " + std::to_string(all[at].line) + ": " + error;
            return false;
        }
        at = next;
    }
    return true;
}

}  // namespace xrt
