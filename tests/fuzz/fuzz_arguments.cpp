// Fuzz target: the arguments handed to each routine of every program's table,
// those its symbol table names and those its module carries without a name.
// The input is a list of calls, one a line: the program's name, a blank, the
// routine's name, then its arguments, each after a '|': "text, #number,
// .T. or .F., or nothing (no value). Extension-form routines get them as
// parameters; CALL-form routines by reference, each text with its length as
// its capacity, each argument followed by guard bytes that must stay as they
// were. The calls run on one machine with BROQUIN's database manager resident
// on the sample's loaded database and drive C: a directory of the input's own,
// which ends normally after the last call; then the database must be sound.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "dbms/resident.h"
#include "fuzz_support.h"
#include "xbase/tables.h"
#include "xrt/extend.h"

namespace {

constexpr size_t MAX_CALLS = 32;

const xrt::RoutineTable* const TABLES[] = {&VORNAP_TABLE, &KELTRUM_TABLE, &MIRVOST_TABLE, &SPENDAL_TABLE,
                                           &BROQUIN_TABLE};

xrt::Value valueOf(const std::string& field) {
    if (field.empty()) return xrt::Value{};
    std::string rest = field.substr(1);
    switch (field[0]) {
    case '"': return xrt::Value::ofText(rest.substr(0, xrt::MAX_TEXT));
    case '#': return xrt::Value::ofNumber(std::strtod(rest.c_str(), nullptr));
    case '.': return xrt::Value::ofLogical(rest.size() > 0 && (rest[0] == 'T' || rest[0] == 't'));
    default: return xrt::Value::ofText(field.substr(0, xrt::MAX_TEXT));
    }
}

void callOne(const std::string& line) {
    size_t blank = line.find(' ');
    if (blank == std::string::npos) return;
    std::string program = line.substr(0, blank);
    for (const xrt::RoutineTable* t : TABLES) {
        if (program.size() != std::strlen(t->program) || strcasecmp(t->program, program.c_str()) != 0) continue;
        fuzz::CallLine c = fuzz::callLines(*t, line.substr(blank + 1), 1)[0];
        if (!c.routine) return;
        std::vector<xrt::Value> values;
        for (const std::string& f : c.fields) values.push_back(valueOf(f));
        if (c.routine->form == xrt::Form::Extension) {
            xrt::callExtension(c.routine->extension, values);
        } else {
            fuzz::GuardedArgs args(values);
            args.call(c.routine->call, c.routine->name);
        }
        return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string db = fuzz::freshCopy(fuzz::sampleDatabase(), "ARGS.DES");
    std::string drive = fuzz::freshDirectory("C");
    std::vector<std::string> lines =
        fuzz::split(std::string(reinterpret_cast<const char*>(data), size), '\n', MAX_CALLS);
    fuzz::Ending ending =
        fuzz::onMachine({"--drive=C:" + drive, "--db=" + db, "--keys=", "--date=1991-03-14", "--time=10:00:00"},
                        [&] {
                            xrt::startRunTime();
                            dbms::goResident();
                            for (const std::string& line : lines) callOne(line);
                            return 0;
                        });
    fuzz::checkAfterRun(db, fuzz::sampleDump(), ending);
    return 0;
}
