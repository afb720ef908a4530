// Fuzz target: the system parameter file PARAMS.DAT as both programs read it:
// the loader's start-up (colour lines, with the sample message file) and the
// picture program's page, attribute, device and serial-port lines.
#include "base/FMX000.h"
#include "fuzz_support.h"
#include "picture/pic_params.h"
#include "tests/support/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = fuzz::fresh("P");
    testsupport::writeFile(dir + "/PARAMS.DAT", std::string(reinterpret_cast<const char*>(data), size));
    fuzz::copyFile(fuzz::sysDir() + "/MSFILE.QX", dir + "/MSFILE.QX");
    fuzz::onMachine({"--drive=C:" + fuzz::workDir()}, [] {
        base::FM_STARTUP("C:\\P");
        return 0;
    });
    fuzz::onMachine({"--drive=C:" + fuzz::workDir()}, [] {
        pic_params = PicParams{};
        pic_read_params("C:\\P");
        return 0;
    });
    return 0;
}
