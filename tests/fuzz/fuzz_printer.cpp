// Fuzz target: the printer pointer file and the printer lines of the
// parameter file it names. The input is the pointer file, 1Eh, then
// SYS\PARAMS.DAT (the samples' pointer files name SYS); a report of a few
// lines with every attribute and two page breaks is then printed with them.
#include "base/LPX000.h"
#include "fuzz_support.h"
#include "tests/support/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> files = fuzz::parts(data, size, 2);
    testsupport::writeFile(fuzz::fresh("FUZZ.PTR"), files[0]);
    fuzz::fresh("SYS");
    if (files.size() > 1) testsupport::writeFile(fuzz::workDir() + "/SYS/PARAMS.DAT", files[1]);
    const std::string& w = fuzz::workDir();
    fuzz::onMachine({"--drive=C:" + w, "--date=1987-03-10"}, [] {
        base::LP_SETUP("FUZZ");
        base::LP_BEGINREPORT();
        for (int a = 0; a <= 5; ++a) {
            base::LP_PRINTAT(int16_t(1 + 7 * a), "text", base::PRINT_ATTRS{a});
            base::LP_PUTFIELD(base::LP_CODES().heading.view(), 20, int16_t(a % 3));
            base::LP_NEWLINE();
        }
        base::LP_PRINTINTAT(70, -32768, 6, base::PRINT_ATTRS{2, 5});
        base::LP_NEEDLINES(200);
        base::LP_NEWLINES(3);
        base::LP_NEWPAGE();
        base::LP_PUTREPEAT('-', base::LP_CODES().pageWidth);
        base::LP_ENDREPORT();
        base::LP_EXIT();
        return 0;
    });
    return 0;
}
