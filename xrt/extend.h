// The extension interface of the xBase run-time stand-in, as the machine-level
// routines see it: the parameters of an extension-form routine (count, type,
// value) and its result (a text, a number, a logical or nothing); the
// arguments of a CALL-form routine, by reference, each with its type and
// capacity; and the segment the run time has in DS when it calls a routine.
// Below, the run time's own side: how it calls a routine with its values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xrt {

// What a parameter or a value holds; None for a parameter that was not passed
// or a routine that hands back nothing.
enum class Type : uint8_t { None, Text, Number, Logical };

// The longest text the run time holds.
constexpr size_t MAX_TEXT = 65535;

// ---- The extension form: the routine takes no machine arguments; it asks for
// its parameters (numbered from 1) and hands back its result.
uint16_t paramCount();
Type paramType(uint16_t n);
// Parameter n as a 16-bit or 32-bit integer (its whole-number part): false
// when it is missing, not a number, or NaN, infinite or out of range.
bool paramInt(uint16_t n, int16_t& value);
bool paramLong(uint16_t n, int32_t& value);
// Parameter n as its zero-terminated text; nullptr when it is missing or not a
// text.
const char* paramText(uint16_t n);
void returnText(const char* text);   // the run time copies it
void returnNumber(int16_t value);
void returnLogical(int value);       // non-zero is true
void returnNothing();

// ---- The CALL form: the routine receives the addresses of its argument
// values. A text holds `capacity` characters and a terminating zero after
// them; the routine may write the characters, never past the capacity. A
// number is the run time's 8-byte value.
struct CallArg {
    Type type = Type::None;
    char* text = nullptr;
    uint16_t capacity = 0;
    double* number = nullptr;
};

struct CallArgs {
    uint16_t count = 0;
    CallArg* args = nullptr;
    // Argument n (from 1) as a text or a number; nullptr when it is missing
    // or of the other type.
    char* text(uint16_t n) const;
    uint16_t capacity(uint16_t n) const;  // 0 for an argument that is not a text
    double* number(uint16_t n) const;
};

using ExtensionRoutine = void (*)();
using CallRoutine = void (*)(const CallArgs& args);

// The run time's data segment in the PC stand-in's memory: what a routine
// finds in DS (and ES) when the run time calls it. Taken (64 KiB) at the start
// of the run time; 0 when the memory did not hold it.
uint16_t dataSegment();
// Takes the data segment for the running machine, once; false when the memory
// does not hold it.
bool startRunTime();

// The whole-number part of a value within [low, high]: false for NaN, an
// infinite value or one out of range. The run time's and the add-on library's
// conversions both round this way.
bool wholeNumber(double value, int32_t low, int32_t high, int32_t& out);

// ---- The run time's side.

struct Value {
    Type type = Type::None;
    std::string text;     // Text: its characters (no terminator)
    double number = 0;    // Number
    bool logical = false; // Logical

    static Value ofText(std::string t);
    static Value ofNumber(double n);
    static Value ofLogical(bool b);
};

// Calls an extension-form routine with its parameters; returns its result.
Value callExtension(ExtensionRoutine routine, const std::vector<Value>& params);

// Calls a CALL-form routine with its arguments by reference: each value is
// passed with its text's length as the capacity, and takes back what the
// routine wrote (a text keeps its length).
void callByReference(CallRoutine routine, const std::vector<Value*>& args);

}  // namespace xrt
