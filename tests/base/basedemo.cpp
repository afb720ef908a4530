// basedemo: a small program on the base services for the end-to-end tests. It
// starts them from the system directory, shows the drive screen and edits its
// field, then the kinds screen with its letters and help page, as the loader's
// dialog would.
#include <string>
#include <vector>

#include "base/DSX000.h"
#include "base/DSX006.h"
#include "base/EDX000.h"
#include "base/FMX000.h"
#include "base/KBX001.h"
#include "base/MSX000.h"
#include "pc/machine.h"

using namespace base;

namespace {

int demo(const std::string& sysDir) {
    FM_STARTUP(sysDir);

    MS_SHOW(326);
    CountedString<1> drive("C");
    int16_t pos = 0;
    uint8_t key = 0;
    KB_UPPERON();
    ED_EDIT(3, 50, 1, drive, pos, key, KB_UPPERSET, CharSet{KEY_ENTER, KEY_ESC}, uint8_t(FM_FIELDATTR));
    KB_UPPEROFF();
    if (key == KEY_ESC) return 0;

    MS_SHOW(328);
    DS_WRITESTR(3, 45, uint8_t(FM_HIGHATTR), drive.view());
    for (int16_t k = 0; k < 12; ++k) {
        DS_WRITESTR(int16_t(9 + k), 36, uint8_t(FM_FIELDATTR), "A");
        if (k < 11) DS_WRITESTR(int16_t(9 + k), 56, uint8_t(FM_FIELDATTR), "M");
    }
    DS_SETCURSOR(9, 36);
    for (;;) {
        key = KB_GETKEY(CharSet{KEY_ESC, KEY_F1, KEY_F9});
        if (key != KEY_F1) break;
        DS_SAVESCREEN();
        MS_SHOW(329);
        KB_GETKEY(CharSet{KEY_ESC});
        DS_RESTORESCREEN();
    }
    if (key == KEY_F9) FM_FATAL(5, 17, "DBCHECK - Unexpected database status code");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return pc::run(argc, argv, "basedemo", "SYSDIR",
                   [](const std::vector<std::string>& words) {
                       return demo(words.empty() ? std::string() : words[0]);
                   });
}
