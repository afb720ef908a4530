// The network-model engine of the database manager stand-in: it carries out
// the numbered commands on a design database held by a Storage, keeping the
// currency (current record, each set's current owner and member, save slots)
// in memory. One Engine serves one program run.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbms/Storage.h"
#include "dmlcontract/contract.h"

namespace dbms {

class Engine {
public:
    explicit Engine(std::unique_ptr<Storage> storage);

    // Carries out one command and returns its status.
    uint16_t execute(uint16_t code, const CommandArgs& args);

    Storage& storage() { return *storage_; }
    const Schema& schema() const { return storage_->schema(); }

    // The end of the run: commit (normal end) or roll back, and let go of the file.
    void finish(bool commitChanges);

private:
    struct SetCurrency {
        bool hasOwner = false;      // system sets: always, with owner SYSTEM
        DbKey owner = SYSTEM;
        DbKey member = NO_RECORD;   // the current member, or none
        bool pending = false;       // the member is not connected in the occurrence
        std::string pos;            // the member's place, when it is connected
    };

    // The record that owns the set's current occurrence; none for the system
    // or when the set has no current owner.
    static DbKey ownerRecord(const SetCurrency& c) { return c.hasOwner ? c.owner : NO_RECORD; }

    // Arguments.
    uint16_t splitName(const CommandArgs& a, bool pair, std::string& first, std::string& second);
    uint16_t setArg(const CommandArgs& a, int& set);
    uint16_t setPairArg(const CommandArgs& a, int& set1, int& set2);
    uint16_t fieldSetArg(const CommandArgs& a, std::string& field, int& set);
    uint16_t slotArg(const CommandArgs& a, int& slot, bool allowZero = false);

    // Records.
    const RecordType& typeOf(DbKey k) const;
    bool load(DbKey k, std::string& image);
    uint16_t checkImage(const RecordType& r, const uint8_t* data, uint16_t size);
    uint16_t replace(DbKey k, const std::string& image);
    uint16_t getField(DbKey k, const std::string& field, const CommandArgs& a);
    uint16_t putField(DbKey k, const std::string& field, const CommandArgs& a);
    uint16_t getRecord(DbKey k, const CommandArgs& a);
    uint16_t putRecord(DbKey k, const CommandArgs& a);
    void erase(DbKey k);

    // Sets.
    std::string keyOf(const SetType& s, int type, const uint8_t* image) const;
    bool keyFromValue(const SetType& s, const CommandArgs& a, std::string& key, uint16_t& st) const;
    bool keyTaken(int set, DbKey owner, const std::string& key, DbKey except);
    std::string insertionPos(int set, DbKey owner, bool afterCurrent);
    std::string renumber(int set, DbKey owner, const std::string& after);
    uint16_t connect(int set, DbKey owner, DbKey rec, const std::string& image, bool afterCurrent);
    bool membershipIn(int set, DbKey rec, DbKey owner, std::string& pos);
    void makeMember(int set, DbKey rec, bool& isMember);
    uint16_t ownerThenFirst(int set, DbKey owner);
    void detachCurrent(int set);
    uint16_t removeAndNext(int set);

    // Commands.
    uint16_t reached(int set, const Member& m);
    uint16_t find(int code, const CommandArgs& a);
    uint16_t findByKey(const CommandArgs& a);
    uint16_t findByField(const CommandArgs& a);
    uint16_t store(const CommandArgs& a);
    uint16_t connectCurrent(const CommandArgs& a);
    uint16_t connectMember(const CommandArgs& a);
    uint16_t memberFrom(int code, const CommandArgs& a);
    uint16_t ownerFrom(int code, const CommandArgs& a);
    uint16_t slots(int code, const CommandArgs& a);
    uint16_t dispatch(uint16_t code, const CommandArgs& a);

    std::unique_ptr<Storage> storage_;
    DbKey current_ = NO_RECORD;
    std::vector<SetCurrency> sets_;
    std::array<DbKey, 256> slots_{};
    int lastSet_ = -1;   // the set the last command reached a record through
};

}  // namespace dbms
