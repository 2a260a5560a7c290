#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AppProcess.h"

class IdentityStringAnswerSig;
class RelationBuildingAnswerSig;
class NumberSharingAnswerSig;
class CanSlaveHostingQuerySignal;
class SlaveNodeNumberSig;
class SlaveTimeOutSig;
class CanSlaveHostRemovedSig;
class CanSlaveInterfaceRevisionQuerySig;
class IntervalTimer;

// The process "CanSlaveAdmin": finds the bus slaves that announce themselves, reads their identity text
// segment by segment, asks the core management whether this module hosts them, claims them with a
// relation query, has a hosted core made for each and shares that core's node number with the slave.
// One instance per program.
//
// Threads: all state belongs to the process thread; other threads reach it by signal only.
class CanSlaveAdministrator : public AppProcess
{
public:
    static constexpr int SLAVE_COUNT = 31;
    // Wait of every query, from the last query sent for any entry.
    static constexpr uint32_t REQUEST_TIMEOUT_MS = 5000;
    // The wait in use; tests shorten it (SetRequestTimeout) and put it back (ResetRequestTimeout).
    static uint32_t RequestTimeout();
    static void SetRequestTimeout(uint32_t ms);
    static void ResetRequestTimeout();
    static constexpr uint32_t TIMER_PERIOD_MS = 100;

    struct CanSlaveEntry
    {
        uint8_t status = 0;
        uint32_t slaveId = 0;
        uint32_t hostId = 0;
        uint8_t nextSegment = 0;
        std::string idString;
        std::string type;
        std::string serial;
        std::string fwRevision;
        std::string options;
        int32_t corePid = -1;
        uint8_t nodeNumber = 0;
        uint32_t wantedHostId = 0;
        std::string phase;
    };

    CanSlaveAdministrator();
    ~CanSlaveAdministrator() override;

    static CanSlaveAdministrator* GetInstance();
    // Asks the administrator to give up the hosted slave of that type and serial.
    static void RemoveSlave(const std::string& type, const std::string& serial);
    // True when duration ms have passed since start on the 32-bit millisecond tick.
    static bool timeElapsed(uint32_t start, uint32_t duration);

    void onThreadStart() override;
    void onThreadEnd() override;
    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

    const CanSlaveEntry& getEntry(int index) const { return slaves[index]; }
    // The table as forced trace lines (the shell's "CanSlaveAdminList()").
    void listSlaves() const;

private:
    void onTimer();
    void onIdentityAnswer(const IdentityStringAnswerSig& answer);
    void completeIdentity(CanSlaveEntry& entry);
    void onRelationAnswer(const RelationBuildingAnswerSig& answer);
    void onNumberSharingAnswer(const NumberSharingAnswerSig& answer);
    void onHostingAnswer(const CanSlaveHostingQuerySignal& answer);
    void onNodeNumber(const SlaveNodeNumberSig& notice, int32_t sender);
    void onSlaveTimeOut(const SlaveTimeOutSig& notice);
    void onHostRemoved(const CanSlaveHostRemovedSig& notice);
    void onRevisionQuery(CanSlaveInterfaceRevisionQuerySig* query);
    bool checkPhase(const CanSlaveEntry& entry) const;
    void report(const std::string& text) const;
    void sendQuery(SigBase* query);
    CanSlaveEntry* findById(uint32_t slaveId);
    CanSlaveEntry* findByName(const std::string& type, const std::string& serial, uint8_t statusA, uint8_t statusB);
    // A slave that this program never hosts (its identity is malformed, or no core type serves it) keeps
    // announcing itself: its entry is freed and its id remembered, so that its announcements are dropped
    // instead of starting its discovery again, whose queries would postpone the claims of all others.
    // A corrupted identity answer on the bus can make the identity of a slave that is hosted look so
    // once: a slave is refused only when two readings in a row give the same identity (true), the first
    // is only doubted and the slave read again at its next announcement.
    bool refuse(CanSlaveEntry& entry);
    bool isRefused(uint32_t slaveId) const;

    int32_t routerPid = -1;
    int32_t coreManagementPid = -1;
    int32_t staticMiscMainPid = -1;
    IntervalTimer* timer = nullptr;
    CanSlaveEntry slaves[SLAVE_COUNT];
    uint32_t lastRequestTime = 1;
    uint8_t enabled = 0;
    // Ids of the refused slaves, the oldest first; at most SLAVE_COUNT.
    std::vector<uint32_t> refusedSlaves;
    // The identity read once of each slave that it would refuse, the oldest first; at most SLAVE_COUNT.
    struct DoubtedSlave
    {
        uint32_t slaveId;
        std::string idString;
    };
    std::vector<DoubtedSlave> doubtedSlaves;
    // Whether and when "ISA-Handler: no free entry" was last said.
    bool fullTableSaid = false;
    uint32_t fullTableSaidAt = 0;
};
