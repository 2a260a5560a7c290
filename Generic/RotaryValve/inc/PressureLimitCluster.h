#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "AppProcess.h"
#include "SignalHandle.h"

class ConnectSig;
class DisconnectSig;
class PressureLimitSignal;
class PressureLimitDebugServer;
class RemotePartnerList;
class RemotePressLimitEventWrapperSig;
class ServiceInfoSig;
class TotabSignal;

// The pressure-limit cluster of one valve: it couples the valve with the modules that deliver flow
// through it (partners offering "HighPressLimit"). It tells them the limit of the valve's position, asks
// them to reduce their flow before a switch and lets the switch start only when every asked partner has
// confirmed, then lets them restore their flow and apply the new limit. While a wanted partner is not
// connected it holds the module not ready.
//
// One process per valve; its state belongs to its own thread.
class PressureLimitCluster : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 0;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t STATE_INITIAL = 0;
    static constexpr int32_t STATE_SWITCHING = 1;
    static constexpr int32_t STATE_LIMIT_SET = 2;
    static constexpr uint32_t RS_EV_SET_LIMIT = 0;
    static constexpr uint32_t RS_EV_CLEAR_LIMIT = 1;
    static constexpr uint32_t RS_EV_REDUCE_FLOW = 2;
    static constexpr uint32_t RS_EV_FLOW_DONE = 3;
    static constexpr uint32_t RS_EV_RESTORE_FLOW = 4;
    static constexpr const char* SERVICE = "HighPressLimit";

    explicit PressureLimitCluster(int32_t valveIndex);
    ~PressureLimitCluster() override;

    static const char* processName(int32_t valveIndex);

    // The not-ready number and the three filter values; must be given before the start.
    void setEventControllerParameters(int32_t notReadyNumber, int32_t filter3, int32_t filter2, int32_t filter1);

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void setUpEventControl(int32_t eventControllerPid);
    void onConnect(ConnectSig& reply);
    void onDisconnect(const DisconnectSig& notice);
    void onServiceInfo(const ServiceInfoSig& info);
    void onPartnerEvent(const RemotePressLimitEventWrapperSig& event);
    // A job of the valve (signal set, owned) or of the debug command (signal null).
    void handleJob(int32_t job, int32_t pressure, PressureLimitSignal* signal);
    void endSwitch(int32_t pressure);
    void handleCommand(TotabSignal& command);
    // Whether the debug command's job fits the cluster's state now.
    bool debugJobFits(int32_t job) const;

    std::set<std::string> wantedPartners() const;
    void comparePartnerLists();
    void addPartner(uint16_t rsid);
    void removePartner(uint16_t rsid);
    void checkAllPartnersConnected();
    void sendAllPartners(uint32_t event, int32_t pressure);
    void checkReply();
    void sendToPartner(uint16_t rsid, uint32_t event, int32_t pressure);

    bool mEventControlConfigured = false;
    int32_t mNotReadyNumber = 0;
    int32_t mFilterValue3 = 0;
    int32_t mFilterValue2 = 0;
    int32_t mFilterValue1 = 0;
    int32_t mValveIndex;
    int32_t mRemotePid = -1;
    std::unique_ptr<RemotePartnerList> mPartnerList;
    std::set<std::string> mAvailablePartners;
    std::map<std::string, uint16_t> mConnectedPartners;
    std::map<uint16_t, bool> mReducedPartner;
    // Per partner, the answers it still owes to reduce-flow requests of switches that ended before it
    // confirmed. A partner answers every request and the answer names no switch, so its next answers are
    // these late ones and confirm no later switch.
    std::map<uint16_t, uint32_t> mOwedFlowDones;
    int32_t mState = STATE_INITIAL;
    int32_t mPressure = 0;
    // The valve's switch signal while it waits for the partners; null when none or when the debug
    // command's switch waits (mOwnSwitchPending).
    SignalHandle<PressureLimitSignal> mPendingSwitch;
    bool mOwnSwitchPending = false;
    // The running switch is the debug command's.
    bool mSwitchIsOwn = false;
    bool mAllPartnersConnected = true;
    bool mPartnerCheckOff = false;
    // The non-volatile flag that starts the debug server with the next start (valve index 0 and 1).
    int32_t mDebugServerFlag = -1;
    std::unique_ptr<PressureLimitDebugServer> mDebugServer;
};
