// The database bridge on the manager stand-in: without a manager, on an empty
// database and on the fixture database (the diagrams of LDSDIAGS and the
// entities of one of them, the physical schemas), the name and key limits,
// and that no argument is written past its capacity.
#include <gtest/gtest.h>

#include "dbms/resident.h"
#include "pc/testmachine.h"
#include "xbase/routines.h"
#include "xbase_support.h"

using namespace xbtest;

namespace {

// A machine with the manager resident on the database `path` and the bridge
// connected through DMSDBINIT.
struct Bridge {
    pc::TestMachine machine;
    explicit Bridge(const std::string& path) : machine({"--db=" + path}) {
        EXPECT_TRUE(dbms::goResident()) << dbms::residentError();
        EXPECT_EQ(status(DMSDBINIT), "000");
    }
    // Calls the routine with a fresh 3-character status and the further
    // arguments; the status text after the call.
    static std::string status(xrt::CallRoutine r, std::vector<xrt::Value> more = {}) {
        std::vector<xrt::Value> args = {T("   ")};
        args.insert(args.end(), more.begin(), more.end());
        call(r, args);
        return args[0].text;
    }
    // A get routine into a data text of `width` blanks: status and data.
    static std::pair<std::string, std::string> get(xrt::CallRoutine r, const std::string& name,
                                                   size_t width = 40) {
        std::vector<xrt::Value> args = {T("   "), T(name), T(std::string(width, ' '))};
        call(r, args);
        return {args[0].text, args[2].text};
    }
    // The trimmed text field `field,set` of each member from the current one on.
    static std::vector<std::string> walk(const std::string& fieldAndSet, const std::string& set) {
        std::vector<std::string> seen;
        for (int guard = 0; guard < 20; ++guard) {
            auto [st, data] = get(DMSGFM, fieldAndSet);
            if (st != "000") break;
            seen.push_back(data.substr(0, data.find_last_not_of(' ') + 1));
            if (status(DMSFNM, {T(set)}) != "000") break;
        }
        return seen;
    }
};

using Names = std::vector<std::string>;

}  // namespace

TEST(Bridge, WithoutAManagerEveryRoutineGives060) {
    pc::TestMachine m({"--no-db"});
    EXPECT_EQ(Bridge::status(DMSDBINIT), "060");
    EXPECT_EQ(Bridge::status(DMSFFM, {T("LDSDIAGS")}), "060");
    EXPECT_EQ(Bridge::get(DMSGFM, "LDNAME,LDSDIAGS"), std::make_pair(std::string("060"), std::string(40, ' ')));
}

TEST(Bridge, FirstMemberOfAnEmptySetChangesNothingButTheStatus) {
    TempDir dir;
    Bridge b(dir.file("EMPTY.DES"));
    std::vector<xrt::Value> args = {T("abcde"), T("LDSDIAGS"), T("other")};
    call(DMSFFM, args);
    EXPECT_EQ(args[0].text, "255de");
    EXPECT_EQ(args[1].text, "LDSDIAGS");
    EXPECT_EQ(args[2].text, "other");
    EXPECT_EQ(Bridge::status(DMSFFM, {T("NOSET")}), "002");
}

TEST(Bridge, TheDiagramsOfLdsdiagsAndTheEntitiesOfOne) {
    TempDir dir;
    makeDesignDatabase(dir.file("VESK.DES"));
    Bridge b(dir.file("VESK.DES"));
    ASSERT_EQ(Bridge::status(DMSFFM, {T("LDSDIAGS")}), "000");
    EXPECT_EQ(Bridge::walk("LDNAME,LDSDIAGS", "LDSDIAGS"), (Names{"CUSTOMERS", "ORDERS", "STOCK"}));
    // Backwards from the last.
    ASSERT_EQ(Bridge::status(DMSLASTM, {T("LDSDIAGS")}), "000");
    EXPECT_EQ(Bridge::get(DMSGFM, "LDNAME,LDSDIAGS").second.substr(0, 6), "STOCK ");
    EXPECT_EQ(Bridge::status(DMSFPM, {T("LDSDIAGS")}), "000");
    EXPECT_EQ(Bridge::get(DMSGFM, "LDSDESC,LDSDIAGS").second.substr(0, 28), "Orders and what they are for");

    // The chosen diagram by its key, then its entities.
    ASSERT_EQ(Bridge::status(DMSFMSK, {T("LDSDIAGS"), T("ORDERS")}), "000");
    ASSERT_EQ(Bridge::status(DMSSOM, {T("ENTITIES,LDSDIAGS")}), "000");
    EXPECT_EQ(Bridge::walk("ENNAME,ENTITIES", "ENTITIES"), (Names{"CUSTOMER", "ORDER", "ORDERLINE"}));
    ASSERT_EQ(Bridge::status(DMSFFM, {T("ENTITIES")}), "000");
    EXPECT_EQ(Bridge::get(DMSGFO, "LDNAME,ENTITIES").second.substr(0, 7), "ORDERS ");
    // From an entity up to its diagram, and across to the entity references.
    ASSERT_EQ(Bridge::status(DMSFFM, {T("LDSDIAGS")}), "000");   // CUSTOMERS
    ASSERT_EQ(Bridge::status(DMSSMO, {T("LDSDIAGS,ENTITIES")}), "000");
    EXPECT_EQ(Bridge::get(DMSGFM, "LDNAME,LDSDIAGS").second.substr(0, 7), "ORDERS ");
    ASSERT_EQ(Bridge::status(DMSSMM, {T("ENTREFS,ENTITIES")}), "000");
    EXPECT_EQ(Bridge::get(DMSGFM, "ENREF,ENTREFS").second.substr(0, 5), "    2");
    // A diagram without entities.
    ASSERT_EQ(Bridge::status(DMSFMSK, {T("LDSDIAGS"), T("STOCK")}), "000");
    EXPECT_EQ(Bridge::status(DMSSOM, {T("ENTITIES,LDSDIAGS")}), "255");
    EXPECT_EQ(Bridge::status(DMSFMSK, {T("LDSDIAGS"), T("NOSUCH")}), "255");
}

TEST(Bridge, GetmHandsOverTheBytesCountedByTheRecordsFirstByte) {
    TempDir dir;
    makeDesignDatabase(dir.file("VESK.DES"));
    Bridge b(dir.file("VESK.DES"));
    ASSERT_EQ(Bridge::status(DMSFFM, {T("pdsnames")}), "000");
    EXPECT_EQ(Bridge::get(DMSGETM, "pdsnames", 10), std::make_pair(std::string("000"), std::string("SALESDB   ")));
    ASSERT_EQ(Bridge::status(DMSFNM, {T("PDSNAMES")}), "000");
    EXPECT_EQ(Bridge::get(DMSGETM, "pdsnames", 10).second, "STOCKDB   ");
    // A record longer than the 80-byte data buffer is refused by the manager,
    // and the data is left as it was.
    ASSERT_EQ(Bridge::status(DMSFFM, {T("LDSDIAGS")}), "000");
    EXPECT_EQ(Bridge::get(DMSGETM, "LDSDIAGS", 10), std::make_pair(std::string("006"), std::string(10, ' ')));
}

TEST(Bridge, AFieldOfLengthFiveCopiesFiveCharactersAndNoZero) {
    TempDir dir;
    makeDesignDatabase(dir.file("VESK.DES"));
    Bridge b(dir.file("VESK.DES"));
    ASSERT_EQ(Bridge::status(DMSFMSK, {T("LDSDIAGS"), T("STOCK")}), "000");
    std::vector<xrt::Value> args = {T("   "), T("LDNAME,LDSDIAGS"), T("abcdefghij")};
    call(DMSGFM, args);
    EXPECT_EQ(args[0].text, "000");
    EXPECT_EQ(args[2].text, "STOCKfghij");
    // Cut to the data's capacity, and to the status text's.
    args = {T("  "), T("LDNAME,LDSDIAGS"), T("abc")};
    call(DMSGFM, args);
    EXPECT_EQ(args[0].text, "00");
    EXPECT_EQ(args[2].text, "STO");
    // On a status other than 0 the data is not written.
    EXPECT_EQ(Bridge::get(DMSGFM, "NOFIELD,LDSDIAGS", 5), std::make_pair(std::string("004"), std::string(5, ' ')));
    // Without a data argument only the status is written.
    EXPECT_EQ(Bridge::status(DMSGFM, {T("LDNAME,LDSDIAGS")}), "000");
}

TEST(Bridge, NamesAndKeysOfMoreThan78CharactersSendNothing) {
    TempDir dir;
    makeDesignDatabase(dir.file("VESK.DES"));
    Bridge b(dir.file("VESK.DES"));
    const std::string tooLong = "\x82\x23" "x";
    auto with = [](xrt::CallRoutine r, std::vector<xrt::Value> more) {
        std::vector<xrt::Value> args = {T("xxx")};
        args.insert(args.end(), more.begin(), more.end());
        call(r, args);
        return args[0].text;
    };
    // 78 characters reach the manager, which has no such set.
    EXPECT_EQ(with(DMSFFM, {T(std::string(78, 'A'))}), "005");
    EXPECT_EQ(with(DMSFFM, {T(std::string(79, 'A'))}), tooLong);
    EXPECT_EQ(with(DMSFFM, {T(std::string(200, 'A'))}), tooLong);
    EXPECT_EQ(with(DMSGFM, {T(std::string(79, 'A')), T("data")}), tooLong);
    EXPECT_EQ(with(DMSFMSK, {T("LDSDIAGS"), T(std::string(79, 'K'))}), tooLong);
    EXPECT_EQ(with(DMSFMSK, {T(std::string(79, 'S')), T("ORDERS")}), tooLong);
    EXPECT_EQ(with(DMSFMSK, {T("LDSDIAGS"), T(std::string(78, 'K'))}), "255");
    // A missing name or key, or a number in its place, sends nothing either.
    EXPECT_EQ(with(DMSFFM, {}), tooLong);
    EXPECT_EQ(with(DMSFFM, {N(1)}), tooLong);
    EXPECT_EQ(with(DMSFMSK, {T("LDSDIAGS")}), tooLong);
    // A status text shorter than two characters is cut; none at all is no fault.
    std::vector<xrt::Value> one = {T("x"), T(std::string(79, 'A'))};
    call(DMSFFM, one);
    EXPECT_EQ(one[0].text, "\x82");
    std::vector<xrt::Value> none;
    call(DMSFFM, none);
    std::vector<xrt::Value> numberFirst = {N(5), T("LDSDIAGS")};
    call(DMSFFM, numberFirst);
    EXPECT_EQ(numberFirst[0].number, 5);
}
