// The selection dialog: on the drive screen the user names the drive that holds
// the interchange file, on the kinds screen whether to load each kind of design
// object and in which mode. F9 on the kinds screen starts the load and writes
// the choices to the load parameter file "DIFPRM.XMT"; Esc goes back a screen
// and, on the drive screen, ends the program.
#include "loader/r83dlg.h"

#include "base/CharSet.h"
#include "base/FMX000.h"
#include "base/FMX001.h"
#include "base/SYX000.h"
#include "loader/R83GLOBL.h"
#include "loader/div000.h"
#include "pc/dos/dos.h"

using base::CharSet;

namespace {

enum : uint8_t {
    KEY_TAB = 9, KEY_ENTER = 13, KEY_SHIFTTAB = 135, KEY_F1 = 179, KEY_UP = 192, KEY_DOWN = 200,
};

constexpr int DRIVE_SCREEN = 326;
constexpr int KINDS_SCREEN = 328;
constexpr int DRIVE_UNUSABLE_MSG = 310;
constexpr int KIND_FIELDS = 23;

const char* const PARAM_FILE = "DIFPRM.XMT";

// One letter edited at a time: the selection and the mode of the field's kind.
struct EditingPair {
    char selection;
    char mode;
};

void setDefaults() {
    DL_DRIVE = 'C';
    for (int k = 0; k < KIND_COUNT; ++k) DL_SETKIND(k, 'A', 'M');
    DL_LDSNAME = "";
}

// The kind whose letter field f (1..23) edits: fields 2k + 1 and 2k + 2 belong
// to kind k, field 23 to kind 11.
int kindOfField(int f) { return (f - 1) / 2; }

uint8_t driveScreen() {
    base::FIELD_TABLE table;
    base::FM_FIELDTABLE("03", "50", "01", "01", table, 1);
    int16_t row, column, width;
    bool required;
    base::FM_GETFIELD(table, 1, row, column, width, required);
    base::FM_EXITKEYS = CharSet{KEY_ENTER, DL_KEY_ESC, KEY_F1, DL_KEY_F9};
    base::FM_SHOWMSG(DRIVE_SCREEN);
    base::FM_WRITECHAR(row, column, base::FM_FIELDATTR, DL_DRIVE);
    const CharSet drives = CharSet::range('A', 'Z');
    for (;;) {
        bool blank;
        uint8_t key = base::FM_CHARFIELD(row, column, base::FM_EXITKEYS, drives, DL_DRIVE, blank);
        if (key == DL_KEY_ESC) return key;
        if (key == KEY_F1) {
            base::FM_HELP(DRIVE_SCREEN);
            continue;
        }
        if (DV_DRIVECHECK(DL_DRIVE) != 0) {
            base::FM_ERRMSG(DRIVE_UNUSABLE_MSG);
            continue;
        }
        return key;
    }
}

// The field after (forward) or before the field f, the ring closing over 23 and 1.
int moveField(int f, uint8_t key) {
    if (key == KEY_TAB || key == KEY_ENTER || key == KEY_DOWN) return f == KIND_FIELDS ? 1 : f + 1;
    if (key == KEY_SHIFTTAB || key == KEY_UP) return f == 1 ? KIND_FIELDS : f - 1;
    return f;
}

uint8_t kindsScreen() {
    base::FIELD_TABLE table;
    base::FM_FIELDTABLE("09,09,10,10,11,11,12,12,13,13,14,14,15,15,16,16,17,17,18,18,19,19,20,",
                  "36,56,36,56,36,56,36,56,36,56,36,56,36,56,36,56,36,56,36,56,36,56,36,",
                  "01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,",
                  "01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,",
                  table, KIND_FIELDS);
    base::FM_EXITKEYS = CharSet{KEY_TAB, KEY_ENTER, DL_KEY_ESC, KEY_SHIFTTAB, KEY_F1, DL_KEY_F9, KEY_UP, KEY_DOWN};
    base::FM_SHOWMSG(KINDS_SCREEN);
    base::FM_WRITECHAR(3, 45, base::FM_HIGHATTR, DL_DRIVE);
    for (int f = 1; f <= KIND_FIELDS; ++f) {
        int16_t row, column, width;
        bool required;
        base::FM_GETFIELD(table, f, row, column, width, required);
        const KIND_ENTRY& kind = KIND_TABLE[kindOfField(f)];
        base::FM_WRITECHAR(row, column, base::FM_FIELDATTR, f % 2 == 1 ? kind.select : kind.mode);
    }
    const CharSet selections{'A', 'N'};
    const CharSet modes{'C', 'M', 'O'};
    int field = 1;
    for (;;) {
        const KIND_ENTRY& kind = KIND_TABLE[kindOfField(field)];
        EditingPair pair{kind.select, kind.mode};
        int16_t row, column, width;
        bool required;
        base::FM_GETFIELD(table, field, row, column, width, required);
        uint8_t key;
        for (;;) {
            bool blank;
            if (field % 2 == 1) key = base::FM_CHARFIELD(row, column, base::FM_EXITKEYS, selections, pair.selection, blank);
            else key = base::FM_CHARFIELD(row, column, base::FM_EXITKEYS, modes, pair.mode, blank);
            if (key != KEY_F1) break;
            base::FM_HELP(KINDS_SCREEN);
        }
        if (key == DL_KEY_ESC) return key;
        DL_SETKIND(kindOfField(field), pair.selection, pair.mode);
        if (key == DL_KEY_F9) return key;
        field = moveField(field, key);
    }
}

// The one line of the load parameter file: the drive, then each kind's
// selection and mode letters, each group followed by a comma.
void writeParamFile() {
    char line[40];
    int n = 0;
    line[n++] = DL_DRIVE;
    line[n++] = ',';
    for (int k = 0; k < KIND_COUNT; ++k) {
        line[n++] = KIND_TABLE[k].select;
        line[n++] = KIND_TABLE[k].mode;
        line[n++] = ',';
    }
    line[n++] = '\r';
    line[n++] = '\n';
    pc::dos::HandleResult file = pc::dos::create(PARAM_FILE);
    if (file.err != pc::dos::OK) return;
    pc::dos::write(file.handle, line, uint32_t(n));
    pc::dos::close(file.handle);
}

}  // namespace

void DL_DELETEPARAMS() {
    base::CountedString<12> name(PARAM_FILE);
    base::SY_DELETE(name);
}

uint8_t DL_INTERACT() {
    setDefaults();
    uint8_t key;
    for (;;) {
        key = driveScreen();
        if (key == DL_KEY_ESC) break;
        key = kindsScreen();
        if (key == DL_KEY_F9) break;
    }
    DL_DELETEPARAMS();
    if (key == DL_KEY_ESC) return DL_KEY_ESC;
    writeParamFile();
    return DL_KEY_F9;
}
