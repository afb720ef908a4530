// The entity links of the data analysis loader, on a design database that holds
// a logical data structure diagram with entities: an RLN group read through the
// scanner links each relation to the entity its "$DETAIL ENTITY" line names,
// also when the entity is linked to another relation already, and leaves the
// relation unlinked when the diagram or the entity is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbms/Engine.h"
#include "dbms/resident.h"
#include "designdb/dml.h"
#include "loader/LOADSCAN.h"
#include "loader/R83DBNAM.h"
#include "loader/R83GLOBL.h"
#include "loader/div000.h"
#include "loader/r83rln.h"
#include "loader_support.h"
#include "pc/testmachine.h"

using namespace loadertest;

namespace {

class EntityLinks : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<pc::TestMachine> machine;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadertest::startResidentLoader(machine, std::vector<std::string>{
            "--drive=C:" + dir.path(), "--db=" + dir.file("VESK.DES"), "--keys="}));
        for (int k = 0; k < KIND_COUNT; ++k) DL_SETKIND(k, 'A', 'M');
        DV_INIT();
    }
    void TearDown() override { DV_CLOSE(); }

    // A record of the type with text fields set by name.
    static std::vector<uint8_t> record(const char* type, const std::vector<std::pair<const char*, std::string>>& texts) {
        const dbms::Schema& schema = dbms::residentEngine()->schema();
        const dbms::RecordType& r = schema.records()[size_t(schema.findRecord(type))];
        std::vector<uint8_t> image(r.length, 0);
        for (auto& [field, value] : texts) {
            const dbms::Field& f = r.fields[size_t(r.findField(field))];
            image[f.offset] = uint8_t(value.size());
            std::memcpy(&image[f.offset + 1], value.data(), value.size());
        }
        return image;
    }
    // A diagram with its entities.
    static void diagram(const std::string& name, const std::vector<std::string>& entities) {
        std::vector<uint8_t> d = record("LDSDIAG", {{"LDNAME", name}});
        ASSERT_EQ(DML_STORERECORD("LDSDIAG", DML_BUFFER{d.data(), uint16_t(d.size())}), 0);
        DML_SETOWNER("ENTITIES");
        int n = 0;
        for (const std::string& e : entities) {
            std::vector<uint8_t> r = record("ENTITY", {{"ENNAME", e}, {"ENREF", "    " + std::to_string(++n)}});
            ASSERT_EQ(DML_STORERECORD("ENTITY", DML_BUFFER{r.data(), uint16_t(r.size())}), 0);
        }
    }
    // Loads the group's objects (the lines between "$GROUP" and "$GROUPEND").
    static void load(const std::vector<std::string>& objects, TempDir& dir) {
        std::vector<std::string> all = {"V3.2"};
        all.insert(all.end(), objects.begin(), objects.end());
        all.push_back("$GROUPEND");
        all.push_back("$END");
        writeFile(dir.file("VESKDIF.001"), crlf(all));
        base::CountedString<255> first;
        ASSERT_EQ(DV_BEGINREAD('C', first), 0);
        DL_NEXTTOKEN();
        DL_LOADRLN("G");
        EXPECT_EQ(DL_TOKEN, "$GROUPEND");
    }
    // The entities linked to the RAW relation of that name.
    static std::vector<std::string> entitiesOf(const std::string& relation) {
        RLN_KEY key{'R', ' ', RelationName(relation)};
        EXPECT_EQ(FMSK("RLNTYPE", dmlBuffer(key)), 0) << relation;
        std::vector<std::string> names;
        for (DBMS_STATUS st = DML_SETOWNER("ENTDERIV"); st == 0; st = FNM("ENTDERIV")) {
            base::CountedString<31> name;
            EXPECT_EQ(GFM("ENNAME,ENTDERIV", dmlBuffer(name)), 0);
            names.push_back(name.str());
        }
        return names;
    }
    static std::vector<std::string> raw(const std::string& name, const std::string& detail,
                                        const std::vector<std::string>& owners = {}) {
        std::vector<std::string> lines = {"$RLN RAW"};
        lines.insert(lines.end(), owners.begin(), owners.end());
        lines.push_back("$DETAIL ENTITY " + detail);
        lines.push_back("%RLNAME " + name);
        lines.push_back("$$");
        return lines;
    }
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(EntityLinks, EachRelationIsLinkedToTheEntityItNames) {
    diagram("SALES", {"CUSTOMER", "ORDER"});
    diagram("EMPTY", {});
    std::vector<std::string> many;
    for (int i = 1; i <= 22; ++i) many.push_back("$OWNER RLN RLNFROM:RAW.SOURCE_" + std::to_string(i));
    load(raw("FIRST", "SALES.CUSTOMER") +
             // The same entity for a second relation: linked to both.
             raw("SECOND", "SALES.CUSTOMER") +
             // More than 20 links: the entity line after them is still read.
             raw("MANY_LINKS", "SALES.ORDER", many) +
             // A second object of a relation: the link made again is accepted.
             raw("FIRST", "SALES.CUSTOMER") +
             // A diagram or an entity that is missing, a diagram without entities.
             raw("NO_DIAGRAM", "PURCHASES.CUSTOMER") + raw("NO_ENTITY", "SALES.SUPPLIER") +
             raw("NO_ENTITIES", "EMPTY.CUSTOMER") + raw("NO_PATH", "."),
         dir);
    EXPECT_EQ(entitiesOf("FIRST"), (std::vector<std::string>{"CUSTOMER"}));
    EXPECT_EQ(entitiesOf("SECOND"), (std::vector<std::string>{"CUSTOMER"}));
    EXPECT_EQ(entitiesOf("MANY_LINKS"), (std::vector<std::string>{"ORDER"}));
    for (const char* none : {"NO_DIAGRAM", "NO_ENTITY", "NO_ENTITIES", "NO_PATH"})
        EXPECT_TRUE(entitiesOf(none).empty()) << none;
    // The relations the first 20 links name were made; the 21st and 22nd not.
    RLN_KEY key{'R', ' ', RelationName("SOURCE_20")};
    EXPECT_EQ(FMSK("RLNTYPE", dmlBuffer(key)), 0);
    key.name = "SOURCE_21";
    EXPECT_EQ(FMSK("RLNTYPE", dmlBuffer(key)), 255);
}

}  // namespace
