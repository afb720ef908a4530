// Helpers of the loader's unit tests.
#include "loader_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "pc/bios/video.h"
#include "dbms/resident.h"
#include "designdb/dml.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "pc/machine.h"
#include "pc/testmachine.h"
#include "tests/support/Command.h"

namespace loadertest {

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

// A non-zero status only prints the command and its output to stderr; no test fails here, so the
// caller must check the returned value.
int difwrite(const std::string& dir, const std::vector<std::string>& lines, long capacity,
             const std::string& extraOptions) {
    std::string list = dir + "/.lines.txt";
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    writeFile(list, text);
    std::string keys;
    // Two Enters more than there are lines: 3 lines give 5, and an empty list still gives 2.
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
        // Only pc::ProgramExit is caught; a different exception from the body passes on to the
        // caller.
        body();
    } catch (const pc::ProgramExit& e) {
        return Ending{true, e.code, e.normalEnd};
    }
    return Ending{};
}

std::string sysDir() { return "S:"; }

std::string sysDriveOption() { return std::string("--drive=S:") + WB_BUILD_DIR + "/sys"; }

std::string screenText() { return pc::video::textSnapshot(); }

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    // Skipping the whole match counts without overlap: "aa" is found twice in "aaaa". An empty
    // search text would never move p on, so callers must pass at least one character.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

int expectWholeBlocks(const std::string& printed, int pageLength, const std::string& section,
                      const std::string& last, int blocks) {
    int pages = 0, found = 0;
    size_t start = 0;
    // A page counts only once its form feed is found; text after the last one is left to the check
    // of start below.
    for (size_t ff = printed.find('\f'); ff != std::string::npos; ff = printed.find('\f', start)) {
        std::string page = printed.substr(start, ff - start);
        start = ff + 1;
        ++pages;
        // The foot line goes without CR LF: a page of n lines has n - 1 of them.
        int lines = countOf(page, "\r\n") + (page.size() >= 2 && page.substr(page.size() - 2) != "\r\n");
        EXPECT_LE(lines, pageLength) << "page " << pages << ":\n" << page;
        // A block cut by a page break has its section line on one page and its last line on a
        // later one, so a page would count 1 against 0.
        EXPECT_EQ(countOf(page, section), countOf(page, last)) << "page " << pages << ":\n" << page;
        found += countOf(page, last);
    }
    EXPECT_EQ(start, printed.size()) << "the report ends with its form feed";
    EXPECT_EQ(found, blocks) << printed;
    return pages;
}

void startResidentLoader(std::unique_ptr<pc::TestMachine>& machine,
                         const std::vector<std::string>& options) {
    machine = std::make_unique<pc::TestMachine>(options);
    // A failed ASSERT leaves only this function, before the globals and names are set up; a caller
    // that must stop too wraps the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(dbms::goResident());
    ASSERT_EQ(DBINIT(0), 0);
    DL_INITGLOBALS();
    DL_INITNAMES();
}

}  // namespace loadertest
