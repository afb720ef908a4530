// A timed run of a load-shaped workload on the database manager: for each
// object a keyed look-up, the next reference number, a store with automatic
// sets, an owner change, a store and a connect, a look-up through two sets,
// field gets, a short FNM walk, and now and then an erase. It runs at several
// database sizes and prints commands per second, the cost per command of the
// largest size relative to the smallest, and how long opening the committed
// file again takes (the start-up check of an existing database).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbms/Engine.h"

namespace {

using namespace dbms;

struct Runner {
    Engine& e;
    long commands = 0;
    uint16_t run(uint16_t code, std::string_view name = {}, void* buf = nullptr, uint16_t size = 0) {
        CommandArgs a;
        a.nameCount = uint16_t(name.size());
        a.name = name.data();
        a.buffer = buf;
        a.bufferSize = size;
        ++commands;
        return e.execute(code, a);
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

// Loads `records` records (data items and synonyms, half each) and returns the
// seconds taken and the commands issued; `openSeconds` is the time that opening
// the committed file again takes.
double load(long records, long& commands, long& rssKb, double& openSeconds) {
    std::string path = "/tmp/dbms_bench_" + std::to_string(getpid()) + ".des";
    std::remove(path.c_str());
    std::string error;
    auto storage = Storage::open(path, designDdl(), error);
    if (!storage) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
    }
    Engine engine(std::move(storage));
    Runner r{engine};
    uint8_t item[114] = {}, syn[32] = {}, key[32] = {}, ref[6] = {}, value[32] = {};
    std::memcpy(item, "01/01/1980", 10);
    auto start = std::chrono::steady_clock::now();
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
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    commands = r.commands;
    rssKb = peakKb();
    engine.finish(true);
    auto reopen = std::chrono::steady_clock::now();
    auto again = Storage::open(path, designDdl(), error);
    openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - reopen).count();
    bool reopened = again != nullptr;
    if (!reopened) std::fprintf(stderr, "%s\n", error.c_str());
    again.reset();
    std::remove(path.c_str());
    return reopened ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes = {10000, 100000, 1000000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    }
    std::printf("%10s %10s %9s %12s %10s %12s %10s\n", "records", "commands", "seconds",
                "commands/s", "ns/command", "peak RSS MB", "open ms");
    double first = 0, last = 0;
    for (long n : sizes) {
        long commands = 0, rss = 0;
        double openSeconds = 0;
        double s = load(n, commands, rss, openSeconds);
        if (s < 0) return 1;
        double ns = s * 1e9 / double(commands);
        if (first == 0) first = ns;
        last = ns;
        std::printf("%10ld %10ld %9.2f %12.0f %10.0f %12.1f %10.1f\n", n, commands, s,
                    commands / s, ns, double(rss) / 1024, openSeconds * 1000);
        std::fflush(stdout);
    }
    if (sizes.size() > 1)
        std::printf("cost per command, largest to smallest size: %.2f\n", last / first);
    return 0;
}
