// The unit index UNITS.md: in step with the first comments of the units, and
// made from each unit's first sentence (the .cpp's comment before the
// header's, the unit's own name left out).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

// With `check` false the script writes UNITS.md under `root`, which the second test reads back;
// with it true the exit status is the answer.
CommandResult unitIndex(const std::string& root, bool check) {
    std::vector<std::string> words = {WB_CMAKE, "-DROOT=" + root};
    if (check) words.push_back("-DCHECK=1");
    // CMake wants the -D definitions before -P, so CHECK is added first.
    words.push_back("-P");
    words.push_back(std::string(WB_SOURCE_DIR) + "/scripts/unitindex.cmake");
    return runCommand(shellLine(words));
}

}  // namespace

TEST(UnitIndex, IsInStepWithTheUnitsFirstComments) {
    CommandResult r = unitIndex(WB_SOURCE_DIR, true);
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(UnitIndex, OneLinePerUnitFromItsFirstSentence) {
    TempDir tree;
    // Both files belong to one unit: the .cpp supplies text and link, the leading name goes, and
    // the next word gets a capital.
    tree.write("base/ABC000.cpp", "// ABC000, the first unit: does one thing. And more.\n#include <x>\n");
    tree.write("base/ABC000.h", "// The header's own words.\n#pragma once\n");
    // A header alone makes a unit too. Its two comment lines are joined, "(Plain)" is dropped and
    // the bar is escaped to keep the table row whole.
    tree.write("base/Plain.h", "// Plain values (Plain): a | in the\n// text, over two lines\n#pragma once\n");
    // STX merely ends in the unit's letter, so it must stay in the text.
    tree.write("loader/x.cpp", "// STX: not a prefix of x.\n");
    CommandResult r = unitIndex(tree.path(), false);
    ASSERT_EQ(r.status, 0) << r.out;
    std::string index = tree.read("UNITS.md");
    EXPECT_NE(index.find("## base/\n\n| unit | what it is |\n|---|---|\n"
                         "| [ABC000](base/ABC000.cpp) | The first unit: does one thing. |\n"
                         "| [Plain](base/Plain.h) | Plain values: a \\| in the text, over two lines |\n"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("| [x](loader/x.cpp) | STX: not a prefix of x. |\n"), std::string::npos) << index;

    // One file without an opening comment fails the run, though the units beside it are unchanged
    // and passed before.
    tree.write("picture/bare.cpp", "#include <cstdint>\n");
    r = unitIndex(tree.path(), false);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("picture/bare.cpp does not open with a comment"), std::string::npos) << r.out;
}
