// Fuzz target: the message file MSFILE.QX. The input is the file; it is opened
// (its index read) and every one of the 900 messages shown.
#include "base/MSX000.h"
#include "fuzz_support.h"
#include "tests/support/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::writeFile(fuzz::fresh("MSG/MSFILE.QX"),
                           std::string(reinterpret_cast<const char*>(data), size));
    fuzz::onMachine({"--drive=C:" + fuzz::workDir()}, [] {
        base::MS_OPEN("C:\\MSG");
        for (int16_t n = 1; n <= base::MSG_COUNT; ++n) base::MS_SHOW(n);
        base::MS_CLOSE();
        return 0;
    });
    return 0;
}
