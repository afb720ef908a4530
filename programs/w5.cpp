// The picture program W5: prints an intermediate picture file on a pin printer
// or a page printer. Its main() hands the command line to the picture program's
// main flow, running on the PC stand-in.
#include <string>
#include <vector>

#include "pc/machine.h"
#include "picture/pic_main.h"

namespace {

const char* const USAGE =
    "SYSDIR INTFILE [D]\n"
    "\n"
    "  SYSDIR   the system directory: PARAMS.DAT (its PO line names the hardware\n"
    "           file NAME.GHF, the option and the output device) and NAME.GHF\n"
    "  INTFILE  the intermediate picture file to print\n"
    "  D        delete INTFILE at the end\n"
    "  Exit status: 0 printed; 96 no hardware settings in PARAMS.DAT; 97 INTFILE\n"
    "  cannot be opened; 98 stopped by the operator; 99 stopped after a message.";

}  // namespace

int main(int argc, char** argv) {
    return pc::run(argc, argv, "w5", USAGE,
                   [](const std::vector<std::string>& words) -> int {
                       std::vector<const char*> args;
                       for (const auto& w : words) args.push_back(w.c_str());
                       pic_main(int(args.size()), args.data());
                   });
}
