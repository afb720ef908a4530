// The derivation walk on relations that share derivations: the loader run in
// this process over random derivation graphs, once as it is and once with the
// walk going down every path again, must leave the same design database (as
// the designdb tool dumps it) and print the same report.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dbms/resident.h"
#include "loader/r83main.h"
#include "loader/r83rlnwk.h"
#include "loader_support.h"
#include "pc/exit.h"
#include "pc/testmachine.h"
#include "tests/support/Command.h"

using namespace loadertest;

namespace {

const char* const TYPES[] = {"RAW", "SUP", "OPT", "CUR"};

// One relation of a random graph: its type, name, fields and the relations of
// lower index it names as sources, through RLNTO on the source or RLNFROM on
// itself.
struct Relation {
    int type = 0;  // index into TYPES
    std::string name;
    std::vector<std::string> fields;
    std::vector<int> sources;
    std::vector<bool> fromSide;  // per source: named by this relation's RLNFROM line
};

// A random group of relations whose derivations go from lower to higher index
// (no cycles): a few RAW relations first, mostly SUP relations with one to
// three sources, some OPT relations, CUR relations that take the names of SUP
// relations (so that leaf SUP relations are renamed when they become CUR), and
// fields from a small pool of synonyms, some with roles, so that the same
// synonym stands on many relations of a path.
std::vector<Relation> randomGraph(std::mt19937& rng, int count, const std::string& prefix) {
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    std::vector<Relation> rs(static_cast<size_t>(count));
    const int raws = 1 + pick(3);
    for (int i = 0; i < count; ++i) {
        Relation& r = rs[size_t(i)];
        r.name = prefix + std::to_string(i);
        if (i < raws) r.type = 0;
        else r.type = pick(10) < 7 ? 1 : 2;
        const int fields = pick(4);
        for (int f = 0; f < fields; ++f) {
            std::string synonym = "SYN" + std::to_string(pick(7));
            if (pick(5) == 0) synonym += "__{_ROLE" + std::to_string(f) + "_}";
            r.fields.push_back(synonym);
        }
        if (i < raws) continue;
        const int sources = 1 + pick(i < 4 ? 1 : 3);
        for (int s = 0; s < sources; ++s) {
            // Now and then a source without a RAW relation above it.
            const int source = pick(8) == 0 && i > raws ? raws + pick(i - raws) : pick(i);
            r.sources.push_back(source);
            r.fromSide.push_back(pick(3) == 0);
        }
    }
    // CUR relations named as some of the SUP relations.
    for (int i = 0; i < count; ++i) {
        if (rs[size_t(i)].type != 1 || pick(3) != 0) continue;
        Relation cur;
        cur.type = 3;
        cur.name = rs[size_t(i)].name;
        rs.push_back(cur);
    }
    return rs;
}

std::string volume(const std::vector<std::vector<Relation>>& groups) {
    std::string v = "V3.2\r\n";
    int g = 0;
    for (const std::vector<Relation>& rs : groups) {
        v += "$GROUP RLN GRAPH" + std::to_string(++g) + "\r\n";
        for (size_t i = 0; i < rs.size(); ++i) {
            const Relation& r = rs[i];
            v += std::string("$RLN ") + TYPES[r.type] + "\r\n";
            for (size_t d = i + 1; d < rs.size(); ++d)
                for (size_t s = 0; s < rs[d].sources.size(); ++s)
                    if (rs[d].sources[s] == int(i) && !rs[d].fromSide[s])
                        v += std::string("$OWNER RLN RLNTO:") + TYPES[rs[d].type] + "." + rs[d].name + "\r\n";
            for (size_t s = 0; s < r.sources.size(); ++s)
                if (r.fromSide[s]) {
                    const Relation& from = rs[size_t(r.sources[s])];
                    v += std::string("$OWNER RLN RLNFROM:") + TYPES[from.type] + "." + from.name + "\r\n";
                }
            v += "%RLNAME " + r.name + "\r\n";
            if (r.type != 0) v += "%RLSTATE 1NF\r\n%RLNORMLV 1\r\n";
            v += "$$\r\n";
            for (const std::string& f : r.fields) v += "$RFE\r\n$OWNER DSYNONYM " + f + "\r\n$$\r\n";
        }
        v += "$GROUPEND\r\n";
    }
    return v + "$END\r\n";
}

// A group in which the RAW relation FAR reaches the relation SHARED through a
// chain of `above` relations and the RAW relation NEAR (walked first, as the
// newer one) reaches it at once; below SHARED hang `below` more in a chain.
std::string sharedChainVolume(int above, int below) {
    std::string v = "V3.2\r\n$GROUP RLN DEEP\r\n";
    auto relation = [&](const std::string& type, const std::string& name, const std::string& next) {
        v += "$RLN " + type + "\r\n";
        if (!next.empty()) v += "$OWNER RLN RLNTO:SUP." + next + "\r\n";
        v += "%RLNAME " + name + "\r\n";
        if (type == "SUP") v += "%RLSTATE 1NF\r\n%RLNORMLV 1\r\n";
        v += "$$\r\n$RFE\r\n$OWNER DSYNONYM F_" + name + "\r\n$$\r\n";
    };
    relation("RAW", "FAR", "C1");
    for (int i = 1; i <= above; ++i) relation("SUP", "C" + std::to_string(i), i < above ? "C" + std::to_string(i + 1) : "SHARED");
    relation("RAW", "NEAR", "SHARED");
    relation("SUP", "SHARED", "D1");
    for (int i = 1; i <= below; ++i) relation("SUP", "D" + std::to_string(i), i < below ? "D" + std::to_string(i + 1) : "");
    return v + "$GROUPEND\r\n$END\r\n";
}

// What a sequence of loads left: the dump of the database, the last report
// and how each load ended.
struct Outcome {
    std::string dump;
    std::string report;
    std::string endings;
};

// Loads the volumes in turn into a fresh database in `dir`, the walk going
// down every path again when `everyPath`.
Outcome loadAll(const TempDir& dir, const std::vector<std::string>& volumes, bool everyPath) {
    const std::string& w = dir.path();
    std::filesystem::remove(w + "/VESK.DES");
    setWalkEveryPath(everyPath);
    std::string endings;
    for (const std::string& v : volumes) {
        std::filesystem::remove(w + "/REPORT.TXT");
        writeFile(w + "/VESKDIF.001", v);
        std::unique_ptr<pc::TestMachine> machine;
        Ending end = runToEnd([&] {
            machine = std::make_unique<pc::TestMachine>(std::vector<std::string>{
                "--drive=C:" + w, "--db=" + w + "/VESK.DES", "--lpt1=" + w + "/REPORT.TXT",
                "--date=1987-03-10", "--date-order=dmy", "--keys={F9}{F9}{ENTER}"});
            dbms::goResident();
            DL_MAIN(" SYS NOPTR");
        });
        machine.reset();
        endings += !end.ended ? std::string("returned\n")
                              : std::to_string(end.code) + (end.normal ? " exit\n" : " stop\n");
    }
    setWalkEveryPath(false);
    testsupport::CommandResult d = testsupport::runCommand(testsupport::shellLine(
        {std::string(WB_BIN_DIR) + "/designdb", "dump", w + "/VESK.DES"}));
    EXPECT_EQ(d.status, 0) << d.out;
    return Outcome{d.out, readFile(w + "/REPORT.TXT"), endings};
}

class SharedDerivations : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(std::string(WB_BUILD_DIR) + "/sys", dir.path() + "/SYS", std::filesystem::copy_options::recursive);
    }
    // Loads the volumes as the walk is and with the walk of every path, expects
    // the same outcome and returns it.
    Outcome expectAsEveryPath(const std::vector<std::string>& volumes, const std::string& what) {
        const Outcome every = loadAll(dir, volumes, true);
        const Outcome once = loadAll(dir, volumes, false);
        EXPECT_EQ(once.dump, every.dump) << what;
        EXPECT_EQ(once.report, every.report) << what;
        EXPECT_EQ(once.endings, every.endings) << what;
        return every;
    }
    TempDir dir;
};

TEST_F(SharedDerivations, RandomGraphsGiveWhatTheWalkOfEveryPathGives) {
    int linked = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        // Two loads of two groups each: the second meets relations and
        // synonyms of the first.
        std::vector<std::string> volumes;
        for (int load = 0; load < 2; ++load) {
            std::vector<std::vector<Relation>> groups;
            for (int g = 0; g < 2; ++g)
                groups.push_back(randomGraph(rng, 8 + int(rng() % 10), "G" + std::to_string(g) + "R"));
            volumes.push_back(volume(groups));
        }
        const Outcome every = expectAsEveryPath(volumes, "seed " + std::to_string(seed) + "\n" + volumes[0] +
                                                             volumes[1]);
        EXPECT_EQ(every.endings, "returned\nreturned\n");
        linked += countOf(every.dump, "set RLNSYN") + countOf(every.dump, "set RAWSYN");
    }
    // The graphs reach what they are there for: synonyms linked by the walk.
    EXPECT_GT(linked, 0);
}

// A relation walked first near the top and met again deep down: the second
// walk would run out of save slots below it, and the load ends with "RLN
// derivation tree is too deep" as the walk of every path ends it; with fewer
// relations below it the load goes through.
TEST_F(SharedDerivations, ARelationMetAgainTooDeepEndsTheLoad) {
    std::mt19937 rng(1);
    const std::string first = volume({randomGraph(rng, 8, "G")});
    const Outcome deep = expectAsEveryPath({first, sharedChainVolume(100, 200)}, "too deep");
    EXPECT_EQ(deep.endings, "returned\n1 stop\n");
    const Outcome fits = expectAsEveryPath({first, sharedChainVolume(100, 100)}, "fits");
    EXPECT_EQ(fits.endings, "returned\nreturned\n");
}

}  // namespace
