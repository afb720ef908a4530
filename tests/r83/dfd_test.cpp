// Loads of data flow diagram sets through R83: the design database (as the
// designdb tool dumps it) and the printed report after a new set, a reload
// that overwrites only, groups that come without their "$DFDSET" head first,
// groups that the mode or the selection passes over, groups that file nothing,
// names in paths longer than the keys they are found by, and flow instance
// ends whose qualifier names no kind of end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbms/Engine.h"
#include "dbms/Schema.h"
#include "dbms/Storage.h"
#include "r83_support.h"

using r83test::WorkDir;

namespace {

const char* const NEW_SET = "tests/r83/data/DFD_NEW.001";
const char* const OVER_SET = "tests/r83/data/DFD_OVER.001";
const char* const HEAD_GUARD = "tests/r83/data/HEADGUARD.001";

// Kinds-screen keys for data flow diagrams (kind 2: fields 5 and 6).
const char* const MODE_MF = "{F9}{F9}";
const char* const MODE_MD = "{F9}{TAB}{TAB}{TAB}{TAB}{TAB}C{F9}";
const char* const MODE_DF = "{F9}{TAB}{TAB}{TAB}{TAB}{TAB}O{F9}";
const char* const NOT_SELECTED = "{F9}{TAB}{TAB}{TAB}{TAB}N{F9}";

// The logical data structure STOCK, whose entities the data stores of the
// files link to; stored into the work directory's design database directly,
// as the fixture of these loads.
class StructureFixture {
public:
    explicit StructureFixture(const WorkDir& w) {
        std::string error;
        auto storage = dbms::Storage::open((w / "VESK.DES").string(), dbms::designDdl(), error);
        if (!storage) throw std::runtime_error(error);
        engine_ = std::make_unique<dbms::Engine>(std::move(storage));
    }
    ~StructureFixture() {
        if (engine_) engine_->finish(true);
    }
    void diagram(const std::string& name) {
        std::vector<uint8_t> image = blank("LDSDIAG");
        text(image, "LDSDIAG", "LDNAME", name);
        raw(image, "LDSDIAG", "LDSAMEND", "01/01/1980");
        raw(image, "LDSDIAG", "LDCURENT", "N");
        run(dbms::C_STORERECORD, "LDSDIAG", image);
        dbms::CommandArgs a;
        a.name = "ENTITIES,LDSDIAGS";
        a.nameCount = uint16_t(std::strlen(a.name));
        ASSERT_EQ(engine_->execute(dbms::C_OWNERFROMMEMBER, a), 255);  // no entities yet
    }
    void entity(const std::string& ref, const std::string& name) {
        std::vector<uint8_t> image = blank("ENTITY");
        text(image, "ENTITY", "ENREF", ref);
        text(image, "ENTITY", "ENNAME", name);
        raw(image, "ENTITY", "ENDATE", "01/01/1980");
        raw(image, "ENTITY", "ENOPMAS", "N");
        raw(image, "ENTITY", "ENENTRY", "N");
        run(dbms::C_STORERECORD, "ENTITY", image);
    }

private:
    const dbms::RecordType& type(const char* name) {
        return engine_->schema().records()[size_t(engine_->schema().findRecord(name))];
    }
    std::vector<uint8_t> blank(const char* recordType) {
        return std::vector<uint8_t>(type(recordType).length, 0);
    }
    const dbms::Field& field(const char* recordType, const char* name) {
        const dbms::RecordType& r = type(recordType);
        return r.fields[size_t(r.findField(name))];
    }
    // A counted text field.
    void text(std::vector<uint8_t>& image, const char* recordType, const char* name,
              const std::string& value) {
        const dbms::Field& f = field(recordType, name);
        image[f.offset] = uint8_t(value.size());
        std::memcpy(&image[f.offset + 1], value.data(), value.size());
    }
    // A date or character field: its bytes as they stand.
    void raw(std::vector<uint8_t>& image, const char* recordType, const char* name,
             const std::string& value) {
        std::memcpy(&image[field(recordType, name).offset], value.data(), value.size());
    }
    void run(uint16_t code, const char* name, std::vector<uint8_t>& image) {
        dbms::CommandArgs a;
        a.name = name;
        a.nameCount = uint16_t(std::strlen(name));
        a.buffer = image.data();
        a.bufferSize = uint16_t(image.size());
        ASSERT_EQ(engine_->execute(code, a), 0) << name;
    }
    std::unique_ptr<dbms::Engine> engine_;
};

// STOCK with the entities PART, BIN and E01 to E20 (no SHELF).
void storeStock(const WorkDir& w) {
    StructureFixture f(w);
    f.diagram("STOCK");
    f.entity("    1", "PART");
    f.entity("    2", "BIN");
    for (int i = 1; i <= 20; ++i) {
        char name[4];
        std::snprintf(name, sizeof name, "E%02d", i);
        char ref[6];
        std::snprintf(ref, sizeof ref, "%5d", i + 2);
        f.entity(ref, name);
    }
}

std::string reportOf(const WorkDir& w) { return w.exists("REPORT.TXT") ? w.read("REPORT.TXT") : ""; }

struct Step {
    const char* file;
    const char* keys;
};

struct LoadCase {
    const char* name;
    std::vector<Step> steps;
};

class DfdLoads : public ::testing::TestWithParam<LoadCase> {};

// Runs the loads in order over the STOCK structure; the report compared is the
// last load's.
TEST_P(DfdLoads, DatabaseAndReport) {
    WorkDir w;
    storeStock(w);
    for (const Step& s : GetParam().steps) {
        std::filesystem::remove(w / "REPORT.TXT");
        w.load(s.file, s.keys);
    }
    const std::string name = GetParam().name;
    const std::string dump = w.dump();
    EXPECT_EQ(dump, r83test::expected(name + ".dump", dump));
    const std::string report = reportOf(w);
    EXPECT_EQ(report, r83test::expected(name + ".report", report));
}

INSTANTIATE_TEST_SUITE_P(
    DataFlowDiagrams, DfdLoads,
    ::testing::Values(
        // A new set: placeholders for the four ends of a flow instance that
        // come before the objects that describe them and replace them; a
        // process name made from a process's path; a process described twice
        // (replaced, kept under its process name); a data store with found,
        // missing and repeated entities, another with 21 entity details; new
        // flows numbered from 1 whatever "%IOREF" says.
        LoadCase{"dfd_new", {{NEW_SET, MODE_MF}}},
        // Overwrite only over it: the objects found are replaced (flows keep
        // their numbers, data stores get the file's links and lose their old
        // ones, even when no new one can be made), the others are not in the
        // database, flow instances are passed over; the first object comes
        // before the "$DFDSET" head.
        LoadCase{"dfd_over", {{NEW_SET, MODE_MF}, {OVER_SET, MODE_DF}}},
        // Groups without their head first: a new set is stored before its
        // first object, later heads replace it; a stored set owns its objects
        // from the start, not the set of the group before.
        LoadCase{"dfd_headguard", {{HEAD_GUARD, MODE_MF}}}),
    [](const ::testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

// Create and overwrite (M, F) loads a new set as create only does, and a
// stored set as overwrite only does.
TEST(DfdModes, CreateAndOverwriteLoadsAsTheOtherModesDo) {
    WorkDir both, single;
    storeStock(both);
    storeStock(single);
    both.load(NEW_SET, MODE_MF);
    single.load(NEW_SET, MODE_MD);
    EXPECT_EQ(both.dump(), single.dump());
    both.load(OVER_SET, MODE_MF);
    single.load(OVER_SET, MODE_DF);
    EXPECT_EQ(both.dump(), single.dump());
}

// Groups passed over as a whole: the database is as before and nothing is printed.
struct SkipCase {
    const char* name;
    bool setStored;  // the set was loaded before
    const char* keys;
};

class DfdSkipped : public ::testing::TestWithParam<SkipCase> {};

TEST_P(DfdSkipped, NothingChanges) {
    WorkDir w;
    storeStock(w);
    if (GetParam().setStored) w.load(NEW_SET, MODE_MF);
    std::filesystem::remove(w / "REPORT.TXT");
    const std::string before = w.dump();
    w.load(NEW_SET, GetParam().keys);
    EXPECT_EQ(w.dump(), before);
    EXPECT_EQ(reportOf(w), "");
}

INSTANTIATE_TEST_SUITE_P(
    DataFlowDiagrams, DfdSkipped,
    ::testing::Values(SkipCase{"CreateOnlyOverAStoredSet", true, MODE_MD},
                      SkipCase{"OverwriteOnlyForANewSet", false, MODE_DF},
                      SkipCase{"NotSelected", true, NOT_SELECTED}),
    [](const ::testing::TestParamInfo<SkipCase>& i) { return std::string(i.param.name); });

// An interchange file of one group of the set S: the version line, the group
// of the lines given (each ended by a line end), "$END"; lines end in CR LF.
std::string setFile(const std::string& objects) {
    std::string text = "V3.2\n$GROUP DFDSET S\n" + objects + "$GROUPEND\n$END\n";
    std::string file;
    for (char c : text) file += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return file;
}

// Loads a file of one group of the new set S in mode create and overwrite.
std::string loadSet(WorkDir& w, const std::string& objects) {
    w.write("VESKDIF.001", setFile(objects));
    r83test::Result r = w.r83("{F9}{F9}");
    EXPECT_EQ(r.status, 0) << r.out;
    return w.dump();
}

// A group of a new set that holds no object the loader files (none at all, or
// only objects of types it does not take) stores no set.
struct NothingCase {
    const char* name;
    const char* objects;
};

class DfdNothingFiled : public ::testing::TestWithParam<NothingCase> {};

TEST_P(DfdNothingFiled, NoSetIsStored) {
    WorkDir w;
    EXPECT_EQ(loadSet(w, GetParam().objects).find("record DFDSET"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    DataFlowDiagrams, DfdNothingFiled,
    ::testing::Values(NothingCase{"NoObject", ""},
                      NothingCase{"OnlyObjectsNotTaken",
                                  "$NOTE\n%TEXT 'not a design object'\n$$\n$FLOWCHART\n$OWNER DFDSET S\n$$\n"}),
    [](const ::testing::TestParamInfo<NothingCase>& i) { return std::string(i.param.name); });

// A name in a path longer than the key of the record it names finds the record
// made from it (cut to that key): one record, however often the file names it.
struct LongNameCase {
    const char* name;
    const char* objects;
    const char* record;  // the record type the long name makes
};

class DfdLongNames : public ::testing::TestWithParam<LongNameCase> {};

int recordCount(const std::string& dump, const std::string& type) {
    int n = 0;
    for (size_t at = dump.find("record " + type + " "); at != std::string::npos;
         at = dump.find("record " + type + " ", at + 1))
        ++n;
    return n;
}

TEST_P(DfdLongNames, MakeOneRecord) {
    WorkDir w;
    const std::string dump = loadSet(w, std::string("$DFDSET\n$$\n") + GetParam().objects);
    EXPECT_EQ(recordCount(dump, GetParam().record), 1) << dump;
}

// 23 characters for a process reference (key 17), 25 for a data store
// reference (19), 34 for a flow or external name (31), 45 for a process name (41).
INSTANTIATE_TEST_SUITE_P(
    DataFlowDiagrams, DfdLongNames,
    ::testing::Values(
        LongNameCase{"ProcessShownAndOrigin",
                     "$FLOWINST\n$OWNER FLOWON S.PROCESS_REFERENCE_OF_23\n$OWNER IOFLOW S.F1\n"
                     "$OWNER FLOWFROM S.DDPREF:PROCESS_REFERENCE_OF_23\n$OWNER FLOWTO S.EXNAME:X\n$$\n",
                     "DFDPROC"},
        LongNameCase{"FlowOfTwoInstances",
                     "$FLOWINST\n$OWNER FLOWON S.P1\n$OWNER IOFLOW S.THE_FLOW_NAME_OF_THIRTY_FIVE_CHARS\n"
                     "$OWNER FLOWFROM S.DDPREF:P1\n$OWNER FLOWTO S.EXNAME:X\n$$\n"
                     "$FLOWINST\n$OWNER FLOWON S.P1\n$OWNER IOFLOW S.THE_FLOW_NAME_OF_THIRTY_FIVE_CHARS\n"
                     "$OWNER FLOWFROM S.EXNAME:X\n$OWNER FLOWTO S.DDPREF:P1\n$$\n",
                     "IOFLOW"},
        LongNameCase{"StoreAtBothEnds",
                     "$FLOWINST\n$OWNER FLOWON S.P1\n$OWNER IOFLOW S.F1\n"
                     "$OWNER FLOWFROM S.DATASREF:A_DATA_STORE_REFERENCE_25\n"
                     "$OWNER FLOWTO S.DATASREF:A_DATA_STORE_REFERENCE_25\n$$\n",
                     "DATASTOR"},
        LongNameCase{"SourceAtBothEnds",
                     "$FLOWINST\n$OWNER FLOWON S.P1\n$OWNER IOFLOW S.F1\n"
                     "$OWNER FLOWFROM S.EXNAME:THE_EXTERNAL_NAME_OF_THIRTY_FIVE_C\n"
                     "$OWNER FLOWTO S.EXNAME:THE_EXTERNAL_NAME_OF_THIRTY_FIVE_C\n$$\n",
                     "EXSOURCE"},
        LongNameCase{"ProcessNameOfTwoProcesses",
                     "$DFDPROC\n$OWNER DDPRNAME S.A_PROCESS_NAME_OF_FORTY_FIVE_CHARACTERS_LONG_\n%DDPREF P1\n$$\n"
                     "$DFDPROC\n$OWNER DDPRNAME S.A_PROCESS_NAME_OF_FORTY_FIVE_CHARACTERS_LONG_\n%DDPREF P2\n$$\n",
                     "DDPRNAME"}),
    [](const ::testing::TestParamInfo<LongNameCase>& i) { return std::string(i.param.name); });

// An entity link whose structure or entity name is longer than the 31
// characters the records hold finds the records of that name cut to 31.
class DfdLongLinkNames : public ::testing::TestWithParam<const char*> {};

TEST_P(DfdLongLinkNames, LinkTheEntity) {
    WorkDir w;
    {
        StructureFixture f(w);
        f.diagram("A_STRUCTURE_NAME_OF_31_LETTERS_");
        f.entity("    1", "AN_ENTITY_NAME_OF_THIRTY_ONE_CH");
    }
    const std::string dump =
        loadSet(w, std::string("$DATASTOR\n$DETAIL ENTITY ") + GetParam() + "\n%DATASREF D1\n$$\n");
    EXPECT_NE(dump.find("set DSENXRF owner DATASTOR 1\n  ENTITY 1\n"), std::string::npos) << dump;
    EXPECT_EQ(reportOf(w), "");
}

INSTANTIATE_TEST_SUITE_P(
    DataFlowDiagrams, DfdLongLinkNames,
    ::testing::Values("A_STRUCTURE_NAME_OF_31_LETTERS__AND_MORE.AN_ENTITY_NAME_OF_THIRTY_ONE_CH",
                      "A_STRUCTURE_NAME_OF_31_LETTERS_.AN_ENTITY_NAME_OF_THIRTY_ONE_CHARACTERS"),
    [](const ::testing::TestParamInfo<const char*>& i) {
        return std::string(i.index == 0 ? "LongStructureName" : "LongEntityName");
    });

// A flow instance end whose qualifier is not DDPREF, DATASREF or EXNAME (or
// that is missing) ends the load with the scanner's fatal error; the load
// parameter file goes and nothing of the load is kept.
struct QualifierCase {
    const char* name;
    const char* ends;    // the FLOWFROM and FLOWTO lines
    const char* message;  // as the console copy on stdout shows it
};

class DfdBadEnd : public ::testing::TestWithParam<QualifierCase> {};

TEST_P(DfdBadEnd, EndsTheLoad) {
    WorkDir w;
    w.write("VESKDIF.001", std::string("V3.2\r\n$GROUP DFDSET S\r\n$DFDSET\r\n$$\r\n$FLOWINST\r\n"
                                       "$OWNER FLOWON S.P1\r\n$OWNER IOFLOW S.F1\r\n") +
                               GetParam().ends + "$$\r\n$GROUPEND\r\n$END\r\n");
    r83test::Result r = w.r83("{F9}{F9}");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
    EXPECT_FALSE(w.exists("DIFPRM.XMT"));
    EXPECT_EQ(w.dump().find("record DFD"), std::string::npos);  // rolled back
}

INSTANTIATE_TEST_SUITE_P(
    DataFlowDiagrams, DfdBadEnd,
    ::testing::Values(
        QualifierCase{"UnknownOrigin", "$OWNER FLOWFROM S.PROCESS:P1\r\n$OWNER FLOWTO S.DDPREF:P1\r\n",
                      "? Error: Schema name expected - PROCESS\n  Error Code    3\n"},
        QualifierCase{"LowerCaseDestination",
                      "$OWNER FLOWFROM S.DDPREF:P1\r\n$OWNER FLOWTO S.exname:CUSTOMER\r\n",
                      "? Error: Schema name expected - exname\n  Error Code    3\n"},
        QualifierCase{"NoDestination", "$OWNER FLOWFROM S.EXNAME:CUSTOMER\r\n",
                      "? Error: Schema name expected - \n  Error Code    3\n"}),
    [](const ::testing::TestParamInfo<QualifierCase>& i) { return std::string(i.param.name); });

}  // namespace
