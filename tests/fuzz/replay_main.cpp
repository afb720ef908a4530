// Replays fuzz inputs without libFuzzer: each file named on the command line,
// or in a directory named there (in name order), goes twice through the
// target's LLVMFuzzerTestOneInput, as the fuzzer may run it: a run must not
// leave anything behind that the next one trips over. A finding stops the
// program as it would stop the fuzzer (the sanitizer build reports it); a
// clean replay exits 0.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tests/support/Files.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            std::vector<std::string> inDir;
            for (const auto& e : fs::directory_iterator(argv[i]))
                if (e.is_regular_file()) inDir.push_back(e.path().string());
            std::sort(inDir.begin(), inDir.end());
            inputs.insert(inputs.end(), inDir.begin(), inDir.end());
        } else if (fs::is_regular_file(argv[i], ec)) {
            inputs.push_back(argv[i]);
        } else {
            std::fprintf(stderr, "%s: no such input\n", argv[i]);
            return 2;
        }
    }
    for (const std::string& path : inputs) {
        std::string bytes = testsupport::readFile(path);
        std::fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), bytes.size());
        for (int run = 0; run < 2; ++run)
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
    return 0;
}
