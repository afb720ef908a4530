// Malformed commands get a status that no caller accepts: never a crash, an
// overrun or a silent success. Also the record layouts of the schema.
#include <gtest/gtest.h>

#include <cstring>

#include "dbms_support.h"
#include "tests/support/Command.h"

using namespace dbms;
using dbtest::Bytes;
using dbtest::counted;
using dbtest::TestDb;

TEST(BadInput, StatusesForMalformedCommands) {
    TestDb db;
    // The one stored synonym gives the cases below a current record and a current member of
    // DSNAMES. Without it several would stop at a missing current record before they reached the
    // fault they are meant to show.
    ASSERT_EQ(db.storeSyn("A"), 0);
    // A well-formed record. Where a case passes it, the status must come from the command or the
    // name and not from the buffer.
    Bytes syn = db.rec("DSYNONYM").text("DSNAME", "B").bytes();
    // The record is 32 bytes long, so 5 and 400 lie on either side of it. The text has 36
    // characters, 5 more than the field holds.
    Bytes small(5), big(400), tooLong = counted("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ");
    Bytes badCount = syn;
    badCount[0] = 40;   // length byte above the field's 31
    // Both lie outside the accepted slot numbers. 256 would also turn into 0 if it were cut to a
    // byte.
    uint16_t slot0 = 0, slot256 = 256;
    struct Case {
        const char* what;
        // The commands do not run while the table is built but in the loop after it. They hold the
        // buffers and slots by reference, so these must live until then.
        std::function<uint16_t()> run;
        uint16_t status;
    };
    std::vector<Case> cases = {
        {"unknown set", [&] { return db.run(C_FINDFIRST, "NOSET"); }, ST_NOSUCHSET},
        {"set name in lower case is found", [&] { return db.run(C_FINDFIRST, "dsnames"); }, 0},
        {"unknown record type", [&] { return db.run(C_STORERECORD, "NOREC", syn); }, ST_NOSUCHRECORD},
        {"unknown field", [&] { return db.run(C_GETFIELD, "NOFIELD", big); }, ST_NOSUCHFIELD},
        {"unknown field of a set's member", [&] { return db.run(C_GETMEMBERFIELD, "DIREF,DSNAMES", big); },
         ST_NOSUCHFIELD},
        {"empty name", [&] { return db.run(C_FINDFIRST, ""); }, ST_BADNAME},
        {"name of 9 characters", [&] { return db.run(C_FINDFIRST, "DSNAMESXX"); }, ST_BADNAME},
        {"pair where one name is due", [&] { return db.run(C_FINDFIRST, "DSNAMES,DIREFS"); }, ST_BADNAME},
        {"one name where a pair is due", [&] { return db.run(C_MEMBERFROMMEMBER, "DSLINKS"); }, ST_BADNAME},
        {"pair without a second name", [&] { return db.run(C_MEMBERFROMMEMBER, "DSLINKS,"); }, ST_BADNAME},
        {"name of 18 characters", [&] { return db.run(C_MEMBERFROMMEMBER, "DSLINKSX,DSNAMESXX"); },
         ST_BADNAME},
        {"record buffer too small", [&] { return db.run(C_STORERECORD, "DSYNONYM", small); }, ST_BADBUFFER},
        {"record buffer too large", [&] { return db.run(C_STORERECORD, "DSYNONYM", big); }, ST_BADBUFFER},
        {"text longer than its field", [&] { return db.run(C_STORERECORD, "DSYNONYM", badCount); },
         ST_BADBUFFER},
        {"get into a small buffer", [&] { return db.run(C_GETMEMBER, "DSNAMES", small); }, ST_BADBUFFER},
        {"value too long for the field", [&] { return db.run(C_PUTFIELD, "DSNAME", tooLong); },
         ST_BADBUFFER},
        {"no buffer", [&] { return db.run(C_STORERECORD, "DSYNONYM"); }, ST_BADARGUMENT},
        {"slot 0", [&] { return db.run(C_SAVECURRENT, {}, nullptr, 0, &slot0); }, ST_BADSLOT},
        {"slot 256", [&] { return db.run(C_RESTORECURRENT, {}, nullptr, 0, &slot256); }, ST_BADSLOT},
        {"no slot", [&] { return db.run(C_TESTSLOT); }, ST_BADARGUMENT},
        {"no count", [&] { return db.run(C_COUNTMEMBERS, "DSNAMES"); }, ST_BADARGUMENT},
        {"keyed find in an insertion-ordered set", [&] { return db.run(C_FINDBYKEY, "RLNBACK", syn); },
         ST_NOTSORTED},
        {"find without a current owner", [&] { return db.run(C_FINDFIRST, "DSLINKS"); }, ST_NOOWNER},
        {"store without the owner of an automatic set", [&] {
             // An entity is stored as a member of its diagram's set, and no diagram has been
             // stored here, so there is no owner to put it under.
             return db.store("ENTITY", db.rec("ENTITY").text("ENNAME", "E").bytes());
         }, ST_NOOWNER},
        {"connect of a record of the wrong type", [&] { return db.run(C_CONNECTCURRENT, "DESCRIPS"); },
         ST_WRONGTYPE},
        {"system set cannot be given an owner", [&] { return db.run(C_SETOWNER, "DSNAMES"); },
         ST_WRONGTYPE},
        {"owner record of a system set", [&] { return db.run(C_GETOWNER, "DSNAMES", syn); }, ST_NOCURRENT},
        {"unknown command", [&] { return db.run(100); }, ST_UNKNOWNCOMMAND},
        {"command 0", [&] { return db.run(0); }, ST_UNKNOWNCOMMAND},
    };
    // The cases share one database and run in the order of the table, so a case that changed the
    // currency or stored a record would affect those after it. The case's text is printed on a
    // mismatch, as the statuses alone would not tell which one failed.
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.status) << c.what;
    // Nothing of it changed the database; the get into a small buffer wrote nothing.
    EXPECT_EQ(db.walk("DSNAMES", "DSNAME"), (std::vector<std::string>{"A"}));
    EXPECT_EQ(small, Bytes(5));
}

TEST(BadInput, AGetIntoALargerBufferFillsTheRecordsLengthOnly) {
    TestDb db;
    ASSERT_EQ(db.storeSyn("ABC"), 0);
    ASSERT_EQ(db.run(C_FINDFIRST, "DSNAMES"), 0);
    // EEh marks the bytes that the get does not write. The record takes bytes 0 to 31: the length
    // 3, "ABC", then zeros to the end of the field.
    Bytes buf(80, 0xEE);
    ASSERT_EQ(db.run(C_GETMEMBER, "DSNAMES", buf.data(), 80), 0);
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(std::string(buf.begin() + 1, buf.begin() + 4), "ABC");
    EXPECT_EQ(buf[31], 0);        // the record's last byte
    EXPECT_EQ(buf[32], 0xEE);     // past the record: as it was
    EXPECT_EQ(buf[79], 0xEE);
}

TEST(BadInput, CommandsWithoutACurrentRecord) {
    TestDb db;
    Bytes buf(400);
    // The length 32 is right for a synonym, so in this test the refusals come from the missing
    // current record and not from the buffer.
    EXPECT_EQ(db.run(C_PUTRECORD, {}, buf.data(), 32), ST_NOCURRENT);
    EXPECT_EQ(db.run(C_GETFIELD, "DSNAME", buf.data(), 32), ST_NOCURRENT);
    EXPECT_EQ(db.run(C_PUTFIELD, "DSNAME", buf.data(), 32), ST_NOCURRENT);
    uint16_t one = 1;
    EXPECT_EQ(db.run(C_SAVECURRENT, {}, nullptr, 0, &one), ST_NOCURRENT);
    EXPECT_EQ(db.run(C_ERASECURRENT), ST_NOCURRENT);
    EXPECT_EQ(db.run(C_CONNECTCURRENT, "DSNAMES"), ST_NOCURRENT);
    EXPECT_EQ(db.run(C_GETMEMBER, "DSNAMES", buf.data(), 32), ST_NOCURRENT);
    EXPECT_EQ(db.run(C_SELECTMEMBER, "DSNAMES"), ST_NOCURRENT);
    // The save into slot 1 failed above and must have left the slot free, hence a status of its
    // own and not the one for a missing current record.
    EXPECT_EQ(db.run(C_RESTORECURRENT, {}, nullptr, 0, &one), ST_SLOTFREE);
}

TEST(Schema, RecordLayoutsAreThoseTheProgramsUse) {
    TestDb db;
    // Lengths are in bytes. A text field takes one byte more than its characters for the count:
    // DSYNONYM is 1 + 31 = 32.
    std::vector<std::pair<const char*, int>> lengths = {
        {"DITEM", 114}, {"DSYNONYM", 32}, {"DESCLINE", 66}, {"LDSDIAG", 110}, {"ENTITY", 118},
        {"RELNSHIP", 164}, {"EDIXR", 110}, {"DFDSET", 112}, {"DDPRNAME", 42}, {"DFDPROC", 38},
        {"DATASTOR", 54}, {"EXSOURCE", 98}, {"IOFLOW", 58}, {"FLOWINST", 2}, {"pdschema", 54},
        {"pdexten", 76}, {"pdflarea", 76}, {"pdrectab", 78}, {"pdsetidx", 76}, {"pdgroup", 76},
        {"pdkusage", 2}, {"RLN", 70}, {"RFE", 1442}, {"RFCOM", 72}, {"SYSPARAM", 72},
    };
    for (auto [name, len] : lengths) {
        int t = db.schema().findRecord(name);
        // A name that is not found gives a negative index. The test ends here before the index is
        // used.
        ASSERT_GE(t, 0) << name;
        EXPECT_EQ(db.schema().records()[size_t(t)].length, len) << name;
    }
    // The record types asked for below are all in the table above, so the loop has already shown
    // that they exist.
    auto offset = [&](const char* type, const char* field) {
        const RecordType& r = db.schema().records()[size_t(db.schema().findRecord(type))];
        return r.fields[size_t(r.findField(field))].offset;
    };
    // Two fields that changed places could leave the length of a record as it was, so some offsets
    // are checked as well. DISIGN at 112 in a record of 114, for example, has the last two bytes.
    EXPECT_EQ(offset("DITEM", "DIREF"), 10);
    EXPECT_EQ(offset("DITEM", "DISIGN"), 112);
    EXPECT_EQ(offset("ENTITY", "ENEDCOMP"), 108);
    EXPECT_EQ(offset("EDIXR", "EDKEY"), 102);
    EXPECT_EQ(offset("pdrectab", "PDROPMAS"), 44);
    EXPECT_EQ(offset("RLN", "RLNSET"), 50);
    EXPECT_EQ(offset("RFE", "RFNAMES"), 182);
    EXPECT_EQ(offset("RFE", "RFFLAGS"), 1382);
    EXPECT_EQ(offset("SYSPARAM", "SYSVAL"), 6);
}

TEST(Schema, DdlFaultsAreReportedWithTheLine) {
    struct Case {
        const char* ddl;
        const char* message;
    };
    // Each text has one fault. In the odd offset case the filler of 1 byte puts the word X at
    // offset 1. In the last case X and x count as the same name, since case makes no difference.
    std::vector<Case> cases = {
        {"RECORD A\n X TEXT 5\n", "END expected"},
        {"RECORD A\n X TEXT 0\nEND\n", "line 2: bad field type"},
        {"RECORD A\n X CHAR\nEND\nSET S OWNER B MEMBER A ORDER INSERTION MANUAL\n", "unknown record type B"},
        {"RECORD A\n X WORD\nEND\nSET S OWNER SYSTEM MEMBER A ORDER SORTED Y MANUAL\n", "sort key Y"},
        {"RECORD A\n FILLER 1\n X WORD\nEND\n", "odd offset"},
        {"RECORD A\n X WORD\nEND\nSET S OWNER SYSTEM MEMBER A ORDER INSERTION\n", "needs OWNER"},
        {"RECORD A\n X WORD\n x WORD\nEND\n", "given twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Schema::compile(c.ddl, error)) << c.ddl;
        // Only a part of the message is looked for, so the words around it may change without
        // breaking the test.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    // The real schema must pass the same checks, or they would be too strict. The compiler's
    // message is printed if it does not.
    EXPECT_TRUE(Schema::compile(designDdl(), error)) << error;
}

TEST(Storage, TextsAreStoredAsUtf8AndComeBackByteForByte) {
    testsupport::TempDir tmp;
    const std::string path = tmp.file("TEST.DES");
    std::string all;
    // The codes 1 to 255 in order. Code 0 is left to a text of its own below.
    for (int c = 1; c < 256; ++c) all += char(c);
    {
        TestDb db(designDdl(), path);
        // A name holds at most 31 characters, so the 255 codes are cut into nine synonyms: eight
        // of 31 and a last one of 7.
        for (size_t at = 0; at < all.size(); at += 31)
            ASSERT_EQ(db.storeSyn(all.substr(at, 31)), 0);
        // The length is given because a string made from the bare literal would end at the zero
        // byte and be empty.
        ASSERT_EQ(db.storeSyn(std::string("\0z", 2)), 0);
        // Every code as a character field, 0 included.
        for (int c = 0; c < 256; ++c)
            ASSERT_EQ(db.store("DFDSET", db.rec("DFDSET")
                                             .text("DFDNAME", std::to_string(c))
                                             .chr("DFDTYPE", char(c))
                                             .bytes()),
                      0);
        // The first database has to be closed before the sqlite3 program and the second TestDb
        // open the same file.
        db.close(true);
    }
    // In the file the texts are UTF-8: code 8Eh is U+00C4, code 0 stays U+0000.
    std::string cmd = "sqlite3 " + path + " \"SELECT hex(DFDTYPE) FROM DFDSET WHERE DFDNAME IN ('0', '142')\"";
    // 142 is 8Eh, the capital A with two dots in the PC character set. Its UTF-8 form is the two
    // bytes C3h 84h, so a plain copy of the code would give 8E here.
    EXPECT_EQ(testsupport::runCommand(cmd).out, "00\nC384\n");
    // A new TestDb on the same path must get the texts from the file, which tests the way back
    // from UTF-8 too.
    TestDb db("", path);
    std::vector<std::string> names = db.walk("DSNAMES", "DSNAME");
    // The same cuts of 31 as in the storing loop, so each piece is a complete key. The find tests
    // the key's conversion and the read after it the field's.
    for (size_t at = 0; at < all.size(); at += 31) {
        ASSERT_EQ(db.fmsk("DSNAMES", all.substr(at, 31)), 0);
        EXPECT_EQ(db.currentText("DSNAME"), all.substr(at, 31));
    }
    EXPECT_EQ(db.fmsk("DSNAMES", std::string("\0z", 2)), 0);
    EXPECT_EQ(names.front(), std::string("\0z", 2));   // a zero byte sorts first
    int n = 0;
    // DFDSETS has no current member yet in the new database, so the first find next gives the
    // first member. The loop ends when a find runs past the last.
    while (db.run(C_FINDNEXT, "DFDSETS") == 0) {
        Bytes v(2);
        ASSERT_EQ(db.run(C_GETMEMBERFIELD, "DFDTYPE,DFDSETS", v), 0);
        // The name holds the code in decimal, so each record carries its own expected value and
        // the order of the walk does not matter: "142" must come with 8Eh.
        EXPECT_EQ(v[0], uint8_t(std::stoi(db.gfm("DFDNAME,DFDSETS"))));
        ++n;
    }
    // The loop would also end at once on a failing find, with nothing compared. The count shows
    // that all 256 records were read.
    EXPECT_EQ(n, 256);
}
