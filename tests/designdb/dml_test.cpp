// The call interface: DBINIT's search for the manager, the entries' hand-over
// of codes and arguments, and the resident manager's run as one transaction.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "dbms/Inspect.h"
#include "dbms/Storage.h"
#include "dbms/resident.h"
#include "designdb/dml.h"
#include "pc/dos/dos.h"
#include "pc/exit.h"
#include "pc/machine.h"
#include "pc/mem.h"
#include "pc/testmachine.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

// A counted name as the record's bytes: a length byte, then the characters, the rest zero. "KEPT"
// gives 4, K, E, P, T and 27 zero bytes. The name must fit in 31 characters, as the constructor
// copies all of it.
struct Synonym {
    uint8_t len = 0;
    char name[31] = {};
    explicit Synonym(std::string_view s) {
        len = uint8_t(s.size());
        std::memcpy(name, s.data(), s.size());
    }
};
// The structure itself is handed over as the buffer, so it must be exactly one length byte and 31
// characters, without padding.
static_assert(sizeof(Synonym) == 32);

// The record lives on the stack, which is enough because the call is over before it goes. The
// status is returned for the caller to check.
DBMS_STATUS storeSynonym(std::string_view n) {
    Synonym s(n);
    return DML_STORERECORD("DSYNONYM", dmlBuffer(s));
}

// Looks the name up through the set DSNAMES. The tests tell by DBS_OK or DBS_NOTFOUND whether an
// earlier store survived the end of its run.
DBMS_STATUS findSynonym(std::string_view n) {
    Synonym s(n);
    return FMSK("DSNAMES", dmlBuffer(s));
}

// A machine with the manager resident on the database `path`.
struct Resident {
    // Leaving the scope of a Resident is a normal end of the run and commits it. Tests therefore
    // close one in its own block before they open the same path again.
    pc::TestMachine machine;
    // Makes the manager resident but does not connect to it; a test still has to call DBINIT.
    explicit Resident(const std::string& path, std::vector<std::string> more = {})
        : machine(options(path, std::move(more))) {
        // An EXPECT, because the fatal assertions return from the function and cannot stand in a
        // constructor.
        EXPECT_TRUE(dbms::goResident()) << dbms::residentError();
    }
    // Static, because it runs in the initializer list before the machine exists. The database
    // option goes first: {"--db-int=67"} becomes {"--db=...", "--db-int=67"}.
    static std::vector<std::string> options(const std::string& path, std::vector<std::string> more) {
        more.insert(more.begin(), "--db=" + path);
        return more;
    }
};

// Runs `body` in a child process and returns its exit status (or the signal).
int inChild(const std::function<int()>& body) {
    // Output still buffered at the fork would exist in both processes and could be written twice.
    fflush(nullptr);
    pid_t pid = fork();
    // _exit runs no exit handlers or static destructors, so the child does not act on state it
    // inherited from the test process. A failed EXPECT in the child does not fail the parent's
    // test either; the result has to travel in the exit status.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit status comes back as it is, a signal as 128 plus its number: a child killed by
    // SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a program on a machine with the manager resident on `path`, in a child
// process, with its stderr into `errFile`; returns the exit status.
int runProgram(const std::string& path, const std::string& errFile,
               const std::function<void()>& body) {
    return inChild([&] {
        // Only the child's stderr is redirected. Mode "w" empties the file, so each run's messages
        // stand alone. The status 99 is none that the tests expect of a program.
        if (!std::freopen(errFile.c_str(), "w", stderr)) return 99;
        std::string db = "--db=" + path;
        // argv needs writable strings, hence the arrays and db.data(). The closing null pointer is
        // not counted in the 3.
        char name[] = "test", keys[] = "--keys=";
        char* argv[] = {name, db.data(), keys, nullptr};
        int rc = pc::run(3, argv, "test", "", [&](const std::vector<std::string>&) -> int {
            // The order matters: DBINIT can find the manager on 66h only once it is resident.
            dbms::goResident();
            DBINIT(0x66);
            body();
            return 0;
        });
        // inChild leaves through _exit, which flushes nothing, so buffered text must go out here
        // for the parent to find it in errFile.
        std::fflush(nullptr);
        return rc;
    });
}

// Gives the contents as text for comparing before and after, and checks the file's consistency on
// the way. It opens the database itself, so no Resident may still hold the path.
std::string dumpOf(const std::string& path) {
    std::string error;
    auto s = dbms::Storage::open(path, "", error);
    EXPECT_TRUE(s) << error;
    // EXPECT does not stop the function, so a null storage must be caught before it is
    // dereferenced below.
    if (!s) return "";
    std::string d = dbms::dumpDatabase(*s);
    auto faults = dbms::checkDatabase(*s);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(faults.empty()) << faults.front();
    s->close(false);
    return d;
}

}  // namespace

TEST(Dbinit, FindsTheManagerThroughVectorAndSignature) {
    testsupport::TempDir tmp;
    std::string dir = tmp.path();
    Resident r(dir + "/VESK.DES");
    auto vec = pc::mem::getVector(0x66);
    // The vector is not an ordinary far address here: its offset word and its segment word each
    // name a segment that carries the signature.
    uint16_t segA = vec.off, segB = vec.seg;
    struct Step {
        const char* what;
        std::function<void()> before;
        uint16_t number;
        DBMS_STATUS status;
        // DIREFS is empty in the new database, so DBS_NOTFOUND proves that the manager answered,
        // while DBS_NODBMS means the call did not reach it.
        DBMS_STATUS command;   // FFM on DIREFS afterwards
    };
    // Offset F5h lies inside the 16-byte signature at F0h. Writing 'x' breaks it, and writing the
    // space back makes it whole.
    auto spoil = [](uint16_t seg, uint8_t v) { pc::mem::poke(seg, 0xF5, v); };
    // The order of the steps counts, as each starts from what the one before left. A refused
    // number such as 256 changes nothing, so 0 still means 66h. A valid number without a manager
    // is remembered, so after 67h a 0 tries 67h again, and the earlier connection is gone.
    std::vector<Step> steps = {
        {"0 at start uses 66h", [] {}, 0, DBS_OK, DBS_NOTFOUND},
        {"256 is refused", [] {}, 256, DBS_BADINTERRUPT, DBS_NOTFOUND},
        {"FFFFh is refused", [] {}, 0xFFFF, DBS_BADINTERRUPT, DBS_NOTFOUND},
        {"0 still uses 66h", [] {}, 0, DBS_OK, DBS_NOTFOUND},
        {"no manager on 67h", [] {}, 0x67, DBS_NODBMS, DBS_NODBMS},
        {"0 tries 67h again", [] {}, 0, DBS_NODBMS, DBS_NODBMS},
        {"66h again", [] {}, 0x66, DBS_OK, DBS_NOTFOUND},
        {"signature only in segment B", [&] { spoil(segA, 'x'); }, 0, DBS_NODBMS, DBS_NODBMS},
        {"whole again", [&] { spoil(segA, ' '); }, 0, DBS_OK, DBS_NOTFOUND},
        {"signature only in segment A", [&] { spoil(segB, 'x'); }, 0, DBS_NODBMS, DBS_NODBMS},
        {"whole again", [&] { spoil(segB, ' '); }, 0, DBS_OK, DBS_NOTFOUND},
    };
    for (const Step& s : steps) {
        // The signature is changed before DBINIT, which is the call that examines it.
        s.before();
        EXPECT_EQ(DBINIT(s.number), s.status) << s.what;
        EXPECT_EQ(FFM("DIREFS"), s.command) << s.what;
    }
}

TEST(Dbinit, ManagerOnAnotherInterrupt) {
    testsupport::TempDir tmp;
    std::string dir = tmp.path();
    // The option's number is hexadecimal: 67 is the interrupt 0x67 used below.
    Resident r(dir + "/VESK.DES", {"--db-int=67"});
    EXPECT_EQ(DBINIT(0x66), DBS_NODBMS);
    EXPECT_EQ(DBINIT(0x67), DBS_OK);
    EXPECT_EQ(FFM("DSNAMES"), DBS_NOTFOUND);
    // A search on 66h does not fall back to the manager just found on 67h.
    EXPECT_EQ(DBINIT(0x66), DBS_NODBMS);
}

TEST(Dbinit, EveryCommandGives60WithoutAManager) {
    pc::TestMachine m({"--no-db"});
    // With --no-db this succeeds although no manager is installed.
    EXPECT_TRUE(dbms::goResident());
    EXPECT_EQ(DBINIT(0x66), DBS_NODBMS);
    uint16_t slot = 1;
    int32_t n = 0;
    Synonym buf("A");
    DML_BUFFER b = dmlBuffer(buf);
    // The calls are made while the list is built. The names "S", "F" and "T" need not exist, since
    // the missing manager is reported before a name matters. The generic calls use codes that have
    // an entry, 20 and 50; others would give DBS_UNKNOWNCOMMAND.
    std::vector<DBMS_STATUS> all = {
        DML_SETSLOTLEVEL(&slot), DML_SAMEASSLOT(&slot), DML_STORERECORD("DSYNONYM", b),
        DML_ABORT(), DML_ERASECURRENT(), DML_ERASEMEMBER("S"), FFM("S"), DML_FINDLASTMEMBER("S"),
        DML_FINDBYFIELD("F,S", b), FMSK("S", b), FNM("S"), FPM("S"), GETM("S", b),
        DML_GETOWNER("S", b), DML_GETFIELD("F", b), GFM("F,S", b), GFO("F,S", b),
        DML_COUNTMEMBERS("S", &n), DML_CONNECTCURRENT("S"), DML_CONNECTMEMBER("S"),
        DML_PUTFIELD("F", b), DML_PUTMEMBERFIELD("F,S", b), DML_PUTOWNERFIELD("F,S", b),
        DML_PUTRECORD(b), DML_PUTMEMBER("S", b), DML_PUTOWNER("S", b), DML_REMOVEMEMBER("S"),
        DML_DETACHMEMBER("S"), DML_REMOVEALL("S"), DML_UNLINKMEMBER("S"), DML_SELECTMEMBER("S"),
        DML_SELECTOWNER("S"), DML_RESTORECURRENT(&slot), DML_SETMEMBER("S"), DML_ISMEMBER("S"),
        SMM("S,T"), DML_CLEARMEMBER("S"), SMO("S,T"), DML_RESTOREMEMBER("S", &slot),
        DML_SETOWNER("S"), SOM("S,T"), DML_OWNERFROMOWNER("S,T"), DML_RESTOREOWNER("S", &slot),
        DML_SAVECURRENT(&slot), DML_SAVEMEMBER("S", &slot), DML_SAVEOWNER("S", &slot),
        DML_HASMEMBER("S"), DML_TESTSLOT(&slot), DML_COMMAND(20, {}), DML_COMMAND2(50, {}),
    };
    // The 48 named entries and the two generic ones.
    ASSERT_EQ(all.size(), 50u);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], DBS_NODBMS) << "entry " << i;
}

namespace {

// One call as the manager receives it. The arguments are copied, so they can be examined after the
// call; the pointers in them still point at the caller's data.
struct Seen {
    uint16_t code, data;
    dbms::CommandArgs args;
};
std::vector<Seen> seen;

// Stands in the manager's place: it records the call and returns a status that the binding must
// pass on unchanged.
uint16_t spy(uint16_t code, uint16_t data, const void* args) {
    seen.push_back({code, data, *static_cast<const dbms::CommandArgs*>(args)});
    return 1234;
}

}  // namespace

TEST(Dispatch, EachEntryHandsOverItsCodeAndArgumentsAsTheyStand) {
    pc::TestMachine m({"--no-db"});
    uint16_t a = pc::mem::reserveResident(16), b = pc::mem::reserveResident(16);
    // Both segments need the signature at F0h, or DBINIT would not accept them.
    pc::mem::copyIn(a, 0xF0, dbms::SIGNATURE, 16);
    pc::mem::copyIn(b, 0xF0, dbms::SIGNATURE, 16);
    // This word of the first segment must arrive as the data argument of every call.
    pc::mem::pokeWord(a, 0xE0, 0x4321);
    // Offset and segment of the manager's entry, kept in the second segment at E8h and EAh. They
    // must name the same address under which the spy is registered below.
    pc::mem::pokeWord(b, 0xE8, 0x0010);
    pc::mem::pokeWord(b, 0xEA, b);
    pc::mem::registerFarEntry({0x0010, b}, spy);
    // Offset word first, then segment word: the first segment goes into the offset, as
    // FindsTheManagerThroughVectorAndSignature reads it back.
    pc::mem::setVector(0x70, {a, b});
    ASSERT_EQ(DBINIT(0x70), DBS_OK);
    seen.clear();
    uint16_t slot = 7;
    int32_t n = 0;
    char buf[5] = {};
    DML_BUFFER v{buf, sizeof buf};
    const char* pair = "DSLINKS,DSNAMES";
    struct Case {
        uint16_t code;
        std::function<DBMS_STATUS()> call;
    };
    std::vector<Case> cases = {
        {5, [&] { return DML_SETSLOTLEVEL(&slot); }}, {6, [&] { return DML_SAMEASSLOT(&slot); }},
        {8, [&] { return DML_STORERECORD("DITEM", v); }}, {9, [&] { return DML_ABORT(); }},
        {16, [&] { return DML_ERASECURRENT(); }}, {17, [&] { return DML_ERASEMEMBER("S"); }},
        {20, [&] { return FFM("S"); }}, {23, [&] { return DML_FINDLASTMEMBER("S"); }},
        {25, [&] { return DML_FINDBYFIELD("F,S", v); }}, {26, [&] { return FMSK("S", v); }},
        {27, [&] { return FNM("S"); }}, {36, [&] { return FPM("S"); }},
        {40, [&] { return GETM("S", v); }}, {41, [&] { return DML_GETOWNER("S", v); }},
        {42, [&] { return DML_GETFIELD("F", v); }}, {43, [&] { return GFM("F,S", v); }},
        {44, [&] { return GFO("F,S", v); }}, {45, [&] { return DML_COUNTMEMBERS("S", &n); }},
        {50, [&] { return DML_CONNECTCURRENT("S"); }}, {51, [&] { return DML_CONNECTMEMBER("S"); }},
        {58, [&] { return DML_PUTFIELD("F", v); }}, {59, [&] { return DML_PUTMEMBERFIELD("F,S", v); }},
        {60, [&] { return DML_PUTOWNERFIELD("F,S", v); }}, {62, [&] { return DML_PUTRECORD(v); }},
        {63, [&] { return DML_PUTMEMBER("S", v); }}, {64, [&] { return DML_PUTOWNER("S", v); }},
        {65, [&] { return DML_REMOVEMEMBER("S"); }}, {66, [&] { return DML_DETACHMEMBER("S"); }},
        {67, [&] { return DML_REMOVEALL("S"); }}, {68, [&] { return DML_UNLINKMEMBER("S"); }},
        {69, [&] { return DML_SELECTMEMBER("S"); }}, {71, [&] { return DML_SELECTOWNER("S"); }},
        {72, [&] { return DML_RESTORECURRENT(&slot); }}, {74, [&] { return DML_SETMEMBER("S"); }},
        {75, [&] { return DML_ISMEMBER("S"); }}, {76, [&] { return SMM(pair); }},
        {77, [&] { return DML_CLEARMEMBER("S"); }}, {78, [&] { return SMO(pair); }},
        {79, [&] { return DML_RESTOREMEMBER("S", &slot); }}, {80, [&] { return DML_SETOWNER("S"); }},
        {82, [&] { return SOM(pair); }}, {84, [&] { return DML_OWNERFROMOWNER(pair); }},
        {85, [&] { return DML_RESTOREOWNER("S", &slot); }}, {86, [&] { return DML_SAVECURRENT(&slot); }},
        {87, [&] { return DML_SAVEMEMBER("S", &slot); }}, {89, [&] { return DML_SAVEOWNER("S", &slot); }},
        {108, [&] { return DML_HASMEMBER("S"); }}, {119, [&] { return DML_TESTSLOT(&slot); }},
    };
    ASSERT_EQ(cases.size(), 48u);
    for (const Case& c : cases) {
        seen.clear();
        EXPECT_EQ(c.call(), 1234) << c.code;   // the manager's status, as it stands
        // Must stop the test on failure, since seen[0] is read next.
        ASSERT_EQ(seen.size(), 1u) << c.code;
        EXPECT_EQ(seen[0].code, c.code);
        EXPECT_EQ(seen[0].data, 0x4321);
    }
    // Arguments reach the manager unchanged: the pair with its comma in the
    // count, buffer address and size, slot and count addresses.
    seen.clear();
    SMM(pair);
    DML_FINDBYFIELD("F,S", v);
    DML_RESTOREOWNER("S", &slot);
    DML_COUNTMEMBERS("S", &n);
    ASSERT_EQ(seen.size(), 4u);
    // Seven characters, the comma and seven more make 15.
    EXPECT_EQ(seen[0].args.nameCount, 15);
    // Compares addresses, not text: the caller's own string is handed over.
    EXPECT_EQ(seen[0].args.name, pair);
    EXPECT_EQ(seen[1].args.buffer, buf);
    EXPECT_EQ(seen[1].args.bufferSize, 5);
    EXPECT_EQ(seen[2].args.slot, &slot);
    EXPECT_EQ(seen[3].args.count, &n);
    // The generic entry and the second entry of a duplicated code.
    seen.clear();
    EXPECT_EQ(DML_COMMAND(50, {}), 1234);
    EXPECT_EQ(DML_COMMAND2(50, {}), 1234);
    EXPECT_EQ(DML_COMMAND(557, {}), 1234);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].code, 50);
    EXPECT_EQ(seen[1].code, 50);
    // Refused in the binding itself, so the spy sees nothing and the count below stays at 3.
    EXPECT_EQ(DML_COMMAND(148, {}), DBS_UNKNOWNCOMMAND);   // no entry in the binding
    EXPECT_EQ(DML_COMMAND(0, {}), DBS_UNKNOWNCOMMAND);
    EXPECT_EQ(DML_COMMAND2(20, {}), DBS_UNKNOWNCOMMAND);   // 20 has one entry only
    EXPECT_EQ(seen.size(), 3u);
    DBINIT(0x71);   // leave the interface unconnected for the tests that follow
}

TEST(Resident, CodesTheManagerDoesNotCarryOutGetTheirOwnStatus) {
    testsupport::TempDir tmp;
    std::string dir = tmp.path();
    Resident r(dir + "/VESK.DES");
    ASSERT_EQ(DBINIT(0x66), DBS_OK);
    for (uint16_t code : {1, 2, 100, 147, 180, 512, 557})
        EXPECT_EQ(DML_COMMAND(code, {}), DBS_UNKNOWNCOMMAND) << code;
    EXPECT_EQ(DML_COMMAND2(50, {}), dbms::ST_BADNAME);   // carried out: no name given
}

TEST(Resident, ANormalEndCommitsAndTheNextRunSeesIt) {
    testsupport::TempDir tmp;
    std::string path = tmp.file("VESK.DES");
    {
        Resident r(path);
        ASSERT_EQ(DBINIT(0), DBS_OK);
        ASSERT_EQ(storeSynonym("KEPT"), DBS_OK);
    }
    // Another process, another run.
    EXPECT_EQ(inChild([&] {
                  // The lambda's return destroys this Resident before the child exits. Statuses 1
                  // and 2 tell a failed connection from a missing record.
                  Resident r(path);
                  if (DBINIT(0x66) != DBS_OK) return 1;
                  return findSynonym("KEPT") == DBS_OK ? 0 : 2;
              }),
              0);
}

TEST(Resident, AbortAndAnAbnormalEndRollBack) {
    testsupport::TempDir tmp;
    std::string path = tmp.file("VESK.DES");
    {
        Resident r(path);
        ASSERT_EQ(DBINIT(0x66), DBS_OK);
        ASSERT_EQ(storeSynonym("BEFORE"), DBS_OK);
    }
    {
        Resident r(path);
        ASSERT_EQ(DBINIT(0x66), DBS_OK);
        ASSERT_EQ(storeSynonym("ABORTED"), DBS_OK);
        EXPECT_EQ(DML_ABORT(), DBS_OK);
        // After the abort the connection still works: the run's own store is gone, the earlier
        // run's is there.
        EXPECT_EQ(findSynonym("ABORTED"), DBS_NOTFOUND);
        EXPECT_EQ(findSynonym("BEFORE"), DBS_OK);
    }
    // The same child program, at a normal end, stores into the database that
    // is checked below; ended through an exception, its store is undone.
    std::string err = tmp.file("stderr.txt");
    EXPECT_EQ(runProgram(path, err, [] { storeSynonym("KEPT"); }), 0) << testsupport::readFile(err);
    EXPECT_NE(runProgram(path, err, [] {
                  storeSynonym("LOST");
                  throw std::runtime_error("stopped");
              }),
              0);
    {
        // A fresh run shows what reached the file. ABORTED must be missing here too, although its
        // run came to a normal end after the abort.
        Resident r(path);
        ASSERT_EQ(DBINIT(0x66), DBS_OK);
        EXPECT_EQ(findSynonym("KEPT"), DBS_OK);
        EXPECT_EQ(findSynonym("LOST"), DBS_NOTFOUND);
        EXPECT_EQ(findSynonym("ABORTED"), DBS_NOTFOUND);
        EXPECT_EQ(findSynonym("BEFORE"), DBS_OK);
    }
}

// The ends of a run: a normal end and the DOS terminate commit; the run-time
// error stop and a signal roll back; a commit that cannot be written is said
// on stderr and the exit status is not 0.
TEST(Resident, EachEndOfARun) {
    testsupport::TempDir dir;
    std::string path = dir.file("VESK.DES"), err = dir.file("stderr.txt");
    struct End {
        const char* name;
        std::function<void()> finish;
        int status;
        bool kept;
    };
    std::vector<End> ends = {
        {"NORMAL", [] {}, 0, true},
        {"TERMINATE", [] { pc::dos::terminate(0); }, 0, true},
        // As the run time's error stop ends the program.
        {"STOPPED", [] { throw pc::ProgramExit{1, false}; }, 1, false},
        // SIGTERM ends the program at its next call into the machine.
        {"SIGNALLED", [] {
             std::raise(SIGTERM);
             pc::dos::checkBreak();
         }, 128 + SIGTERM, false},
    };
    // Each end stores under its own name, so a record kept by an earlier round cannot be taken for
    // this one's.
    for (const End& e : ends) {
        EXPECT_EQ(runProgram(path, err, [&] {
                      storeSynonym(e.name);
                      e.finish();
                  }),
                  e.status)
            << e.name << ": " << testsupport::readFile(err);
        // Goes at the end of each round, which frees the database for the next child and for
        // dumpOf.
        Resident r(path);
        ASSERT_EQ(DBINIT(0x66), DBS_OK);
        EXPECT_EQ(findSynonym(e.name), e.kept ? DBS_OK : DBS_NOTFOUND) << e.name;
    }
    std::string before = dumpOf(path);
    // At most 64 KiB more for any file of the run: the commit cannot be written.
    int rc = runProgram(path, err, [&] {
        // Stored before the limit is set, so that the commit is what meets it. The records handed
        // over come to 3000 times 32, or 96,000 bytes, against 65,536 bytes of room.
        for (int i = 0; i < 3000; ++i) storeSynonym("FULL" + std::to_string(i));
        // By default this signal kills the process; ignored, it lets the write fail with an error
        // that the manager can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{rlim_t(std::filesystem::file_size(path) + 65536), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(rc, 1);
    // Matched up to the colon only, as the reason that follows comes from the failed write.
    EXPECT_NE(testsupport::readFile(err).find("database manager: the design database " + path + " could not be written: "),
              std::string::npos)
        << testsupport::readFile(err);
    EXPECT_EQ(dumpOf(path), before);
}

TEST(Resident, ASecondProgramFindsTheDatabaseInUse) {
    testsupport::TempDir tmp;
    std::string path = tmp.file("VESK.DES");
    {
        // A database that exists (a new one comes under its name at its first commit).
        Resident first(path);
        ASSERT_EQ(DBINIT(0x66), DBS_OK);
        ASSERT_EQ(storeSynonym("FIRST"), DBS_OK);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    Resident r(path);
    ASSERT_EQ(DBINIT(0x66), DBS_OK);
    // Leaves a run open with an uncommitted store while the child tries the same file.
    ASSERT_EQ(storeSynonym("MINE"), DBS_OK);
    EXPECT_EQ(inChild([&] {
                  std::string error;
                  auto s = dbms::Storage::open(path, "", error);
                  // Status 1 means the file could be opened after all, 2 that it was refused for
                  // another reason.
                  if (s) return 1;
                  return error.find("in use by another program") != std::string::npos ? 0 : 2;
              }),
              0);
    // The refused attempt must not disturb the run that holds the database.
    EXPECT_EQ(findSynonym("MINE"), DBS_OK);
}

TEST(Resident, AKilledRunLeavesTheDatabaseAsItWas) {
    testsupport::TempDir tmp;
    std::string path = tmp.file("VESK.DES");
    {
        Resident r(path);
        ASSERT_EQ(DBINIT(0x66), DBS_OK);
        for (int i = 0; i < 50; ++i) ASSERT_EQ(storeSynonym("OLD" + std::to_string(i)), DBS_OK);
    }
    std::string before = dumpOf(path);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    fflush(nullptr);
    // Forked by hand, because inChild waits for the end of the child and this test has to kill it
    // midway.
    pid_t pid = fork();
    if (pid == 0) {
        Resident r(path);
        DBINIT(0x66);
        // Enough changes that SQLite's cache spills into the file.
        for (int i = 0; i < 200000; ++i) {
            storeSynonym("NEW" + std::to_string(i));
            // Tells the parent that 100,001 stores are done, so the kill falls in a run with many
            // changes.
            if (i == 100000) (void)!write(ready[1], "x", 1);
        }
        // Should the child finish its stores before the kill comes, it waits here instead of
        // reaching a normal end, which would commit.
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // SIGKILL cannot be caught, so no rollback code runs in the child; the file has to be restored
    // when it is next opened, here by dumpOf.
    kill(pid, SIGKILL);
    int status;
    // The child must be gone before dumpOf opens the file, or the database could still be in use.
    waitpid(pid, &status, 0);
    EXPECT_EQ(dumpOf(path), before);
}

TEST(Resident, AFileThatIsNotADesignDatabaseIsLeftAlone) {
    testsupport::TempDir tmp;
    std::string dir = tmp.path();
    std::string path = dir + "/VESK.DES";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("not a database at all\n", f);
        std::fclose(f);
    }
    // Not a Resident, whose constructor expects goResident to succeed.
    pc::TestMachine m({"--db=" + path});
    EXPECT_FALSE(dbms::goResident());
    EXPECT_NE(dbms::residentError().find("not a design database"), std::string::npos);
    EXPECT_EQ(DBINIT(0x66), DBS_NODBMS);
    // The text written above is 22 bytes with its newline; the same size shows that nothing was
    // added or cut off.
    EXPECT_EQ(std::filesystem::file_size(path), 22u);
}
