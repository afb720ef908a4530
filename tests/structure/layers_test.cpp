// The include check against the layer map of cmake/layers.cmake: it passes on
// the project's tree and refuses, each by file and header, the wrong-way
// includes of a small tree made for the purpose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

CommandResult checkIncludes(const std::string& root) {
    return runCommand(shellLine({WB_CMAKE, "-DROOT=" + root, "-P",
                                 std::string(WB_SOURCE_DIR) + "/cmake/checkincludes.cmake"}));
}

}  // namespace

TEST(IncludeCheck, TheProjectKeepsToTheLayerMap) {
    CommandResult r = checkIncludes(WB_SOURCE_DIR);
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(IncludeCheck, RefusesEveryIncludeItsRowDoesNotAllow) {
    struct Case {
        const char* file;
        const char* include;
        bool allowed;
    };
    const std::vector<Case> cases = {
        // A layer's own headers and its row's.
        {"loader/A.cpp", "\"loader/LOADSCAN.h\"", true},
        {"loader/A.cpp", "\"local.h\"", true},
        {"loader/A.cpp", "\"base/STX000.h\"", true},
        {"loader/A.cpp", "\"pc/dos/dos.h\"", true},
        {"loader/A.cpp", "\"pc/bios/video.h\"", true},
        {"loader/A.cpp", "<cstring>", true},
        {"xbase/B.cpp", "\"xrt/extend.h\"", true},
        {"xbase/B.cpp", "\"designdb/dml.h\"", true},
        // A stand-in may use the host and the whole PC.
        {"dbms/C.cpp", "\"pc/machine.h\"", true},
        {"dbms/C.cpp", "<sqlite3.h>", true},
        {"pc/dos/D.cpp", "\"pc/frontend/frontend.h\"", true},
        {"programs/E.cpp", "\"loader/r83main.h\"", true},
        // Upwards, sideways, past the service headers, to the host.
        {"base/F.cpp", "\"loader/LOADSCAN.h\"", false},
        {"loader/G.cpp", "\"pc/machine.h\"", false},
        {"loader/G.cpp", "\"pc/exit.h\"", false},
        {"designdb/H.h", "\"dbms/Engine.h\"", false},
        {"picture/I.cpp", "\"base/STX000.h\"", false},
        {"picture/I.cpp", "<unistd.h>", false},
        {"picture/I.cpp", "<sys/stat.h>", false},
        {"base/J.cpp", "\"../loader/LOADSCAN.h\"", false},
        {"pc/K.cpp", "\"base/STX000.h\"", false},
        {"xbase/L.cpp", "\"dbms/Engine.h\"", false},
        {"tools/M.cpp", "\"picture/pic_main.h\"", false},
    };
    TempDir tree;
    for (const Case& c : cases) {
        std::string text = tree.read(c.file);
        tree.write(c.file, text + "#include " + c.include + "\n");
    }
    tree.write("newlayer/N.cpp", "#include <cstdio>\n");
    tree.write("tests/base/O_test.cpp", "#include \"loader/LOADSCAN.h\"\n");   // tests reach anywhere

    CommandResult r = checkIncludes(tree.path());
    EXPECT_NE(r.status, 0);
    for (const Case& c : cases) {
        std::string line = std::string(c.file) + ": #include " + c.include + ":";
        EXPECT_EQ(r.out.find(line) == std::string::npos, c.allowed) << line << "\n" << r.out;
    }
    EXPECT_NE(r.out.find("newlayer/N.cpp: newlayer/ holds code but has no row in the layer map"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("O_test.cpp"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("loader/ may include only its own headers and base designdb pc/dos pc/bios "
                         "pc/mem.h pc/clock.h"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("system code includes no host header"), std::string::npos) << r.out;
}
