// The loader's main flow: the body of the program R83 from start to end.
#pragma once
#include <string_view>

// Runs the loader once: the units' start-up, the two command-line words (the
// system directory and the printer name), the base services, the printer, the
// connection to the database manager, the selection dialog and, after F9, the
// prelude, the group load and the post-load. `commandTail` is the DOS command
// tail of the program: what follows the program name, its first character being
// the blank after the name; when it is empty the program asks for it on the
// console. Returns when the program ends normally.
void DL_MAIN(std::string_view commandTail);
