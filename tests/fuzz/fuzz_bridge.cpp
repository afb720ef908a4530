// Fuzz target: BROQUIN's bridge to the database manager, its routines called
// as a procedure calls them on the sample's loaded database. The input is a
// list of calls, one a line: the routine's name (the DMS routines its symbol
// table names and those its module carries), then its arguments, each a text
// after a '|' (the status text first), each text with its length as its
// capacity and guard bytes after it that must stay as they were. The run ends
// normally after the last call; then the database must be sound.
#include "dbms/resident.h"
#include "fuzz_support.h"
#include "xbase/tables.h"

namespace {

constexpr size_t MAX_CALLS = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string db = fuzz::freshCopy(fuzz::sampleDatabase(), "BRIDGE.DES");
    std::vector<fuzz::CallLine> calls =
        fuzz::callLines(BROQUIN_TABLE, std::string(reinterpret_cast<const char*>(data), size), MAX_CALLS);
    fuzz::Ending ending = fuzz::onMachine({"--db=" + db, "--keys="}, [&] {
        dbms::goResident();
        for (const fuzz::CallLine& c : calls) {
            if (!c.routine || c.routine->form != xrt::Form::Call) continue;
            std::vector<xrt::Value> texts;
            for (const std::string& f : c.fields) texts.push_back(xrt::Value::ofText(f.substr(0, xrt::MAX_TEXT)));
            fuzz::GuardedArgs args(texts);
            args.call(c.routine->call, c.routine->name);
        }
        return 0;
    });
    fuzz::checkAfterRun(db, fuzz::sampleDump(), ending);
    return 0;
}
