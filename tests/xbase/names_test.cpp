// DOS names and handles as the programs' procedures meet them: LUGFATTR and
// LUGTFRST read a name alike (cut to 8.3, host names that are no DOS names
// unseen, names DOS refuses refused), DOSFUNC's create makes only what DOS
// would, and a handle closed is the first one given again.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>

#include "xbase_support.h"

using namespace xbtest;

namespace {

// The names in a host directory.
std::set<std::string> hostNames(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A register text: AX BX CX DX, then SI DI DS ES as 0000 (DS and ES stay the
// run time's data segment).
std::string regs(const char* ax, const char* bx, const char* cx, const char* dx) {
    return std::string(ax) + bx + cx + dx + "0000000000000000";
}

}  // namespace

TEST(Names, AttributesAndTheSearchReadEveryNameAlike) {
    TempDir dir;
    dir.write("fx/LONGFILE.TXT", "short");
    dir.write("fx/longfilename.dat", "host only");
    dir.write("fx/a.b.c", "two dots");
    dir.write("fx/SUB/IN.TXT", "");
    dir.write("fx/longsubdirectory/IN.TXT", "");
    struct Case { const char* name; const char* attr; const char* found; };
    const Case cases[] = {
        {"fx\\LONGFILENAME.TXT", "32", "LONGFILE.TXT"},   // cut to LONGFILE.TXT
        {"fx\\longfile.txtx", "32", "LONGFILE.TXT"},
        {"fx\\longfilename.dat", "0", ""},                 // no DOS name: unseen
        {"fx\\a.b.c", "0", ""},                            // a second dot
        {"fx\\longsubdirectory", "0", ""},
        {"fx\\SUB", "16", "SUB"},
        {"fx\\SUBDIRECTORY\\IN.TXT", "0", ""},             // SUBDIREC is not there
        {"fx\\X|Y.TXT", "0", ""},
        {"fx\\A+B.TXT", "0", ""},
        {"fx\\A B.TXT", "0", ""},
        {"", "0", ""},
    };
    std::string procedure, want;
    for (const Case& c : cases) {
        procedure += std::string("? \"[\", LUGFATTR(\"") + c.name + "\"), LUGTFRST(\"" + c.name + "\"), \"]\"\n";
        want += std::string("[ ") + c.attr + " " + c.found + " ]\n";
    }
    // The procedure file's own long name, given on the command line, is
    // found; the long names the procedure gives are not.
    dir.write("names_of_files.prg", procedure);
    for (const char* program : {"mirvost", "spendal"}) {
        RunResult r = command("cd " + dir.path() + " && " + bin(program) + " --no-db names_of_files.prg");
        EXPECT_EQ(r.status, 0) << program;
        EXPECT_EQ(r.out, want) << program;
    }
}

TEST(Names, DosfuncCreatesOnlyWhatDosWould) {
    // Each name is typed (3Fh on handle 0 into a place of its own in DS,
    // the line end read off into DS:01F0 unless the name takes it too), then
    // created (3Ch).
    struct Case { const char* typed; const char* count; const char* attr; const char* ax; bool carry; };
    const Case cases[] = {
        {"OUT.TXT", "0009", "0000", "0003", true},          // with its CR LF
        {"X|Y.TXT", "0007", "0000", "0003", true},
        {"A.B.TXT", "0007", "0000", "0003", true},
        {"A=B;C", "0005", "0000", "0003", true},
        {"DIR.X", "0005", "0010", "0005", true},            // the directory attribute
        {"VOL.X", "0005", "0008", "0005", true},            // the volume attribute
        {"LongFileName.Html", "0011", "0000", "0005", false},
    };
    TempDir dir;
    std::string procedure = "FLAGS = 0\nSINK = 0\n", keys, want;
    const char* const at[] = {"0000", "0020", "0040", "0060", "0080", "00A0", "00C0"};
    static_assert(std::size(at) == std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        keys += std::string(c.typed) + "{ENTER}";
        procedure += "CALL DOSFUNC WITH \"" + regs("3F00", "0000", c.count, at[i]) + "\", SINK\n";
        if (std::string(c.count) != "0009") procedure += "CALL DOSFUNC WITH \"" + regs("3F00", "0000", "0002", "01F0") + "\", SINK\n";
        procedure += "REGS = \"" + regs("3C00", "0000", c.attr, at[i]) + "\"\nCALL DOSFUNC WITH REGS, FLAGS\n";
        procedure += "? REGS, FLAGS\n";
        want += std::string(c.typed) + "\n" + c.ax + "0000" + c.attr + at[i] + "0000000010001000 " +
                (c.carry ? "515" : "514") + "\n";
        procedure += "CALL DOSFUNC WITH \"" + regs("3E00", "0005", "0000", "0000") + "\", SINK\n";
    }
    dir.write("P/MAKE.PRG", procedure);
    RunResult r = command("cd " + dir.path() + " && " + bin("vornap") + " --no-db '--keys=" + keys + "' P/MAKE.PRG");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, want);
    // Only the cut name was made; nothing DOS refuses reached the host.
    EXPECT_EQ(hostNames(dir.path()), (std::set<std::string>{"LongFile.Htm", "P"}));
}

TEST(Names, AClosedHandleIsTheFirstGivenAgain) {
    // The name is typed first; then handles 0 to 4 are closed, and two
    // creates get 0 and 1, as DOS gives the lowest handle free.
    TempDir dir;
    std::string procedure = "FLAGS = 0\nSINK = 0\n";
    procedure += "CALL DOSFUNC WITH \"" + regs("3F00", "0000", "0005", "0000") + "\", SINK\n";
    for (const char* h : {"0000", "0001", "0002", "0003", "0004"})
        procedure += "CALL DOSFUNC WITH \"" + regs("3E00", h, "0000", "0000") + "\", SINK\n";
    for (int i = 0; i < 2; ++i)
        procedure += "REGS = \"" + regs("3C00", "0000", "0000", "0000") + "\"\nCALL DOSFUNC WITH REGS, FLAGS\n? REGS\n";
    dir.write("H.PRG", procedure);
    RunResult r = command("cd " + dir.path() + " && " + bin("vornap") + " --no-db '--keys=N.TXT{ENTER}' H.PRG");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "N.TXT\n"
                     "00000000000000000000000010001000\n"
                     "00010000000000000000000010001000\n");
}
