// The tools' last step: what a tool printed on stdout must have reached it (a
// full disk, or a stdout that is closed, takes nothing and says so nowhere else).
#pragma once
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

namespace tools {

// Writes out what stdout holds. When some of what the tool printed did not
// reach it, says so on stderr and turns an exit status of 0 into 1.
inline int checkedExit(const char* tool, int status) {
    int cause = 0;   // known only for a failure of this flush
    if (std::cout) {
        errno = 0;
        std::cout.flush();
        if (std::cout) return status;
        cause = errno;
    }
    std::cerr << tool << ": stdout could not be written"
              << (cause ? std::string(" (") + std::strerror(cause) + ")" : std::string()) << "\n";
    return status == 0 ? 1 : status;
}

}  // namespace tools
