// A timed run of the database manager. The load-shaped mix: for each object a
// keyed look-up, the next reference number, a store with automatic sets, an
// owner change, a store and a connect, a look-up through two sets, field gets,
// a short FNM walk, and now and then an erase; at several database sizes, with
// commands per second, the cost of each command, the cost per command of the
// largest size relative to the smallest, how long opening the committed file
// again takes (with the check of its pages at start-up), and what that check
// costs by itself. Then
// stores into one insertion-ordered occurrence: at its end, each right after
// the previous one in its middle, and each right after its first member. Then
// links into many-to-many sets: a relation with N fields and a relation
// derived from it with the same fields, each linked to N synonyms (RAWSYN and
// RLNSYN), the synonyms stored before the relations or each just before its
// links.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dbms/Engine.h"

namespace {

using namespace dbms;
using Clock = std::chrono::steady_clock;

const char* codeName(uint16_t code) {
    switch (code) {
    case C_FINDBYKEY: return "FMSK";
    case C_FINDLAST: return "DML_FINDLASTMEMBER";
    case C_GETMEMBERFIELD: return "GFM";
    case C_GETOWNERFIELD: return "GFO";
    case C_STORERECORD: return "DML_STORERECORD";
    case C_OWNERFROMMEMBER: return "SOM";
    case C_CONNECTCURRENT: return "DML_CONNECTCURRENT";
    case C_MEMBERFROMMEMBER: return "SMM";
    case C_FINDFIRST: return "FFM";
    case C_FINDNEXT: return "FNM";
    case C_ERASEMEMBER: return "DML_ERASEMEMBER";
    case C_SETOWNER: return "DML_SETOWNER";
    case C_RESTORECURRENT: return "DML_RESTORECURRENT";
    case C_SAVECURRENT: return "DML_SAVECURRENT";
    default: return "?";
    }
}

// Runs commands and, when timed, keeps per code how many ran and how long
// they took (the clock costs a little: the totals come from untimed runs).
struct Runner {
    Runner(Engine& engine, bool perCode) : e(engine), timed(perCode) {}
    Engine& e;
    bool timed;
    long commands = 0;
    std::map<uint16_t, std::pair<long, double>> byCode;   // code -> calls, seconds
    uint16_t run(uint16_t code, std::string_view name = {}, void* buf = nullptr, uint16_t size = 0) {
        CommandArgs a;
        a.nameCount = uint16_t(name.size());
        a.name = name.data();
        a.buffer = buf;
        a.bufferSize = size;
        ++commands;
        if (!timed) return e.execute(code, a);
        auto t0 = Clock::now();
        uint16_t st = e.execute(code, a);
        auto& slot = byCode[code];
        ++slot.first;
        slot.second += std::chrono::duration<double>(Clock::now() - t0).count();
        return st;
    }
    double nsPer(uint16_t code) const {
        auto it = byCode.find(code);
        return it == byCode.end() || it->second.first == 0
                   ? 0
                   : it->second.second * 1e9 / double(it->second.first);
    }
};

void setText(uint8_t* p, const std::string& s) {
    p[0] = uint8_t(s.size());
    std::memcpy(p + 1, s.data(), s.size());
}

std::string nameOf(long i) {
    char b[16];
    std::snprintf(b, sizeof b, "N%08lx", (unsigned long)((uint32_t(i) * 2654435761u)));
    return b;
}

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The processor time of this process: what the work costs, however busy the
// machine is with other programs.
double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string benchPath() { return "/tmp/dbms_bench_" + std::to_string(getpid()) + ".des"; }

std::unique_ptr<Engine> freshEngine(const std::string& path) {
    std::remove(path.c_str());
    std::string error;
    auto storage = Storage::open(path, designDdl(), error);
    if (!storage) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    return std::make_unique<Engine>(std::move(storage));
}

struct MixResult {
    double seconds = -1;
    double cpuSeconds = 0;
    long commands = 0;
    long rssKb = 0;
    double openSeconds = 0;    // opening the committed file again
    double checkSeconds = 0;   // the file's integrity check, page by page
    Runner* runner = nullptr;
};

// Loads `records` records (data items and synonyms, half each); `keep` gets
// the runner, with each command's cost when `perCode`.
MixResult loadMix(long records, bool perCode, std::unique_ptr<Runner>& keep) {
    MixResult res;
    std::string path = benchPath();
    auto engine = freshEngine(path);
    if (!engine) return res;
    keep = std::make_unique<Runner>(*engine, perCode);
    Runner& r = *keep;
    uint8_t item[114] = {}, syn[32] = {}, key[32] = {}, ref[6] = {}, value[32] = {};
    std::memcpy(item, "01/01/1980", 10);
    auto start = Clock::now();
    double cpuStart = cpuNow();
    long objects = records / 2;
    for (long i = 0; i < objects; ++i) {
        std::string name = nameOf(i);
        setText(key, name);
        r.run(C_FINDBYKEY, "DSNAMES", key, uint16_t(name.size() + 1));
        if (r.run(C_FINDLAST, "DIREFS") == 0) r.run(C_GETMEMBERFIELD, "DIREF,DIREFS", ref, 6);
        char refText[8];
        std::snprintf(refText, sizeof refText, "%5ld", (i + 1) % 100000);
        setText(item + 10, refText);
        r.run(C_STORERECORD, "DITEM", item, sizeof item);
        r.run(C_OWNERFROMMEMBER, "DSLINKS,DIREFS");
        setText(syn, name);
        r.run(C_STORERECORD, "DSYNONYM", syn, sizeof syn);
        r.run(C_CONNECTCURRENT, "DSLINKS");
        // An earlier synonym, its item, and a few of its neighbours.
        std::string other = nameOf(long((uint64_t(i) * 7919) % uint64_t(i + 1)));
        setText(key, other);
        if (r.run(C_FINDBYKEY, "DSNAMES", key, uint16_t(other.size() + 1)) == 0) {
            r.run(C_MEMBERFROMMEMBER, "DSLINKS,DSNAMES");
            r.run(C_GETOWNERFIELD, "DIREF,DSLINKS", ref, 6);
            r.run(C_GETMEMBERFIELD, "DSNAME,DSNAMES", value, sizeof value);
            for (int k = 0; k < 3; ++k) r.run(C_FINDNEXT, "DSNAMES");
            if (i % 8 == 0) r.run(C_ERASEMEMBER, "DSNAMES");
        }
    }
    res.seconds = since(start);
    res.cpuSeconds = cpuNow() - cpuStart;
    res.commands = r.commands;
    res.rssKb = peakKb();
    engine->finish(true);
    auto reopen = Clock::now();
    std::string error;
    auto again = Storage::open(path, designDdl(), error);
    res.openSeconds = since(reopen);
    if (!again) {
        std::fprintf(stderr, "%s\n", error.c_str());
        res.seconds = -1;
    } else {
        auto check = Clock::now();
        std::vector<std::string> faults = again->fileCheck();
        res.checkSeconds = since(check);
        if (!faults.empty()) {
            std::fprintf(stderr, "check: %s\n", faults.front().c_str());
            res.seconds = -1;
        }
        again->close(false);
    }
    std::remove(path.c_str());
    return res;
}

// The image of a relation named `name`, of the type `type` (none when 0).
std::vector<uint8_t> relation(Engine& e, const std::string& name, char type = 0) {
    const RecordType& rt = e.schema().records()[size_t(e.schema().findRecord("RLN"))];
    std::vector<uint8_t> rln(rt.length, 0);
    setText(rln.data() + rt.fields[size_t(rt.findField("RLNAME"))].offset, name);
    rln[rt.fields[size_t(rt.findField("RLNSET"))].offset] = uint8_t(type);
    return rln;
}

enum class Place { End, AfterPrevious, AfterFirst };

// `n` stores of a comment into one relation's comment occurrence (insertion
// order): at the end; each right after the previous one, between the first
// and the last member; or each right after the first member. Returns the
// nanoseconds a store took, on average.
double storeRun(long n, Place place) {
    std::string path = benchPath();
    auto engine = freshEngine(path);
    if (!engine) return -1;
    Runner r(*engine, true);
    std::vector<uint8_t> rln = relation(*engine, "OWNER");
    uint8_t com[72] = {};
    if (r.run(C_STORERECORD, "RLN", rln.data(), uint16_t(rln.size())) != 0) {
        std::fprintf(stderr, "store RLN failed\n");
        return -1;
    }
    r.run(C_SETOWNER, "RFCOMS");
    if (place != Place::End) {
        setText(com + 6, "FIRST");
        r.run(C_STORERECORD, "RFCOM", com, sizeof com);
        setText(com + 6, "LAST");
        r.run(C_STORERECORD, "RFCOM", com, sizeof com);
        r.run(C_FINDFIRST, "RFCOMS");
    }
    r.byCode.clear();
    for (long i = 0; i < n; ++i) {
        if (place == Place::AfterFirst) r.run(C_FINDFIRST, "RFCOMS");
        char text[24];
        std::snprintf(text, sizeof text, "C%ld", i);
        setText(com + 6, text);
        if (r.run(C_STORERECORD, "RFCOM", com, sizeof com) != 0) {
            std::fprintf(stderr, "store RFCOM failed\n");
            return -1;
        }
    }
    double ns = r.nsPer(C_STORERECORD);
    engine->finish(true);
    std::remove(path.c_str());
    return ns;
}

// Two relations (a RAW one and the SUP one derived from it), each linked to
// `n` synonyms: the RAW relation through RAWSYN, the SUP one through RLNSYN.
// `newSynonyms`: each synonym is stored right before its links (the
// relations are then long past the stores of the run), else all of them
// before the relations. Returns the nanoseconds a connect took, on average.
double linkRun(long n, bool newSynonyms) {
    std::string path = benchPath();
    auto engine = freshEngine(path);
    if (!engine) return -1;
    Runner r(*engine, true);
    uint8_t syn[32] = {};
    auto storeSynonym = [&](long i) {
        setText(syn, "F_" + std::to_string(i));
        return r.run(C_STORERECORD, "DSYNONYM", syn, sizeof syn);
    };
    if (!newSynonyms)
        for (long i = 0; i < n; ++i)
            if (storeSynonym(i) != 0) return -1;
    uint16_t slot = 0;
    for (const char* name : {"R_WIDE", "S_WIDE"}) {
        std::vector<uint8_t> rln = relation(*engine, name, name[0]);
        ++slot;
        CommandArgs a;
        a.slot = &slot;
        if (r.run(C_STORERECORD, "RLN", rln.data(), uint16_t(rln.size())) != 0 ||
            engine->execute(C_SAVECURRENT, a) != 0)
            return -1;
    }
    uint16_t raw = 1, sup = 2;
    CommandArgs toRaw, toSup;
    toRaw.slot = &raw;
    toSup.slot = &sup;
    r.byCode.clear();
    for (long i = 0; i < n; ++i) {
        if (newSynonyms) {
            if (storeSynonym(i) != 0) return -1;
        } else {
            setText(syn, "F_" + std::to_string(i));
            if (r.run(C_FINDBYKEY, "DSNAMES", syn, uint16_t(syn[0] + 1)) != 0) return -1;
        }
        if (r.run(C_SETOWNER, "RAWSYN") != ST_NOTFOUND || r.run(C_SETOWNER, "RLNSYN") != ST_NOTFOUND ||
            engine->execute(C_RESTORECURRENT, toRaw) != 0 || r.run(C_CONNECTCURRENT, "RAWSYN") != 0 ||
            engine->execute(C_RESTORECURRENT, toSup) != 0 || r.run(C_CONNECTCURRENT, "RLNSYN") != 0) {
            std::fprintf(stderr, "link %ld failed\n", i);
            return -1;
        }
    }
    double ns = r.nsPer(C_CONNECTCURRENT);
    engine->finish(true);
    std::remove(path.c_str());
    return ns;
}

// A list of sizes "N,N,...".
bool sizeList(const char* text, std::vector<long>& out) {
    out.clear();
    for (const char* p = text; *p;) {
        char* end;
        long n = std::strtol(p, &end, 10);
        if (end == p || n < 2) return false;
        out.push_back(n);
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') return false;
    }
    return !out.empty();
}

const char* USAGE =
    "usage: dbms_bench [--mix=N,...] [--costs=N] [--stores=N,...] [--links=N,...]\n"
    "  --mix     records of the load-shaped mix (default 10000,199998,1000000;\n"
    "            199998 records hold 99,999 data items)\n"
    "  --costs   records of the mix run again with each command timed (default 199998)\n"
    "  --stores  stores into one occurrence (default 1000,10000,100000)\n"
    "  --links   fields of the relations linked to synonyms (default 1000,3000,6000,12000)\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes = {10000, 199998, 1000000}, storeSizes = {1000, 10000, 100000},
                      linkSizes = {1000, 3000, 6000, 12000};
    long breakdown = 199998;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool ok = false;
        if (a.rfind("--mix=", 0) == 0) ok = sizeList(argv[i] + 6, sizes);
        else if (a.rfind("--stores=", 0) == 0) ok = sizeList(argv[i] + 9, storeSizes);
        else if (a.rfind("--links=", 0) == 0) ok = sizeList(argv[i] + 8, linkSizes);
        else if (a.rfind("--costs=", 0) == 0) {
            std::vector<long> one;
            ok = sizeList(argv[i] + 8, one) && one.size() == 1;
            if (ok) breakdown = one[0];
        }
        else if (a == "--help") {
            std::printf("%s", USAGE);
            return 0;
        }
        if (!ok) {
            std::fprintf(stderr, "dbms_bench: bad argument %s\n%s", argv[i], USAGE);
            return 2;
        }
    }
    std::printf("Load-shaped mix\n");
    std::printf("%10s %10s %9s %9s %12s %10s %12s %10s %10s\n", "records", "commands", "seconds",
                "cpu s", "commands/s", "ns/command", "peak RSS MB", "open ms", "check ms");
    double first = 0, last = 0;
    for (long n : sizes) {
        std::unique_ptr<Runner> runner;
        MixResult m = loadMix(n, false, runner);
        if (m.seconds < 0) return 1;
        double ns = m.seconds * 1e9 / double(m.commands);
        if (first == 0) first = ns;
        last = ns;
        std::printf("%10ld %10ld %9.2f %9.2f %12.0f %10.0f %12.1f %10.1f %10.1f\n", n, m.commands,
                    m.seconds, m.cpuSeconds, double(m.commands) / m.seconds, ns,
                    double(m.rssKb) / 1024, m.openSeconds * 1000, m.checkSeconds * 1000);
        std::fflush(stdout);
    }
    if (sizes.size() > 1)
        std::printf("cost per command, largest to smallest size: %.2f\n", last / first);
    std::unique_ptr<Runner> timed;
    if (loadMix(breakdown, true, timed).seconds < 0) return 1;
    std::printf("\nCost of each command at %ld records\n", breakdown);
    std::printf("%-20s %10s %10s\n", "command", "calls", "ns/call");
    for (auto& [code, v] : timed->byCode)
        std::printf("%-20s %10ld %10.0f\n", codeName(code), v.first, timed->nsPer(code));

    std::printf("\nStores into one insertion-ordered occurrence (ns per store)\n");
    std::printf("%10s %10s %16s %14s %10s %10s\n", "stores", "at end", "after previous",
                "after first", "ratio mid", "ratio 1st");
    for (long n : storeSizes) {
        double end = storeRun(n, Place::End);
        double mid = storeRun(n, Place::AfterPrevious);
        double fst = storeRun(n, Place::AfterFirst);
        if (end < 0 || mid < 0 || fst < 0) return 1;
        std::printf("%10ld %10.0f %16.0f %14.0f %10.2f %10.2f\n", n, end, mid, fst, mid / end,
                    fst / end);
        std::fflush(stdout);
    }

    std::printf("\nLinks into many-to-many sets (ns per connect)\n");
    std::printf("%10s %16s %14s\n", "fields", "known synonyms", "new synonyms");
    double firstKnown = 0, firstNew = 0, lastKnown = 0, lastNew = 0;
    for (long n : linkSizes) {
        double known = linkRun(n, false), fresh = linkRun(n, true);
        if (known < 0 || fresh < 0) return 1;
        if (firstKnown == 0) {
            firstKnown = known;
            firstNew = fresh;
        }
        lastKnown = known;
        lastNew = fresh;
        std::printf("%10ld %16.0f %14.0f\n", n, known, fresh);
        std::fflush(stdout);
    }
    if (linkSizes.size() > 1)
        std::printf("cost per connect, largest to smallest size: %.2f known, %.2f new\n",
                    lastKnown / firstKnown, lastNew / firstNew);
    return 0;
}
