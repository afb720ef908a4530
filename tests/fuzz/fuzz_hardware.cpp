// Fuzz target: the picture program's printer hardware file. The input is the
// option letter, then the file; the option's section is read.
#include "fuzz_support.h"
#include "picture/pic_params.h"
#include "tests/support/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char letter = char(data[0]);
    testsupport::writeFile(fuzz::fresh("HW.GHF"), std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    fuzz::onMachine({"--drive=C:" + fuzz::workDir()}, [letter] {
        pic_find_option("C:\\HW.GHF", letter);
        return 0;
    });
    return 0;
}
