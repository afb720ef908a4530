// Fuzz targets' support (see fuzz_support.h).
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <strings.h>

#include "dbms/Inspect.h"
#include "dbms/Storage.h"
#include "dbms/resident.h"
#include "loader/r83main.h"
#include "pc/detail.h"
#include "pc/exit.h"
#include "pc/testmachine.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace fuzz {

// The directory is made on the first call and lives until the process ends, so the reference stays
// valid. What one input leaves in it is still there for the next, which is why targets clear names
// with fresh() first.
const std::string& workDir() {
    static testsupport::TempDir dir;
    return dir.path();
}

// This only removes what is there, a file or a whole directory tree, and creates nothing. A
// missing path is no error. A target that clears SYS after sysDir() has run gets no new copy,
// because sysDir() copies once.
std::string fresh(const std::string& name) {
    std::string path = workDir() + "/" + name;
    std::error_code ec;
    fs::remove_all(path, ec);
    return path;
}

std::string freshCopy(const std::string& from, const std::string& name) {
    std::string path = fresh(name);
    copyFile(from, path);
    return path;
}

std::string freshDirectory(const std::string& name) {
    std::string path = fresh(name);
    fs::create_directory(path);
    return path;
}

Ending onMachine(const std::vector<std::string>& options, const std::function<int()>& body) {
    // Every port the input may name writes into the work directory.
    std::vector<std::string> all;
    // The ports go in before the caller's options, so that an option such as runLoader's --lpt1
    // can name another file.
    for (const char* port : {"lpt1", "lpt2", "lpt3", "com1", "com2"})
        all.push_back(std::string("--") + port + "=" + fresh(std::string(port) + ".out"));
    all.insert(all.end(), options.begin(), options.end());
    pc::TestMachine machine(all);
    Ending ending;
    try {
        // Only the code is set here; `normal` keeps its default of true. An end raised by the
        // program replaces both.
        ending.code = body();
    } catch (const pc::ProgramExit& e) {
        ending = Ending{e.code, e.normalEnd};
    } catch (...) {
        // The machine is taken down as not normally ended before the exception escapes, so the
        // design database is rolled back first.
        pc::detail::finishMachine(1, false, true);
        throw;
    }
    // As the machine ends a program; the test machine then has nothing left
    // to take down.
    ending.code = pc::detail::finishMachine(ending.code, ending.normal, true);
    return ending;
}

namespace {

// The first line where two dumps differ, for the report of a finding.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    size_t start = a.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    // Both texts are equal up to `start`, so one offset serves both. Without a closing line feed,
    // find gives npos and substr runs to the end of the text.
    auto lineAt = [start](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
    return "before: " + lineAt(a) + " / after: " + lineAt(b);
}

}  // namespace

std::string dumpOf(const std::string& path) {
    std::string error;
    auto s = dbms::Storage::open(path, "", error, dbms::Storage::Use::Inspect);
    if (!s) return "";
    std::string dump = dbms::dumpDatabase(*s);
    // The failure is asked for after the dump, since the dump does the reading. A dump cut short
    // is returned as "" and so cannot pass for a whole one.
    bool whole = !s->failure();
    s->close(false);
    return whole ? dump : "";
}

void checkAfterRun(const std::string& path, const std::string& before, const Ending& ending) {
    std::vector<std::string> faults;
    std::string error;
    auto s = dbms::Storage::open(path, "", error, dbms::Storage::Use::Inspect);
    if (!s) {
        faults.push_back("it cannot be opened: " + error);
    } else if (!ending.normal) {
        // The read failure is tested before the comparison; otherwise a dump cut short would be
        // reported as a change.
        std::string after = dbms::dumpDatabase(*s);
        if (s->failure()) faults.push_back("it cannot be read: " + s->failureText());
        else if (after != before) faults.push_back("it changed: " + firstDifference(before, after));
    } else {
        // After a normal end the contents may differ from `before`, so only soundness is checked.
        faults = dbms::checkDatabase(*s);
    }
    if (s) s->close(false);
    if (faults.empty()) return;
    std::fprintf(stderr, "design database %s after a run that ended %s with %d:\n", path.c_str(),
                 ending.normal ? "normally" : "abnormally", ending.code);
    for (const std::string& f : faults) std::fprintf(stderr, "  %s\n", f.c_str());
    std::abort();
}

bool copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

const std::string& sysDir() {
    // The copy is made once per process, so a target's changes to SYS stay for later inputs;
    // fuzz_picture therefore writes PARAMS.DAT anew each time.
    static const std::string dir = [] {
        std::string d = workDir() + "/SYS";
        fs::copy(fs::path(WB_BUILD_DIR) / "sys", d, fs::copy_options::recursive);
        return d;
    }();
    return dir;
}

Ending runLoader() {
    // Called for its effect: SYS must exist before the loader starts. The design database and the
    // interchange volumes are left as the caller placed them.
    sysDir();
    fresh("REPORT.TXT");
    fresh("DIFPRM.XMT");
    const std::string& w = workDir();
    return onMachine({"--drive=C:" + w, "--db=" + w + "/VESK.DES", "--lpt1=" + w + "/REPORT.TXT",
               "--date=1987-03-10", "--date-order=dmy", "--keys={F9}{F9}"},
              [] {
                  dbms::goResident();
                  DL_MAIN(" SYS NOPTR");
                  return 0;
              });
}

namespace {

// A new design database that holds what the loader loaded from the sample's
// interchange volume `volume` (below sample/dif), kept as `kept` in the work
// directory.
std::string loadedFrom(const std::string& volume, const std::string& kept) {
    fresh("VESK.DES");
    copyFile(std::string(WB_SOURCE_DIR) + "/sample/dif/" + volume, fresh("VESKDIF.001"));
    // Later volumes left in the directory must not be taken for part of this load.
    for (const char* more : {"VESKDIF.002", "VESKDIF.003", "VESKDIF.004"}) fresh(more);
    runLoader();
    std::string path = workDir() + "/" + kept;
    // The result is kept under its own name because the next load removes VESK.DES.
    copyFile(workDir() + "/VESK.DES", path);
    return path;
}

}  // namespace

const std::string& loadedDatabase() {
    static const std::string path = loadedFrom("base/VESKDIF.001", "LOADED.DES");
    return path;
}

const std::string& sampleDatabase() {
    // The first call runs the loader and overwrites VESK.DES, VESKDIF.001 and REPORT.TXT, so a
    // target must make it before placing files of those names.
    static const std::string path = loadedFrom("VESKDIF.001", "SAMPLE.DES");
    return path;
}

const std::string& sampleDump() {
    // The dump is a valid "before" only while the sample stays unchanged; targets run on a
    // freshCopy of it.
    static const std::string dump = dumpOf(sampleDatabase());
    return dump;
}

namespace {

const xrt::Routine* anyRoutine(const xrt::RoutineTable& table, const std::string& name) {
    for (std::span<const xrt::Routine> routines : {table.named, table.unnamed})
        for (const xrt::Routine& r : routines)
            if (strcasecmp(r.name, name.c_str()) == 0) return &r;
    return nullptr;
}

}  // namespace

std::vector<std::string> split(const std::string& text, char at, size_t most) {
    // Starting with one empty part means the result is never empty, so callers may use element 0
    // even for empty input. With '|' and `most` 2, "a|b|c" gives "a" and "b|c".
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == at && out.size() < most) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

std::vector<std::string> parts(const uint8_t* data, size_t size, size_t most) {
    return split(std::string(reinterpret_cast<const char*>(data), size), 0x1E, most);
}

std::vector<CallLine> callLines(const xrt::RoutineTable& table, const std::string& text, size_t most) {
    std::vector<CallLine> calls;
    for (const std::string& line : split(text, '\n', most)) {
        std::vector<std::string> fields = split(line, '|', SIZE_MAX);
        CallLine c;
        // An unknown name still yields a call, with a null routine that the caller must test for.
        c.routine = anyRoutine(table, fields[0]);
        c.fields.assign(fields.begin() + 1, fields.end());
        calls.push_back(std::move(c));
    }
    return calls;
}

namespace {

constexpr size_t GUARD_BYTES = 16;
// The guard is not zero, so a terminating zero written one byte too far shows.
constexpr uint8_t GUARD = 0xA5;

}  // namespace

GuardedArgs::GuardedArgs(const std::vector<xrt::Value>& values)
    : values_(values), bytes_(values.size()), laid_(values.size()) {
    for (size_t i = 0; i < values_.size(); ++i) {
        const xrt::Value& v = values_[i];
        std::vector<uint8_t>& b = bytes_[i];
        laid_[i].type = v.type;
        if (v.type == xrt::Type::Text) {
            b.assign(v.text.begin(), v.text.end());
            b.push_back(0);
        } else if (v.type == xrt::Type::Number) {
            b.resize(sizeof(double));
            std::memcpy(b.data(), &v.number, sizeof(double));
        }
        // Values that are neither text nor number have no bytes and get no pointer. An empty text
        // still has its zero and is guarded.
        if (b.empty()) continue;
        // The guard is added before any pointer is taken, as resizing may move the bytes. "abc"
        // takes 3 + 1 + 16 = 20 bytes with capacity 3.
        b.resize(b.size() + GUARD_BYTES, GUARD);
        if (v.type == xrt::Type::Text) {
            laid_[i].text = reinterpret_cast<char*>(b.data());
            laid_[i].capacity = uint16_t(v.text.size());
        } else {
            laid_[i].number = reinterpret_cast<double*>(b.data());
        }
    }
}

void GuardedArgs::call(xrt::CallRoutine routine, const char* name) {
    routine(xrt::CallArgs{uint16_t(laid_.size()), laid_.data()});
    for (size_t i = 0; i < bytes_.size(); ++i) {
        const std::vector<uint8_t>& b = bytes_[i];
        if (b.empty()) continue;
        // A text's zero after its characters belongs to the run time too.
        size_t end = b.size() - GUARD_BYTES;
        // For "abc", `end` is 4 and `first` is 3: byte 3 must still be 0 and bytes 4 to 19 the
        // guard. For a number both are 8.
        size_t first = values_[i].type == xrt::Type::Text ? end - 1 : end;
        for (size_t at = first; at < b.size(); ++at) {
            uint8_t want = at < end ? 0 : GUARD;
            if (b[at] == want) continue;
            std::fprintf(stderr, "%s wrote past argument %zu (%s of %zu bytes): byte %zu is %02X\n", name,
                         i + 1, values_[i].type == xrt::Type::Text ? "a text" : "a number", first,
                         at, b[at]);
            std::abort();
        }
    }
}

}  // namespace fuzz
