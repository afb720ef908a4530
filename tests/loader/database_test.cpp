// The scanner's description store and the report's key and composite block,
// on a design database held by the resident manager of the test machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/LPX000.h"
#include "dbms/resident.h"
#include "designdb/dml.h"
#include "loader/LOADREP.h"
#include "loader/LOADSCAN.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "loader_support.h"
#include "pc/testmachine.h"

using namespace loadertest;

namespace {

// A record buffer of `size` bytes with counted strings placed at offsets.
struct Buffer {
    std::vector<uint8_t> bytes;
    explicit Buffer(size_t size) : bytes(size, 0) {}
    Buffer& text(size_t offset, const std::string& s) {
        bytes[offset] = uint8_t(s.size());
        std::memcpy(&bytes[offset + 1], s.data(), s.size());
        return *this;
    }
    DML_BUFFER dml() { return DML_BUFFER{bytes.data(), uint16_t(bytes.size())}; }
};

class Database : public ::testing::Test {
protected:
    std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
    std::unique_ptr<pc::TestMachine> machine;

    void SetUp() override { startMachine(); }
    // A machine on a new design database in a new directory.
    void startMachine() {
        machine.reset();
        dir = std::make_unique<TempDir>();
        ASSERT_NO_FATAL_FAILURE(loadertest::startResidentLoader(machine, std::vector<std::string>{
            "--drive=C:" + dir->path(), "--db=" + dir->file("VESK.DES"),
            "--lpt1=" + dir->file("lpt1.out"), "--date=1987-03-05", "--date-order=dmy",
            "--keys="}));
    }
    // The report printer on pages of `pageLength` lines, with plain codes.
    void startReport(int pageLength) {
        std::filesystem::create_directories(dir->file("PRT"));
        writeFile(dir->file("LASER.PTR"), crlf({"C:\\PRT", "not used", "H"}));
        char pl[16];
        std::snprintf(pl, sizeof pl, "PL %03d", pageLength);
        writeFile(dir->file("PRT/PARAMS.DAT"), crlf({"NL 013 010", "TF 012", "PC 080", pl}));
        base::LP_SETUP("LASER");
        DL_REPRESET();
    }
    // A diagram with an entity whose item order holds one cross reference to
    // the data item named CUST-NO; the cross reference stays current in both
    // sets, as the key and composite block wants it.
    void currentCrossReference() {
        ASSERT_EQ(DML_STORERECORD("LDSDIAG", Buffer(110).text(0, "ORDERS").dml()), 0);
        ASSERT_EQ(SOM("ENTITIES,LDSDIAGS"), 255);
        ASSERT_EQ(DML_STORERECORD("ENTITY", Buffer(118).text(0, "    1").text(6, "CUSTOMER").dml()), 0);
        ASSERT_EQ(DML_STORERECORD("DSYNONYM", Buffer(32).text(0, "CUST-NO").dml()), 0);
        ASSERT_EQ(SOM("EDISYN,DSNAMES"), 255);
        ASSERT_EQ(SOM("EDIORDER,ENTITIES"), 255);
        ASSERT_EQ(SOM("EDINUM,ENTITIES"), 255);
        ASSERT_EQ(DML_STORERECORD("EDIXR", Buffer(110).dml()), 0);
        DL_REPSECTION(KIND_LDSDIAG, "ORDERS");
        DL_REPOBJECT(1, "ENTITY", "CUSTOMER");
    }
    // What the printer got, once the machine is gone.
    std::string printed() {
        DL_REPEND();
        machine.reset();
        return readFile(dir->file("lpt1.out"));
    }
    int32_t descriptionLines() {
        int32_t n = -1;
        EXPECT_EQ(DML_COUNTMEMBERS("DESCRIPS", &n), 0);
        return n;
    }
    static TEXT_LINES lines(const std::vector<std::string>& texts) {
        TEXT_LINES t;
        t.count = int16_t(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) t.line[i] = texts[i];
        return t;
    }
};

TEST_F(Database, DescriptionStoreReplacesTheLines) {
    Buffer item(114);
    item.text(10, "    1");
    ASSERT_EQ(DML_STORERECORD("DITEM", item.dml()), 0);
    ASSERT_EQ(SOM("DESCRIPS,DIREFS"), 255);  // no lines yet
    DL_DESCSTORE(lines({"first line", "second line", "third line"}));
    EXPECT_EQ(descriptionLines(), 3);
    ASSERT_EQ(SOM("DESCRIPS,DIREFS"), 0);
    base::CountedString<65> text;
    ASSERT_EQ(GFM("DESCTEXT,DESCRIPS", dmlBuffer(text)), 0);
    EXPECT_EQ(text, "first line");
    DL_DESCSTORE(lines({"only line"}));
    EXPECT_EQ(descriptionLines(), 1);
    ASSERT_EQ(SOM("DESCRIPS,DIREFS"), 0);
    ASSERT_EQ(GFM("DESCTEXT,DESCRIPS", dmlBuffer(text)), 0);
    EXPECT_EQ(text, "only line");
    // An empty description still erases the old lines.
    ASSERT_EQ(SOM("DESCRIPS,DIREFS"), 0);
    DL_DESCSTORE(lines({}));
    EXPECT_EQ(descriptionLines(), 0);
}

TEST_F(Database, KeyCompositeBlockNamesEntityAndDataItem) {
    startReport(66);
    currentCrossReference();
    DL_REPKEYCOMP(2);
    std::string got = printed();
    std::string want = "\r\n\r\n\r\nLDSDIAG   ORDERS\r\nEntity     CUSTOMER\r\nData Item  CUST-NO\r\n"
                       "** Composite suppressed as part key, part non-key **\r\n\f";
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(got.substr(got.size() - want.size()), want);  // no object lines in this block
}

TEST_F(Database, KeyCompositeBlocksStandWholeOnTheirPages) {
    // Blocks of 7 lines on pages of 20 to 31 lines, across two page breaks or
    // more: a block that does not fit whole starts the next page.
    for (int pageLength = 20; pageLength <= 31; ++pageLength) {
        SCOPED_TRACE("page of " + std::to_string(pageLength));
        if (pageLength > 20) startMachine();
        startReport(pageLength);
        currentCrossReference();
        const int blocks = 3 * pageLength / 7;
        for (int b = 0; b < blocks; ++b) DL_REPKEYCOMP(1);
        EXPECT_GE(expectWholeBlocks(printed(), pageLength, "ORDERS", "not at beginning", blocks), 3);
    }
}

}  // namespace
