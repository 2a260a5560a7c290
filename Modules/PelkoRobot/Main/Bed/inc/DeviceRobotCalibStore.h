#pragma once

#include "BedDevice.h"
#include "RCSDDB.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CARegEntry;
class ODFObject_PelkoRobotCalib;
class ODF_LocalObjectContainer;
class SigBase;
struct CMR;

// The store of the robot calibration: the measured reference marks of the bed's seven calibration
// domains, in four slots per domain, one per origin of the data. Slots 0 ("Perm/Service") and 1
// ("Perm/On-the-fly") are kept in the settings registry through their object containers; slots 2 and 3
// live while the module runs. A new record replaces a stored one only when its id is newer and the
// update mode's rule on the counts of measured marks allows it. All its work is done through direct
// calls on the thread of its host, the robot's device process; the shell's dump is made there too. The
// one instance is made on first use.
class DeviceRobotCalibStore : public BedDevice
{
public:
    static constexpr int32_t DOMAIN_COUNT = 7;
    static constexpr int32_t SLOT_COUNT = 4;

    static DeviceRobotCalibStore* instance();
    ~DeviceRobotCalibStore() override;

    // The key of a slot: "RMD_" + KB + KD + "_SVC_PER", "_OTF_PER", "_DEF_B_TMP" or "_DEF_TMP".
    static std::string slotKey(int32_t KB, int32_t KD, int32_t slot);

    // The (KB, KD) of the seven domains, in the store's order.
    std::vector<std::pair<int32_t, int32_t>> domainKeys() const;
    // Copies out the slot of the origin (3 for an origin outside 0 to 3), first refreshed from its
    // container; answers whether it holds data (false for a pair that names no domain).
    bool getRCSDDB(int32_t KB, int32_t KD, int32_t origin, RCSDDB& out);
    // Stores the record in the slot when the mode's rule and a newer id allow it; answers whether it did.
    // Modes: 0 more measured marks than stored, 1 at least as many, 2 two or more, 3 one or more, any
    // other always (each also needs a newer id).
    bool updateRCSDDB(int32_t KB, int32_t KD, int32_t origin, int32_t mode, const RCSDDB& record);
    // Whether a record was refused since the last call because its slot's registry file could not be
    // written; clears the answer.
    bool takeUnwritten();
    // The first record with the PID in slots 0 to 3: its origin, combined index and copy.
    bool findPoint(int32_t KB, int32_t KD, int32_t PID, int32_t& origin, int32_t& index, CMR& out);
    // The dump of one domain, or the table of all seven when (base, domain) names none.
    std::string printState(int32_t base, int32_t domain);

    void initPhase2(InitSignal* signal) override;
    void initPhase3(InitSignal* signal) override;

protected:
    // An action is completed at once with RE_DEPENDENT_ACTION_FAILED: the store runs no jobs.
    void doAction(uint32_t channel, bool abortRequested) override;
    void receiveSignal(SigBase* signal) override;

private:
    struct Slot
    {
        std::string key;
        CARegEntry* entry = nullptr;
        std::unique_ptr<ODF_LocalObjectContainer> container;
        RCSDDB record;
    };
    struct Domain
    {
        int32_t KB = 0;
        int32_t KD = 0;
        std::array<Slot, SLOT_COUNT> slots;
    };

    DeviceRobotCalibStore();

    Domain* findDomain(int32_t KB, int32_t KD);
    // Fresh, empty slots, as at every start.
    void resetDomains();
    // The slots' object containers, made at INIT phase 2 of every start; until then nothing is stored.
    void makeContainers();
    // Takes the container's object into the slot when it is one the slot has not taken yet (or always);
    // a slot whose container holds none is left as it is.
    void loadSlot(Domain& domain, Slot& slot, bool always);
    void loadFromObject(const Domain& domain, Slot& slot, const ODFObject_PelkoRobotCalib& object);
    bool storeSlot(Domain& domain, int32_t origin, const RCSDDB& record);
    std::string domainState(Domain& domain);
    std::string tableState();

    std::array<Domain, DOMAIN_COUNT> domains;
    bool unwritten = false;
};
