// The test machine of the PC stand-in: a headless machine built from option
// words for unit tests, taken down as at a normal end when the test is done.
#include "pc/testmachine.h"

#include <stdexcept>

#include "pc/detail.h"

namespace pc {

TestMachine::TestMachine(const std::vector<std::string>& optionWords) {
    std::vector<std::string> all = {"test"};
    all.insert(all.end(), optionWords.begin(), optionWords.end());
    std::vector<char*> argv;
    for (auto& w : all) argv.push_back(w.data());
    std::vector<std::string> words;
    std::string error, info;
    auto o = parseOptions(int(argv.size()), argv.data(), words, error, info, "test", "");
    if (!o) throw std::invalid_argument("TestMachine options: " + error + info);
    if (!o->keys) o->keys = "";
    if (detail::running()) detail::finishMachine(0, true, false);
    detail::startHeadless(*o);
}

TestMachine::~TestMachine() { detail::finishMachine(0, true, true); }

}  // namespace pc
