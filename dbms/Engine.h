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

    // The end of the run: commit (normal end) or roll back, and let go of the
    // file. False when that failed; the message is storage().endError().
    bool finish(bool commitChanges);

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

    // Records: a record's data or one field copied out to the caller's buffer
    // or in from it.
    const RecordType& typeOf(DbKey k) const;
    bool load(DbKey k, std::string& image);
    bool sound(DbKey k) { return load(k, probe_); }
    uint16_t checkImage(const RecordType& r, const uint8_t* data, uint16_t size);
    uint16_t replace(DbKey k, const std::string& image);
    uint16_t fieldOut(DbKey k, const std::string& field, const CommandArgs& a);
    uint16_t fieldIn(DbKey k, const std::string& field, const CommandArgs& a);
    uint16_t recordOut(DbKey k, const CommandArgs& a);
    uint16_t recordIn(DbKey k, const CommandArgs& a);
    uint16_t erase(DbKey k);

    // Sets.
    std::string keyOf(const SetType& s, int type, const uint8_t* image) const;
    bool keyFromValue(const SetType& s, const CommandArgs& a, std::string& key, uint16_t& st) const;
    bool keyTaken(int set, DbKey owner, const std::string& key, DbKey except);
    std::string insertionPos(int set, DbKey owner, bool afterCurrent);
    void relabelAfter(int set, DbKey owner, const std::string& after);
    void spreadAll(int set, DbKey owner);
    void relabel(int set, DbKey owner, const std::string& after, const std::vector<Member>& rows,
                 uint64_t base, uint64_t g);
    uint16_t connect(int set, DbKey owner, DbKey rec, const std::string& image, bool afterCurrent);
    uint16_t makeMember(int set, DbKey rec);
    uint16_t ownerThenFirst(int set, DbKey owner);
    void detachCurrent(int set);
    uint16_t removeAndNext(int set);

    // Command helpers.
    enum class Step { First, Last, Next, Prior };
    enum class Role { Member, Owner };
    SetCurrency* namedSet(const CommandArgs& a, int& set, uint16_t& st);
    uint16_t slotRecord(const CommandArgs& a, DbKey& r);
    uint16_t reached(int set, const Member& m);
    uint16_t find(Step step, const CommandArgs& a);
    uint16_t setRecord(Role role, bool get, const CommandArgs& a);
    uint16_t setField(Role role, bool get, const CommandArgs& a);
    uint16_t currentField(bool get, const CommandArgs& a);
    uint16_t memberFrom(Role role, const CommandArgs& a);
    uint16_t ownerFrom(Role role, const CommandArgs& a);
    uint16_t saveFromSet(Role role, const CommandArgs& a);

    // The commands, one each, in code order (the command table of the
    // interface): DML_SETSLOTLEVEL ... DML_TESTSLOT.
    uint16_t setSlotLevel(const CommandArgs& a);
    uint16_t sameAsSlot(const CommandArgs& a);
    uint16_t storeRecord(const CommandArgs& a);
    uint16_t abort(const CommandArgs& a);
    uint16_t eraseCurrent(const CommandArgs& a);
    uint16_t eraseMember(const CommandArgs& a);
    uint16_t findFirst(const CommandArgs& a);       // FFM
    uint16_t findLast(const CommandArgs& a);
    uint16_t findByField(const CommandArgs& a);
    uint16_t findByKey(const CommandArgs& a);       // FMSK
    uint16_t findNext(const CommandArgs& a);        // FNM
    uint16_t findPrior(const CommandArgs& a);       // FPM
    uint16_t getMember(const CommandArgs& a);       // GETM
    uint16_t getOwner(const CommandArgs& a);
    uint16_t getField(const CommandArgs& a);
    uint16_t getMemberField(const CommandArgs& a);  // GFM
    uint16_t getOwnerField(const CommandArgs& a);   // GFO
    uint16_t countMembers(const CommandArgs& a);
    uint16_t connectCurrent(const CommandArgs& a);
    uint16_t connectMember(const CommandArgs& a);
    uint16_t putField(const CommandArgs& a);
    uint16_t putMemberField(const CommandArgs& a);
    uint16_t putOwnerField(const CommandArgs& a);
    uint16_t putRecord(const CommandArgs& a);
    uint16_t putMember(const CommandArgs& a);
    uint16_t putOwner(const CommandArgs& a);
    uint16_t removeMember(const CommandArgs& a);
    uint16_t detachMember(const CommandArgs& a);
    uint16_t removeAll(const CommandArgs& a);
    uint16_t unlinkMember(const CommandArgs& a);
    uint16_t selectMember(const CommandArgs& a);
    uint16_t selectOwner(const CommandArgs& a);
    uint16_t restoreCurrent(const CommandArgs& a);
    uint16_t setMember(const CommandArgs& a);
    uint16_t isMember(const CommandArgs& a);
    uint16_t memberFromMember(const CommandArgs& a);  // SMM
    uint16_t clearMember(const CommandArgs& a);
    uint16_t memberFromOwner(const CommandArgs& a);   // SMO
    uint16_t restoreMember(const CommandArgs& a);
    uint16_t setOwner(const CommandArgs& a);
    uint16_t ownerFromMember(const CommandArgs& a);   // SOM
    uint16_t ownerFromOwner(const CommandArgs& a);
    uint16_t restoreOwner(const CommandArgs& a);
    uint16_t saveCurrent(const CommandArgs& a);
    uint16_t saveMember(const CommandArgs& a);
    uint16_t saveOwner(const CommandArgs& a);
    uint16_t hasMember(const CommandArgs& a);
    uint16_t testSlot(const CommandArgs& a);

    // The command table: the command of each code, none for a code the manager
    // does not carry out.
    using Command = uint16_t (Engine::*)(const CommandArgs&);
    using CommandTable = std::array<Command, C_TESTSLOT + 1>;
    static CommandTable commandTable();
    uint16_t dispatch(uint16_t code, const CommandArgs& a);

    // The member of an insertion-ordered set this run placed last, per set.
    struct Placed {
        DbKey owner = NO_RECORD;
        std::string pos;
    };

    void resetCurrency();

    std::unique_ptr<Storage> storage_;
    std::vector<Placed> placed_;
    std::string image_;   // the record a get copies from
    std::string probe_;   // a record read to see that it is sound
    // Names as commands gave them, resolved: a set, two sets, a field and a set.
    enum class NameKind { None, Set, SetPair, FieldSet };
    struct NameSeen {
        std::string given;
        NameKind kind = NameKind::None;
        int set1 = -1, set2 = -1;
        std::string field;
    };
    const NameSeen* seen(const CommandArgs& a, NameKind kind) const;
    void remember(const CommandArgs& a, NameKind kind, int set1, int set2, const std::string& field);
    std::array<NameSeen, 32> names_{};
    size_t nextName_ = 0;
    // Per record type, the sets a store of it joins by itself, in set order.
    std::vector<std::vector<int>> automaticSets_;
    DbKey current_ = NO_RECORD;
    std::vector<SetCurrency> sets_;
    std::array<DbKey, 256> slots_{};
    int lastSet_ = -1;   // the set the last command reached a record through
};

}  // namespace dbms
