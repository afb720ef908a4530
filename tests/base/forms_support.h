// A machine for the forms tests: the sample system directory started up (its
// colours and message file), a key script, and the screens the program waited
// on, as the --screen file holds them.
#pragma once
#include <memory>
#include <string>

#include "base/FMX000.h"
#include "basefixture.h"
#include "pc/bios/video.h"
#include "pc/testmachine.h"

class FormsMachine {
public:
    explicit FormsMachine(const std::string& keys)
        : machine_(std::make_unique<pc::TestMachine>(
              std::vector<std::string>{"--keys=" + keys, "--screen=" + screenFile(),
                                       basefixture::driveOption(WB_BUILD_DIR "/sys")})) {
        base::FM_STARTUP(basefixture::DRIVE);
    }
    ~FormsMachine() { machine_.reset(); }
    // Whether a screen the program waited on showed the text.
    bool shown(const std::string& text) const {
        return basefixture::readFile(screenFile()).find(text) != std::string::npos;
    }
    static std::string row(int r) { return basefixture::screenText(r); }

private:
    std::string screenFile() const { return dir_.path() + "/screens.txt"; }
    basefixture::TempDir dir_;
    std::unique_ptr<pc::TestMachine> machine_;
};
