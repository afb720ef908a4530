// The picture program W5: prints an intermediate picture file on a pin printer
// or a page printer. Its main() hands the command line to the picture program's
// main flow, running on the PC stand-in.
#include <string>
#include <vector>

#include "pc/machine.h"
#include "picture/pic_main.h"

int main(int argc, char** argv) {
    return pc::run(argc, argv, "w5", "SYSDIR INTFILE [D]",
                   [](const std::vector<std::string>& words) -> int {
                       std::vector<const char*> args;
                       for (const auto& w : words) args.push_back(w.c_str());
                       pic_main(int(args.size()), args.data());
                   });
}
