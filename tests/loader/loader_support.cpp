// Helpers of the loader's unit tests.
#include "loader_support.h"

#include <cstdio>
#include <filesystem>

#include "pc/bios/video.h"
#include "pc/machine.h"
#include "tests/support/Command.h"

namespace loadertest {

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

int difwrite(const std::string& dir, const std::vector<std::string>& lines, long capacity,
             const std::string& extraOptions) {
    std::string list = dir + "/.lines.txt";
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    writeFile(list, text);
    std::string keys;
    for (size_t i = 0; i < lines.size() + 2; ++i) keys += "{ENTER}";
    std::string cmd = std::string(WB_BIN_DIR) + "/difwrite --drive=A:" + dir + " '--keys=" + keys + "'" +
                      " " + extraOptions + " -- " + list + " A --capacity=" +
                      std::to_string(capacity);
    testsupport::CommandResult r = testsupport::runCommand(cmd);
    std::filesystem::remove(list);
    if (r.status != 0) std::fprintf(stderr, "%s\n%s", cmd.c_str(), r.out.c_str());
    return r.status;
}

Ending runToEnd(const std::function<void()>& body) {
    try {
        body();
    } catch (const pc::ProgramExit& e) {
        return Ending{true, e.code, e.normalEnd};
    }
    return Ending{};
}

std::string sysDir() { return std::string(WB_BUILD_DIR) + "/sys"; }

std::string screenText() { return pc::video::textSnapshot(); }

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

}  // namespace loadertest
