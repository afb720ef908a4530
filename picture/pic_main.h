// Main flow of the picture program W5: the entry pic_main, the start-up
// sequence and the termination. The program state and the fatal-message and
// interrupt dialogs, which the main flow defines, are declared in pic_state.h.
#pragma once
#include <string>

#include "picture/pic_state.h"

// Program entry with the program's own arguments (count, texts; no program
// name). Never returns.
[[noreturn]] void pic_main(int count, const char* const* args);
void pic_init(const std::string& sysdir);
void pic_terminate();
