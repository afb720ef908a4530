// File look-up routines over a fixture directory: LUGTFRST and LUGTNEXT with
// wildcards (directories included, the end of the search kept), LUGFATTR of
// files, a directory and names that do not exist.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "pc/testmachine.h"
#include "xbase/routines.h"
#include "xbase_support.h"

using namespace xbtest;

namespace {

// The names a search finds, LUGTFRST then LUGTNEXT until an empty text.
std::vector<std::string> search(const std::string& mask) {
    std::vector<std::string> names;
    for (xrt::Value v = ext(LUGTFRST, {T(mask)}); !v.text.empty(); v = ext(LUGTNEXT)) {
        EXPECT_EQ(v.type, xrt::Type::Text);
        names.push_back(v.text);
        if (names.size() > 20) break;
    }
    return names;
}

struct Fixture {
    TempDir dir;
    Fixture() {
        dir.write("PICS/ORDERS.PIC", "o");
        dir.write("PICS/CUSTOMER.PIC", "c");
        dir.write("PICS/notes.txt", "n");
        dir.write("PICS/ARCHIVE.PIC/OLD.PIC", "a");   // a directory that matches *.PIC
        dir.write("PICS/RO.TXT", "r");
        chmod(dir.file("PICS/RO.TXT").c_str(), 0444);
    }
};

}  // namespace

TEST(Lookup, FirstAndNextOverAFixtureDirectory) {
    Fixture f;
    pc::TestMachine m({"--drive=D:" + f.dir.path()});
    struct Case { const char* mask; std::vector<std::string> names; };
    const Case cases[] = {
        {"D:\\PICS\\*.PIC", {"ARCHIVE.PIC", "CUSTOMER.PIC", "ORDERS.PIC"}},
        {"D:\\PICS\\*.*", {".", "..", "ARCHIVE.PIC", "CUSTOMER.PIC", "NOTES.TXT", "ORDERS.PIC", "RO.TXT"}},
        {"d:/pics/orders.pic", {"ORDERS.PIC"}},
        {"D:\\PICS\\ARCHIVE.PIC", {"ARCHIVE.PIC"}},
        {"D:\\PICS\\??????.PIC", {"ORDERS.PIC"}},
        {"D:\\PICS\\*", {".", ".."}},
        {"D:\\PICS\\*.DBF", {}},
        {"D:\\NOSUCH\\*.*", {}},
        {"Q:*.*", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(search(c.mask), c.names) << c.mask;
}

TEST(Lookup, NextAfterTheLastMatchKeepsReturningAnEmptyText) {
    Fixture f;
    pc::TestMachine m({"--drive=D:" + f.dir.path()});
    EXPECT_EQ(ext(LUGTFRST, {T("D:\\PICS\\C*.PIC")}).text, "CUSTOMER.PIC");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ext(LUGTNEXT).text, "");
    // A new search starts over.
    EXPECT_EQ(ext(LUGTFRST, {T("D:\\PICS\\*.PIC")}).text, "ARCHIVE.PIC");
    EXPECT_EQ(ext(LUGTNEXT).text, "CUSTOMER.PIC");
    // No mask, or one that is not a text: an empty text.
    EXPECT_EQ(ext(LUGTFRST).text, "");
    EXPECT_EQ(ext(LUGTFRST, {N(1)}).text, "");
}

TEST(Lookup, AFirstThatFindsNothingEndsTheSearchBeforeIt) {
    Fixture f;
    pc::TestMachine m({"--drive=D:" + f.dir.path()});
    struct Case { const char* what; std::vector<xrt::Value> params; };
    const std::vector<Case> cases = {
        {"no match", {T("D:\\PICS\\*.DBF")}},
        {"a directory that is not there", {T("D:\\NOSUCH\\*.*")}},
        {"a drive that is not mapped", {T("Q:*.*")}},
        {"no mask", {}},
        {"a number for the mask", {N(1)}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ext(LUGTFRST, {T("D:\\PICS\\*.PIC")}).text, "ARCHIVE.PIC") << c.what;
        EXPECT_EQ(ext(LUGTFRST, c.params).text, "") << c.what;
        EXPECT_EQ(ext(LUGTNEXT).text, "") << c.what;   // not CUSTOMER.PIC of the search before
    }
}

TEST(Lookup, AttributesOfFilesDirectoriesAndMissingNames) {
    Fixture f;
    pc::TestMachine m({"--drive=D:" + f.dir.path()});
    struct Case { std::vector<xrt::Value> params; int attr; };
    const Case cases[] = {
        {{T("D:\\PICS\\ORDERS.PIC")}, 0x20},
        {{T("D:\\PICS\\RO.TXT")}, 0x21},
        {{T("D:\\PICS\\ARCHIVE.PIC")}, 0x10},
        {{T("D:\\PICS")}, 0x10},
        {{T("D:\\PICS\\MISSING.PIC")}, 0},
        {{T("D:\\NOSUCH\\X.PIC")}, 0},
        {{T("Q:\\X")}, 0},
        {{}, 0},
        {{T("D:\\PICS"), T("D:\\PICS")}, 0},   // two parameters
        {{N(16)}, 0},
    };
    for (const Case& c : cases) {
        xrt::Value v = ext(LUGFATTR, c.params);
        ASSERT_EQ(v.type, xrt::Type::Number);
        EXPECT_EQ(v.number, c.attr) << (c.params.empty() ? "none" : c.params[0].text);
    }
    EXPECT_TRUE(int(ext(LUGFATTR, {T("D:\\PICS")}).number) & 0x10);
}
