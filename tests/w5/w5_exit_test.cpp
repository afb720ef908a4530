// The picture program's ways out: every exit code with what the screen shows,
// what becomes of the intermediate file and its delete mark, and the fatal
// messages of the start-up and of a page.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/Command.h"
#include "w5_support.h"

namespace {

// Runs the picture program with scripted keys and arguments and judges it from outside: by its
// exit code, screen snapshots, stderr, printer file and whether PIC.INT survives. Tests lay down
// the picture below and, where it matters, their own parameter or hardware files under sys. Loops
// write PIC.INT again where a run may have deleted it, and those that compare printer bytes remove
// lpt1.out between runs so that old output cannot pass for new.
const std::string kPicture = crlf({
    "T,0.1,0.1,0,2,ORDERS,First page,Heading",
    "P,1,1,1",
    "V,0,0,6000,6000",
    "C,100,100,110,160,5,HELLO",
    "P,1,2,2",
    "S,0,8,0",
    "V,0,6000,6000,0",
});

// An empty row counts as blank too, and parseSnapshots fills missing rows with empty ones, so this
// cannot tell a blank screen from a snapshot cut short.
bool blankScreen(const Snapshot& s) {
    for (const auto& row : s.rows)
        if (row.find_first_not_of(' ') != std::string::npos) return false;
    return true;
}

class W5Exit : public W5Test {};

TEST_F(W5Exit, WrongArgumentCount) {
    write("PIC.INT", kPicture);
    // One, four and no arguments; the other tests show that two and three are accepted.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"sys"}, {"sys", "PIC.INT", "D", "x"}, {}}) {
        SCOPED_TRACE(args.size());
        // A key other than Enter beeps and leaves the message standing.
        W5Result r = run("x{ENTER}", args);
        EXPECT_EQ(r.code, 99);
        std::string message = "W501  Invalid number of parameters." + kEnterSign;
        // rfind(message, 0) can match only at position 0, so a result of 0 means "starts with".
        // Wait 0 comes before the x is read and wait 1 after it; the Enter then ends the program.
        EXPECT_EQ(r.waitRow(0).rfind(message, 0), 0u) << r.waitRow(0);
        EXPECT_EQ(r.waitRow(1).rfind(message, 0), 0u) << r.waitRow(1);
        // The message row is cleared again once Enter has been taken.
        EXPECT_EQ(r.last().rows[24].find_first_not_of(' '), std::string::npos);
        // The four-argument case carries a D, yet the picture stays: the count is refused before
        // the delete mark has any effect.
        EXPECT_TRUE(exists("PIC.INT"));
        EXPECT_FALSE(exists("lpt1.out"));
    }
}

TEST_F(W5Exit, NoHardwareSettingsExit96) {
    write("PIC.INT", kPicture);
    struct Case {
        const char* what;
        std::vector<std::string> lines;   // empty: no parameter file at all
    };
    const Case cases[] = {
        {"no parameter file", {}},
        {"no PO line", {"PL 066", "S3 007 015 112"}},
        {"an option field starting with a blank", {"PO PIN8, A,LPT1"}},
        {"an empty option field", {"PO PIN8,,LPT1"}},
        {"no device name", {"PO PIN8,A"}},
        {"a device name of 14 characters", {"PO PIN8,A,ABCDEFGHIJ.PRN"}},
    };
    // The first case removes the parameter file and each later one writes it whole, so no case
    // depends on what the one before left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lines.empty()) {
            std::filesystem::remove(dir / "sys/PARAMS.DAT");
        } else {
            std::string text;
            for (const auto& l : c.lines) text += l + "\r\n";
            write("sys/PARAMS.DAT", text);
        }
        W5Result r = run("", {"sys", "PIC.INT", "D"});
        EXPECT_EQ(r.code, 96);
        EXPECT_EQ(r.err, "");   // silent
        // Without a snapshot there would be no last screen for the next check to look at.
        ASSERT_FALSE(r.shots.empty());
        EXPECT_TRUE(blankScreen(r.last()));
        EXPECT_TRUE(exists("PIC.INT"));   // untouched, whatever the delete mark says
    }
}

// The two directory names differ by one character, which pins the limit exactly: the longer is
// refused, the shorter prints.
TEST_F(W5Exit, LongSystemDirectoryExit96) {
    write("PIC.INT", kPicture);
    std::string longDir = std::string(50, 'd') + "/sys";   // 54 characters
    // The target is made first because a recursive copy does not create missing parent folders;
    // copying into an existing directory then puts the contents of sys straight into it.
    std::filesystem::create_directories(dir / longDir);
    std::filesystem::copy(dir / "sys", dir / longDir, std::filesystem::copy_options::recursive);
    EXPECT_EQ(run("", {longDir, "PIC.INT"}).code, 96);
    std::string fits = std::string(49, 'd') + "/sys";   // 53 characters
    std::filesystem::create_directories(dir / fits);
    std::filesystem::copy(dir / "sys", dir / fits, std::filesystem::copy_options::recursive);
    EXPECT_EQ(run("", {fits, "PIC.INT"}).code, 0);
}

TEST_F(W5Exit, MissingIntermediateFileExit97) {
    // No picture is written here, so the name given does not exist. The D must not turn the silent
    // end into another error.
    W5Result r = run("", {"sys", "NONE.INT", "D"});
    EXPECT_EQ(r.code, 97);
    EXPECT_EQ(r.err, "");   // silent
    EXPECT_TRUE(blankScreen(r.last()));
    EXPECT_FALSE(exists("lpt1.out"));
}

TEST_F(W5Exit, NormalEndAndTheDeleteMark) {
    struct Case {
        std::vector<std::string> extra;
        bool kept;
    };
    // Only a lone D, in either case, deletes the picture. DEL shows that the whole argument counts
    // and not just its first letter.
    const Case cases[] = {
        {{}, true}, {{"D"}, false}, {{"d"}, false}, {{"DEL"}, true}, {{"X"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.empty() ? "" : c.extra[0]);
        write("PIC.INT", kPicture);
        std::vector<std::string> args = {"sys", "PIC.INT"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        W5Result r = run("", args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(exists("PIC.INT"), c.kept);
        const Snapshot& s = r.last();
        // Rows are UTF-8 and substr counts bytes, so 26 matches the column only while everything
        // left of the box is single-byte. The box is 1 + 26 + 1 = 28 columns wide, with 26 blanks
        // on either side: 80 in all.
        EXPECT_EQ(s.rows[9].substr(26), "\u2554" + [] {
            std::string l;
            for (int i = 0; i < 26; ++i) l += "\u2550";
            return l;
        }() + "\u2557" + std::string(26, ' '));
        EXPECT_EQ(s.rows[10], std::string(26, ' ') + "\u2551 Printing Picture phase 2 \u2551" +
                                  std::string(26, ' '));
        // The name starts at column 26 + 1 + 10 = 37, the same column that ScreenAttributes looks
        // at.
        EXPECT_EQ(s.rows[12].rfind(std::string(26, ' ') + "\u2551" + std::string(10, ' ') + "ORDERS ",
                                   0),
                  0u) << s.rows[12];
        EXPECT_EQ(s.rows[14].substr(26), "\u2551     Page   2 of   2      \u2551" +
                                             std::string(26, ' '));
        EXPECT_EQ(s.rows[15].substr(26), "\u2551     Hit ESC to abort     \u2551" +
                                             std::string(26, ' '));
    }
}

TEST_F(W5Exit, OperatorInterrupt) {
    write("PIC.INT", kPicture);
    // An undisturbed run supplies the reference bytes for the resumed one.
    W5Result clean = run("", {"sys", "PIC.INT"});
    ASSERT_EQ(clean.code, 0);
    std::string cleanBytes = read("lpt1.out");
    std::filesystem::remove(dir / "lpt1.out");

    // Esc typed ahead, seen by the poll before the band's first element line,
    // then Enter: the program goes on.
    W5Result resumed = run("{AHEAD}{ESC}{ENTER}", {"sys", "PIC.INT"});
    EXPECT_EQ(resumed.code, 0);
    EXPECT_EQ(resumed.waitRow(0).rfind("W599  User Interrupt. [ENTER to continue, ESC to exit.] ", 0),
              0u) << resumed.waitRow(0);
    // Equal bytes show that the pause neither lost nor repeated output.
    EXPECT_EQ(read("lpt1.out"), cleanBytes);
    std::filesystem::remove(dir / "lpt1.out");

    // Esc in the dialog: job end, the file deleted, 98, no further key.
    for (const char* keys : {"{AHEAD}{ESC}{ESC}", "{AHEAD}{CTRL-BREAK}{ESC}"}) {
        SCOPED_TRACE(keys);
        W5Result r = run(keys, {"sys", "PIC.INT", "D"});
        EXPECT_EQ(r.code, 98);
        EXPECT_EQ(r.last().rows[24].rfind("W599  User abort.", 0), 0u) << r.last().rows[24];
        EXPECT_EQ(r.err, "w5: W599  User abort.\n");
        EXPECT_FALSE(exists("PIC.INT"));
        std::string bytes = read("lpt1.out");
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\x1b@");   // slot 1 of the hardware option
        std::filesystem::remove(dir / "lpt1.out");
        write("PIC.INT", kPicture);
    }
}

// One row of the FatalMessages table. The message is expected on the screen with the Enter sign
// and on stderr after "w5: ". In sent, "<missing>" means that no printer file was made at all.
struct FatalCase {
    const char* what;
    std::string picture;
    std::vector<std::string> params;   // empty: the sample's
    std::string message;
    std::string sent;                  // the printer bytes; "*": a job that ends with the job end
};

TEST_F(W5Exit, FatalMessages) {
    // The hardware files below each serve one row of the table, whose label names the rule broken:
    // here N7 for the pin count, further down Y2 for the device class and R0 with Y1 for the page
    // printer's resolution.
    const std::string bad = crlf({"/A", "F1,1", "N7", "S640,0", "T3,0,0,3", "C0", "B8", "O0,0",
                                  "G1", "U0", "H12", "Y0", "R0", "E1,2,27,64"});
    write("sys/BAD.GHF", bad);
    write("sys/SYNTAX.GHF", crlf({"/A", "N8", "", "E1,2,27,64"}));
    write("sys/HIGH.GHF", crlf({"/A", "F1,1", "S8,0", "T60,6,0,0", "C0", "B8", "O0,0", "N8",
                                "G1", "U0", "H12", "Y0", "E1,2,27,64"}));
    write("sys/HUGE.GHF", crlf({"/A", "F1,1", "S8,0", "T-32768,-32768,-32768,-32768", "C0", "B8",
                                "O0,0", "N8", "G1", "U0", "H32767", "Y0", "E1,2,27,64"}));
    write("sys/CLASS2.GHF", crlf({"/A", "F1,1", "S8,0", "T3,0,0,3", "C0", "B8", "O0,0", "N8",
                                  "G1", "U0", "H12", "Y2", "E1,2,27,64"}));
    write("sys/PCL0.GHF", crlf({"/A", "F1,1", "S8,0", "T3,0,0,3", "C0", "B8", "O0,0", "N0",
                                "G0", "U0", "H12", "Y1", "R0", "E1,2,27,64"}));
    // The parameter line names this directory as "adir" and the message shows ADIR, so the
    // directory has to be made in capitals to be found.
    std::filesystem::create_directory(dir / "ADIR");
    const FatalCase cases[] = {
        {"no title line", crlf({"P,1,1,1", "V,1,1,2,2"}), {},
         "W502  Initialisation failed : No title line in int file.", "\x1b@"},
        {"an empty file", "", {}, "W502  Initialisation failed : No title line in int file.", "\x1b@"},
        {"page line not second", crlf({"T,1,1,0,1,PIC,C,H", "V,1,1,2,2", "P,1,1,1"}), {},
         "W502  Initialisation failed : Page line not second.", "\x1b@"},
        {"title line only", crlf({"T,1,1,0,1,LONELY,C,H"}), {}, "W515  Empty picture : LONELY",
         "\x1b@"},
        {"unknown element tag", crlf({"T,1,1,0,1,PIC,C,H", "P,1,1,1", "", "V,1,1,2,2"}), {},
         "W511  Invalid intermediate file : UNKNOWN ELEMENT TAG.", "*"},
        {"no hardware file", kPicture, {"PO MISSING,A,LPT1"},
         "W520  Hardware file not found : MISSING", "<missing>"},
        {"no such option", kPicture, {"PO PIN8,Z,LPT1"},
         "W521  Hardware option not found in file : PIN8", "<missing>"},
        {"syntax error", kPicture, {"PO SYNTAX,A,LPT1"},
         "W522  Syntax error in hardware file : SYNTAX", "<missing>"},
        {"pins not a multiple of 8", kPicture, {"PO BAD,A,LPT1"},
         "W522  Syntax error in hardware file : BAD", "<missing>"},
        {"no printable lines", kPicture, {"PO HIGH,A,LPT1"},
         "W522  Syntax error in hardware file : HIGH", "<missing>"},
        {"a raster height beyond 32 bits", kPicture, {"PO HUGE,A,LPT1"},
         "W522  Syntax error in hardware file : HUGE", "<missing>"},
        {"a device class of 2", kPicture, {"PO CLASS2,A,LPT1"},
         "W522  Syntax error in hardware file : Invalid Device Type.", "\x1b@"},
        {"page printer resolution 0", kPicture, {"PO PCL0,A,LPT1"},
         "W522  Syntax error in hardware file : PCL0", "<missing>"},
        {"device in a missing directory", kPicture, {"PO PIN8,A,NODIR\\X.PRN"},
         "W507  Failed to open output device : NODIR\\X.PRN", "<missing>"},
        {"device that is a directory", kPicture, {"PO PIN8,A,adir"},
         "W507  Failed to open output device : ADIR", "<missing>"},
    };
    // Read before the loop, because the cases overwrite the file; cases without params of their
    // own get it back.
    const std::string sample = read("sys/PARAMS.DAT");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("PIC.INT", c.picture);
        write("sys/PARAMS.DAT",
              c.params.empty() ? sample : "S3 007 015 112\r\n" + c.params[0] + "\r\n");
        W5Result r = run("{ENTER}", {"sys", "PIC.INT", "D"});
        EXPECT_EQ(r.code, 99);
        // The message, the Enter sign counted as four columns, and blanks fill the row to 80. For
        // "W515  Empty picture : LONELY" that is 28 + 4 + 48.
        EXPECT_EQ(r.waitRow(0), c.message + kEnterSign + std::string(80 - c.message.size() - 4, ' '));
        EXPECT_EQ(r.err, "w5: " + c.message + "\n");   // a script that started it learns why
        EXPECT_FALSE(exists("PIC.INT"));   // the intermediate file was open: "D" deletes it
        std::string bytes = read("lpt1.out");
        // These jobs had already begun, so only their last two bytes are compared; the other cases
        // must match in full.
        if (c.sent == "*")
            EXPECT_EQ(bytes.substr(bytes.size() - 2), "\x1b@");
        else   // nothing of a job; the job end when the hardware option was read
            EXPECT_EQ(bytes, c.sent);
        // remove just returns false when there is no file, so the "<missing>" cases pass through
        // here as well.
        std::filesystem::remove(dir / "lpt1.out");
    }
    // The failed open must not have deleted the directory as if it were an old output file.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "ADIR"));
}

// The screen attributes of the S3 line: the box in the normal one, the picture
// name and a message's argument highlighted, the message in the warning one.
TEST_F(W5Exit, ScreenAttributes) {
    write("PIC.INT", kPicture);
    // The parameters are decimal and the snapshot is hexadecimal: 023 is 17 (normal), 031 is 1F
    // (highlighted) and 079 is 4F (warning).
    params({"S3 023 031 079", "PO PIN8,A,LPT1"});
    W5Result r = run("", {"sys", "PIC.INT"}, {"--screen-attr=attr.txt"});
    ASSERT_EQ(r.code, 0);
    auto attrs = snapshots("attr.txt");
    ASSERT_FALSE(attrs.empty());
    // Each cell is two hex digits, so column 26 starts at character 52 and 28 cells take 56
    // characters.
    auto cells = [](const std::string& row, int from, int count) {
        return row.substr(size_t(from) * 2, size_t(count) * 2);
    };
    auto repeat = [](const char* hex, int n) {
        std::string s;
        while (n-- > 0) s += hex;
        return s;
    };
    const Snapshot& last = attrs.back();
    EXPECT_EQ(cells(last.rows[9], 26, 28), repeat("17", 28));
    EXPECT_EQ(cells(last.rows[12], 37, 6), repeat("1F", 6));   // ORDERS
    // The counter starts after the border at 26 and five blanks, at column 32; "Page   2 of   2"
    // is 15 long.
    EXPECT_EQ(cells(last.rows[14], 32, 15), repeat("1F", 15));  // the page counter
    EXPECT_EQ(cells(last.rows[24], 0, 64), repeat("17", 64));

    params({"S3 023 031 079", "PO MISSING,A,LPT1"});
    // Snapshots are appended to the file, so the first run's would otherwise come first and
    // attrs[0] would be the wrong screen.
    std::filesystem::remove(dir / "attr.txt");
    r = run("{ENTER}", {"sys", "PIC.INT"}, {"--screen-attr=attr.txt"});
    ASSERT_EQ(r.code, 99);
    attrs = snapshots("attr.txt");
    ASSERT_FALSE(attrs.empty());
    // The first snapshot is the one taken while the message waits for Enter.
    const std::string& row = attrs[0].rows[24];
    // The text is 32 columns, so MISSING covers 32 to 38 and the Enter sign 39 to 42; the last
    // check takes the 21 columns from 43 to 63.
    const int text = int(std::string("W520  Hardware file not found : ").size());
    EXPECT_EQ(cells(row, 0, text), repeat("4F", text));
    EXPECT_EQ(cells(row, text, 7), repeat("1F", 7));       // MISSING
    EXPECT_EQ(cells(row, text + 7, 4), repeat("4F", 4));   // the Enter sign
    EXPECT_EQ(cells(row, text + 11, 64 - text - 11), repeat("17", 64 - text - 11));
}

// A parameter file or hardware file that is an endless device is read to a
// bound and then taken as ended: the program starts and ends with its message.
TEST_F(W5Exit, AnEndlessParameterOrHardwareFileDoesNotHoldUpTheStart) {
    write("PIC.INT", kPicture);
    std::filesystem::create_symlink("/dev/zero", dir / "sys/ZERO.GHF");
    params({"PO ZERO,A,LPT1"});
    W5Result r = run("{ENTER}", {"sys", "PIC.INT"});
    EXPECT_EQ(r.code, 99);
    EXPECT_EQ(r.waitRow(0).rfind("W521  Hardware option not found in file : ZERO", 0), 0u) << r.waitRow(0);
    // The real file has to go first, since create_symlink fails when the name exists.
    std::filesystem::remove(dir / "sys/PARAMS.DAT");
    std::filesystem::create_symlink("/dev/zero", dir / "sys/PARAMS.DAT");
    r = run("", {"sys", "PIC.INT"});
    EXPECT_EQ(r.code, 96);   // it names no hardware: silent, at once
}

// The help goes to a full disk or to a pipe whose reader has gone: the
// program says so on stderr, how much and why, and does not end with 0.
TEST_F(W5Exit, OutputThatCannotReachStdoutIsAFailure) {
    const std::string w5 = WB_BIN_DIR "/w5 --help";
    // Standard error is merged into the result, so the program's complaint can be read although
    // its stdout is full or closed. The status is that of the last command in the braces, not
    // necessarily that of w5.
    auto said = [&](const std::string& run) {
        testsupport::CommandOptions in;
        in.directory = dir.string();
        testsupport::CommandResult r = testsupport::runCommand("{ " + run + "; }", in);
        EXPECT_EQ(r.status, 0);
        return r.out;
    };
    // The expected message counts the bytes lost, so the length of the help is measured from a
    // good run and survives changes to the text.
    const std::string help = std::to_string(said(w5).size());
    for (const char* cause : {"No space left on device", "Broken pipe"}) {
        // The first letter of the cause picks the set-up: N for the full disk, otherwise the
        // script for the closed pipe. Both must end by printing the rc line.
        std::string run = cause[0] == 'N' ? w5 + " >/dev/full; echo rc=$?"
                                          : "sh " WB_SOURCE_DIR "/tests/pc/closedpipe.sh " + w5;
        EXPECT_EQ(said(run), "w5: stdout: " + help + " bytes could not be written (" + cause + ")\nrc=1\n");
    }
}

TEST_F(W5Exit, ArcElementsAreSkipped) {
    write("PIC.INT", crlf({"T,0.1,0.1,0,1,ARCS,C,H", "P,1,1,1", "A,1,2,3", "V,0,0,100,100"}));
    // No key is scripted: the notice about arcs does not wait for one, and the page still prints
    // to a normal end.
    W5Result r = run("", {"sys", "PIC.INT"}, {"--memory=30000"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.last().rows[23].rfind("W512  ARC elements are not supported in this version.", 0),
              0u);
}

}  // namespace
