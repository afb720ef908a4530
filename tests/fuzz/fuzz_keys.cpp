// Fuzz target: the key script (--keys=@FILE): its notation is parsed, and a
// program takes every key, polling and waiting, until the script is used up.
#include <stdexcept>

#include "fuzz_support.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/dos.h"
#include "tests/support/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script = fuzz::fresh("KEYS.TXT");
    testsupport::writeFile(script, std::string(reinterpret_cast<const char*>(data), size));
    try {
        fuzz::onMachine({"--keys=@" + script}, [] {
            for (int n = 0; n < 100000; ++n) {
                if (n % 3 == 0) pc::keyboard::peekKey();
                if (n % 5 == 0) pc::dos::checkBreak();
                pc::keyboard::readKey();
            }
            return 0;
        });
    } catch (const std::invalid_argument&) {
        // A script the notation refuses: the machine options say so.
    }
    return 0;
}
