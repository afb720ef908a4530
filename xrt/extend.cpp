// The extension interface of the xBase run-time stand-in: keeps the parameters
// and the result of the extension-form call in progress, lays out the
// arguments of a CALL-form call as texts with their capacity and 8-byte
// numbers and copies back what the routine wrote, and holds the run time's
// data segment in the PC stand-in's memory.
#include "xrt/extend.h"

#include <cmath>

#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace xrt {
namespace {

constexpr uint16_t DATA_PARAGRAPHS = 0x1000;  // 64 KiB

struct State {
    const std::vector<Value>* params = nullptr;  // the call in progress
    Value result;
    uint16_t dataSegment = 0;
};
State s;

const Value* param(uint16_t n) {
    if (!s.params || n < 1 || n > s.params->size()) return nullptr;
    return &(*s.params)[n - 1];
}

bool paramWhole(uint16_t n, int32_t low, int32_t high, int32_t& out) {
    const Value* v = param(n);
    return v && v->type == Type::Number && wholeNumber(v->number, low, high, out);
}

const CallArg* arg(const CallArgs& a, uint16_t n) {
    return n >= 1 && n <= a.count ? &a.args[n - 1] : nullptr;
}

}  // namespace

bool wholeNumber(double value, int32_t low, int32_t high, int32_t& out) {
    if (!std::isfinite(value)) return false;
    double whole = std::trunc(value);
    if (whole < double(low) || whole > double(high)) return false;
    out = int32_t(whole);
    return true;
}

uint16_t paramCount() { return s.params ? uint16_t(s.params->size()) : 0; }

Type paramType(uint16_t n) {
    const Value* v = param(n);
    return v ? v->type : Type::None;
}

bool paramInt(uint16_t n, int16_t& value) {
    int32_t v;
    if (!paramWhole(n, INT16_MIN, INT16_MAX, v)) return false;
    value = int16_t(v);
    return true;
}

bool paramLong(uint16_t n, int32_t& value) { return paramWhole(n, INT32_MIN, INT32_MAX, value); }

const char* paramText(uint16_t n) {
    const Value* v = param(n);
    return v && v->type == Type::Text ? v->text.c_str() : nullptr;
}

void returnText(const char* text) { s.result = Value::ofText(text ? text : ""); }
void returnNumber(int16_t value) { s.result = Value::ofNumber(value); }
void returnLogical(int value) { s.result = Value::ofLogical(value != 0); }
void returnNothing() { s.result = Value{}; }

char* CallArgs::text(uint16_t n) const {
    const CallArg* a = arg(*this, n);
    return a && a->type == Type::Text ? a->text : nullptr;
}

uint16_t CallArgs::capacity(uint16_t n) const {
    const CallArg* a = arg(*this, n);
    return a && a->type == Type::Text ? a->capacity : 0;
}

double* CallArgs::number(uint16_t n) const {
    const CallArg* a = arg(*this, n);
    return a && a->type == Type::Number ? a->number : nullptr;
}

bool startRunTime() {
    if (s.dataSegment) return true;
    pc::dos::AllocResult r = pc::dos::allocate(DATA_PARAGRAPHS);
    if (r.err) return false;
    s.dataSegment = r.segment;
    // The segment belongs to this machine; the next one starts without it.
    pc::atExit([](int, bool) { s.dataSegment = 0; });
    return true;
}

uint16_t dataSegment() {
    startRunTime();
    return s.dataSegment;
}

Value Value::ofText(std::string t) {
    Value v;
    v.type = Type::Text;
    v.text = std::move(t);
    return v;
}

Value Value::ofNumber(double n) {
    Value v;
    v.type = Type::Number;
    v.number = n;
    return v;
}

Value Value::ofLogical(bool b) {
    Value v;
    v.type = Type::Logical;
    v.logical = b;
    return v;
}

Value callExtension(ExtensionRoutine routine, const std::vector<Value>& params) {
    const std::vector<Value>* outer = s.params;
    s.params = &params;
    s.result = Value{};
    routine();
    s.params = outer;
    return std::move(s.result);
}

void callByReference(CallRoutine routine, const std::vector<Value*>& args) {
    std::vector<CallArg> laid(args.size());
    std::vector<std::string> texts(args.size());
    std::vector<double> numbers(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        Value& v = *args[i];
        laid[i].type = v.type;
        if (v.type == Type::Text) {
            texts[i] = v.text;   // its characters and, from c_str(), the zero after them
            laid[i].text = texts[i].data();
            laid[i].capacity = uint16_t(v.text.size());
        } else if (v.type == Type::Number) {
            numbers[i] = v.number;
            laid[i].number = &numbers[i];
        }
    }
    routine(CallArgs{uint16_t(laid.size()), laid.data()});
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i]->type == Type::Text) args[i]->text.assign(texts[i].data(), args[i]->text.size());
        else if (args[i]->type == Type::Number) args[i]->number = numbers[i];
    }
}

}  // namespace xrt
