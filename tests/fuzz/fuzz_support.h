// Fuzz targets' support: the process's work directory, the input cut into the
// files a target writes, a machine for each input, and the built system
// directory. Every target defines LLVMFuzzerTestOneInput; libFuzzer drives it
// in the fuzz build, replay_main.cpp over kept inputs in every build.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

// A directory of the process's own, removed at its end.
const std::string& workDir();
// A file of the work directory, made empty of what an earlier input left.
std::string fresh(const std::string& name);
// The input cut at record separators (1Eh) into at most `most` parts (the last
// part keeps any further separators).
std::vector<std::string> parts(const uint8_t* data, size_t size, size_t most);
// Runs `body` on a headless machine built from `options` (as on a command
// line), its printer and serial ports files of the work directory unless the
// options name others. The program ending (exit, error stop, the key script used up) is one
// of its ways to go; a C++ exception escapes, which the fuzzer reports.
void onMachine(const std::vector<std::string>& options, const std::function<void()>& body);
// A copy of the built system directory (parameter file, message file, printer
// and hardware files) in the work directory, as SYS.
const std::string& sysDir();
// Copies a file; false when it cannot be read.
bool copyFile(const std::string& from, const std::string& to);

// Runs the loader R83 in the work directory as a user would, F9 on both dialog
// screens: the system directory SYS, the design database VESK.DES, the
// interchange volumes VESKDIF.00n, the printed report REPORT.TXT.
void runLoader();
// A design database that holds the sample's first load (its data items and
// synonyms), made once per process.
const std::string& loadedDatabase();

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
