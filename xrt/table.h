// A program's routine table in the xBase run-time stand-in: the routines its
// symbol table names, which its procedures find by name, and those its module
// of extension routines carries without a name in that table, which are linked
// but never found.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xrt/extend.h"

namespace xrt {

enum class Form : uint8_t { Extension, Call };

struct Routine {
    const char* name;
    Form form;
    ExtensionRoutine extension;   // Form::Extension
    CallRoutine call;             // Form::Call
};

constexpr Routine extensionRoutine(const char* name, ExtensionRoutine r) {
    return Routine{name, Form::Extension, r, nullptr};
}
constexpr Routine callRoutine(const char* name, CallRoutine r) {
    return Routine{name, Form::Call, nullptr, r};
}

struct RoutineTable {
    const char* program;               // the program's name, as its command is named
    std::span<const Routine> named;    // found by name
    std::span<const Routine> unnamed;  // carried, not found
};

// The routine the table binds to `name` (any case); nullptr when its symbol
// table names none.
const Routine* findRoutine(const RoutineTable& table, std::string_view name);

// The names the symbol table binds, in alphabetical order.
std::vector<std::string> routineNames(const RoutineTable& table);

}  // namespace xrt
