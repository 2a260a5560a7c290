#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "AppProcess.h"
#include "SignalHandle.h"

class ConnectSig;
class DisconnectSig;
class PositionClusterClientSignal;
class RemotePartnerList;
class RemoteValvePositionSig;
class ServiceInfoSig;
class SyncSignal;
class TotabSignal;

// The position-cluster client of a valve, "ValvePathClient", "ValvePath1Client" or "ValvePath2Client" by
// valve index. With a partner list ("DVPM") it makes its valve the master of a cluster: it connects to
// the "ValvePath" service of every partner valve and of its own valve, and carries out each new target
// of the master in two steps, prepare and request, aborting when a member reports an error. It keeps the
// cluster's not-ready condition while a partner is not connected.
//
// One process; every member is touched by its own thread only (the set-up call before the start aside).
class PositionClusterClient : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 0;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t MAX_PARTNERS = 5;

    explicit PositionClusterClient(int32_t valveIndex);
    ~PositionClusterClient() override;

    static const char* processName(int32_t valveIndex);

    // Before the start: the not-ready number, a kept id and the two ids of the cluster's filter.
    void setClusterEventIds(int32_t a, int32_t b, int32_t c, int32_t d);

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    struct SwitchRequest
    {
        uint8_t value = 0;
        bool isPath = false;
        SignalHandle<SyncSignal> sync;
    };
    struct Member
    {
        bool waiting = false;
        bool ok = false;
    };

    void setUpEventControl(int32_t eventControllerPid);
    void handleCommand(TotabSignal& command);
    // Checks and takes the partner list of the command, which is then answered; false while it waits for
    // the valve's answer whether it may become master.
    bool setPartnerList(TotabSignal& command);
    void takeList(TotabSignal& command);
    void takeHeldLists();
    void onMasterAnswer(bool accepted);
    void onServiceInfo(const ServiceInfoSig& info);
    void onConnect(const ConnectSig& answer);
    void onDisconnect(const DisconnectSig& notice);
    void onMemberReply(const RemoteValvePositionSig& reply);
    void onTarget(PositionClusterClientSignal& target);

    std::set<std::string> requiredPartners() const;
    void comparePartnerLists();
    void checkAllPartnersConnected();
    void copySwitchingPartners();
    void sendToSwitchingPartners(int32_t event, uint8_t value);
    void checkSwitchingPartners();
    void finishFrontRequest();
    int32_t frontEvent(int32_t positionEvent) const;
    std::string listWithoutOwn(const std::set<std::string>& keys) const;

    bool eventControlConfigured = false;
    int32_t clusterEventIds[4] = {};
    const int32_t index;
    int32_t remotePid = -1;
    int32_t valvePid = -1;
    std::string ownKey;
    bool allPartnersConnected = true;
    std::unique_ptr<RemotePartnerList> partnerList;
    std::set<std::string> possiblePartners;
    std::map<std::string, uint16_t> mConnectedPartners;
    std::deque<SwitchRequest> switchRequests;
    int32_t switchState = 0;
    std::map<uint16_t, Member> switchingPartners;
    // The partner-list commands in their order; the first may wait for the valve's answer.
    std::deque<SignalHandle<TotabSignal>> heldLists;
};
