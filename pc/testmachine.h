// A machine for unit tests of code that runs on the PC stand-in: built
// headless from option words, as on a command line, without a program to run.
#pragma once
#include <string>
#include <vector>

#include "pc/exit.h"
#include "pc/machine.h"

namespace pc {

// Builds a headless machine from option words (without program words) and
// makes it current; the destructor takes it down as run() would at a normal
// end (hooks run, no snapshot unless --screen). Code under test that ends the
// program raises ProgramExit, which the test catches.
class TestMachine {
public:
    explicit TestMachine(const std::vector<std::string>& optionWords = {});
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;
};

}  // namespace pc
