#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "FractionCollector.h"

class FCClusterRemoteSig;
class FractionTrigger;
class SigBase;

// This collector's part in a cluster of fraction collectors: its role (unclustered, master or slave),
// the members (on the master), its master (on a slave), the active member, the recovery flag and the
// cluster valve. Members talk through cluster events sent to the remote broker on their "FC_Cluster"
// connections. Used on the thread of its device's process.
class FractionCollectionCluster
{
public:
    static constexpr int32_t UNCLUSTERED = 0;
    static constexpr int32_t MASTER = 1;
    static constexpr int32_t SLAVE = 2;
    // Activity kinds reported to the hardware interface.
    static constexpr int32_t FC_INACTIVE_WO_FLOW = 0;
    static constexpr int32_t FC_INACTIVE_W_FLOW = 1;
    static constexpr int32_t FC_ACTIVE = 2;
    // Cluster events.
    static constexpr int32_t EVENT_INACTIVE = 0;
    static constexpr int32_t EVENT_ACTIVE = 1;
    static constexpr int32_t EVENT_MEMBER_NUMBER = 2;
    static constexpr int32_t EVENT_SWITCH_ACTIVITY = 3;
    static constexpr int32_t EVENT_OVERFILL = 4;
    static constexpr int32_t EVENT_RECOVERY_ON = 7;
    static constexpr int32_t EVENT_RECOVERY_OFF = 8;
    static constexpr int32_t REPLY_REFUSED = 502;
    static constexpr int32_t REPLY_SLAVE_REFUSED = 3633;
    static constexpr int32_t REPLY_MASTER_REFUSED = 3634;
    static constexpr int32_t REPLY_INVALID_MEMBER = 3635;

    // runTime gives the run time, seconds, for the activity reports.
    explicit FractionCollectionCluster(std::function<double()> runTime = {});
    ~FractionCollectionCluster();
    FractionCollectionCluster(const FractionCollectionCluster&) = delete;
    FractionCollectionCluster& operator=(const FractionCollectionCluster&) = delete;

    // The processes "Parser", "Remote" and "FractionCollectionProcess" (-1 while unknown).
    void setPartners(int32_t parser, int32_t remote, int32_t fcProcess);
    // Registers the role and recovery machines with the event controller (none: -1), offers
    // "FC_Cluster", makes this collector unclustered and active and listens to "FC_Broadcast".
    void registerCluster(int32_t controllerPid);
    void setOwnCollectorName(const std::string& name) { own.setName(name); }

    // The client side towards other members' "FC_Cluster" services.
    int32_t masterRequestToBecomeClusterMaster(const std::string& serviceName, int32_t serverIndex);
    void masterAddNewSlaveToClusterMap(const std::string& serverName, int32_t serverIndex, uint16_t rsId);
    void masterRemoveSlaveByRSId(uint16_t rsId);
    void masterRemoveMeFromClusterMap();
    // The server side: a master connected to this collector's "FC_Cluster", or went away.
    int32_t slaveConnectFCMaster(const std::string& clientName, uint16_t rsId);
    bool slaveDisconnectFCMaster(uint16_t rsId);

    // A received cluster signal (the caller keeps it): 0; events answer their reply code.
    int32_t handleFCClusterRemoteSig(const FCClusterRemoteSig& signal);
    int32_t handleRemoteEventSig(const FCClusterRemoteSig& signal);

    void setActiveClusterMember(int32_t memberNumber);
    int32_t requestActiveClusterMember(int32_t memberNumber);
    // The active member's number; on a slave -1 when it is the active one, else -2.
    int32_t getActiveClusterMemberCode() const;
    bool switchActivityToNextClusterMember();
    bool doIBecomeActive() const;

    void becameRecoveryFractionCollector(bool notifyOthers);
    void stopBeingRecoveryFractionCollector(bool notifyOthers);
    void announceRecoveryState();

    // Begin and end of a fraction to every collector, unless this one is a recovery collector; the
    // counter travels as 0 above 65535.
    void sendBeginOfFractionToAll(int32_t fractionCounter);
    void sendEndOfFractionToAll(bool beginRecovery);
    // What another collector's begin or end of fraction asks of this one, a recovery collector that is
    // active: the trigger that ends or begins its recovery fraction (the caller takes it), else null.
    FractionTrigger* receivedRemoteEventBeginOfFraction(int32_t fractionCounter) const;
    FractionTrigger* receivedRemoteEventEndOfFraction(bool beginRecovery) const;
    void sendOverfillEventToCluster();

    void setClusterValveConnected(uint16_t rsId, int32_t kind, const std::string& service, const std::string& server,
                                  int32_t index);
    void removeClusterValve();
    bool isClusterValveConnected() const { return valveConnected; }
    int32_t switchClusterValve(int32_t position);

    void masterSendEventToSlave(int32_t memberNumber, int32_t event, int32_t param1);
    void slaveSendEventToMaster(int32_t event, int32_t param1);

    int32_t setTopology(int32_t value);
    int32_t getTopology() const { return topology; }
    int32_t getClusterState() const { return clusterState; }
    int32_t getMyClusterMemberNumber() const { return own.getMemberNumber(); }
    bool isActive() const { return own.getActivity() == FractionCollector::ACTIVE; }
    bool isMaster() const { return clusterState == MASTER; }
    bool isRecoveryFractionCollector() const { return own.hasUsageFlag(FractionCollector::RECOVERY_FC); }
    bool isClusterMember(int32_t memberNumber) const { return members.count(memberNumber) != 0; }
    int32_t getNumberOfClusterMembers() const;
    std::string getMyName() const { return own.getName(); }
    // The dump of "FracCol_Cluster()".
    std::string toString() const;

private:
    void setMyClusterState(int32_t state);
    void setMyClusterMemberNumber(int32_t number);
    void sendActivitySigToHWProcess();
    int32_t masterReceivedRemoteEventSig(int32_t event, int32_t param1);
    int32_t slaveReceivedRemoteEventSig(int32_t event, int32_t param1);
    void masterSendActivityEventToAllSlaves(int32_t active);
    void masterSendEventToAllSlaves(int32_t event, int32_t param1);
    void sendEvent(uint16_t rsId, int32_t event, int32_t param1);
    // A local signal to the own process (taken).
    void sendToOwnProcess(SigBase* signal) const;
    void applyRecoveryState(int32_t event, bool notifyOthers);
    void masterClearClusterMap();

    uint16_t valveRSId = 0;
    int32_t valveKind = 0;
    std::string valveService;
    std::string valveServer;
    int32_t valveIndex = 0;
    int32_t valvePosition = 0;
    bool valveConnected = false;
    FractionCollector own{"", 0, 0, 0};
    int32_t clusterState = UNCLUSTERED;
    int32_t mActiveClusterMember = 0;
    std::map<int32_t, std::unique_ptr<FractionCollector>> members;
    std::unique_ptr<FractionCollector> master;
    int32_t topology = 1;
    int32_t parserPid = -1;
    int32_t remotePid = -1;
    int32_t fcProcessPid = -1;
    std::function<double()> runTime;
};
