// Fuzz target: the intermediate picture file through the picture program W5:
// the file reader, scaling, rotation, the stroke font, the raster bands and
// the printer output. The input is the picture file, and after 1Eh, when
// given, the parameter file (the samples' PO lines choose the pin or the page
// printer); without it the sample's.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "picture/pic_main.h"
#include "tests/support/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> files = fuzz::parts(data, size, 2);
    const std::string& sys = fuzz::sysDir();
    testsupport::writeFile(fuzz::fresh("PIC.INT"), files[0]);
    static const std::string sampleParams = testsupport::readFile(sys + "/PARAMS.DAT");
    testsupport::writeFile(sys + "/PARAMS.DAT", files.size() > 1 ? files[1] : sampleParams);
    const std::string& w = fuzz::workDir();
    fuzz::onMachine({"--drive=C:" + w, "--memory=64K", "--keys="},
                    []() -> int {
                        const char* args[] = {"C:\\SYS", "C:\\PIC.INT"};
                        pic_main(2, args);
                    });
    return 0;
}
