// Look-up in a program's routine table: by name without regard to case, in the
// named part only, as the run time's symbol table resolves a procedure's call.
#include "xrt/table.h"

#include <algorithm>
#include <cctype>

namespace xrt {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(uint8_t(x)) == std::toupper(uint8_t(y));
           });
}

}  // namespace

const Routine* findRoutine(const RoutineTable& table, std::string_view name) {
    for (const Routine& r : table.named)
        if (sameName(r.name, name)) return &r;
    return nullptr;
}

std::vector<std::string> routineNames(const RoutineTable& table) {
    std::vector<std::string> names;
    for (const Routine& r : table.named) names.emplace_back(r.name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace xrt
