// Helpers of the extension routines' tests (see xbase_support.h).
#include "xbase_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dbms/resident.h"
#include "designdb/dml.h"
#include "pc/testmachine.h"

namespace xbtest {
namespace {

// A record image with counted texts put at their offsets.
struct Image {
    // Turns C++ values into what the routines under test take, and builds the fixture database by
    // storing raw record images. An Image starts as zero bytes, gets its texts by offset and is
    // then handed to the DML calls as a buffer.
    std::vector<uint8_t> bytes;
    explicit Image(size_t length) : bytes(length, 0) {}
    Image& text(size_t at, const std::string& s) {
        // A text is one count byte followed by its characters, without a terminator: "STOCK" at 0
        // is 5, then the letters at 1 to 5. Nothing is checked here, so the text and its count
        // must fit before the next field.
        bytes[at] = uint8_t(s.size());
        std::memcpy(bytes.data() + at + 1, s.data(), s.size());
        return *this;
    }
    // Points into bytes, so the Image must outlive the use of the buffer.
    DML_BUFFER buffer() { return DML_BUFFER{bytes.data(), uint16_t(bytes.size())}; }
};

constexpr size_t LDSDIAG = 110, LDNAME = 0, LDSDESC = 32;
// ENNAME at 6 leaves ENREF a count byte and five characters, just what "%5d" gives.
constexpr size_t ENTITY = 118, ENREF = 0, ENNAME = 6;
constexpr size_t PDSCHEMA = 54, PDSCNAME = 0, PDSCTYPE = 34;

struct Diagram {
    const char* name;
    const char* description;
    std::vector<const char*> entities;
};

}  // namespace

xrt::Value T(std::string text) { return xrt::Value::ofText(std::move(text)); }
xrt::Value N(double number) { return xrt::Value::ofNumber(number); }
xrt::Value L(bool logical) { return xrt::Value::ofLogical(logical); }

xrt::Value ext(xrt::ExtensionRoutine routine, const std::vector<xrt::Value>& params) {
    return xrt::callExtension(routine, params);
}

void call(xrt::CallRoutine routine, std::vector<xrt::Value>& args) {
    std::vector<xrt::Value*> refs;
    // These point into args, so whatever the routine changes is seen by the caller.
    for (xrt::Value& v : args) refs.push_back(&v);
    xrt::callByReference(routine, refs);
}

void makeDesignDatabase(const std::string& path) {
    pc::TestMachine machine({"--db=" + path});
    // A failed ASSERT leaves this function alone; the calling test runs on unless it checks for
    // it.
    ASSERT_TRUE(dbms::goResident()) << dbms::residentError();
    ASSERT_EQ(DBINIT(0), 0);
    const Diagram diagrams[] = {
        {"ORDERS", "Orders and what they are for", {"ORDERLINE", "CUSTOMER", "ORDER"}},
        {"CUSTOMERS", "The customers and where they live", {"CUSTOMER", "ADDRESS"}},
        {"STOCK", "Stock, not yet drawn", {}},
    };
    // Counts on across diagrams, so CUSTOMER is stored twice, as 2 and as 4.
    int ref = 0;
    for (const Diagram& d : diagrams) {
        Image diagram(LDSDIAG);
        diagram.text(LDNAME, d.name).text(LDSDESC, d.description);
        ASSERT_EQ(DML_STORERECORD("LDSDIAG", diagram.buffer()), 0);
        ASSERT_EQ(DML_SETOWNER("ENTITIES"), 255);   // no entities yet
        for (const char* e : d.entities) {
            char number[16];
            std::snprintf(number, sizeof number, "%5d", ++ref);
            Image entity(ENTITY);
            entity.text(ENREF, number).text(ENNAME, e);
            ASSERT_EQ(DML_STORERECORD("ENTITY", entity.buffer()), 0);
        }
    }
    for (const char* s : {"STOCKDB", "SALESDB"}) {
        Image schema(PDSCHEMA);
        schema.text(PDSCNAME, s).text(PDSCTYPE, "NETWORK");
        ASSERT_EQ(DML_STORERECORD("pdschema", schema.buffer()), 0);
    }
}

std::string bin(const std::string& name) { return std::string(WB_BIN_DIR) + "/" + name; }

RunResult command(const std::string& line) { return testsupport::runCommand(line); }

}  // namespace xbtest
