#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "AppProcess.h"

class CanSlaveAppDataSig;
class EventSignal;
class RemoteTorvilanCommandSig;
class TorvilanSSVSignal;
class TotabSignal;

// The solvent selection valve of the module, the process "TorvilanSSV": two selectors, A and B, each
// connecting solvent channel 0 or 1. It keeps the set points (parameters "SSVA" and "SSVB"), commands
// the valve electronics (CAN-slave group 128) one message at a time, runs the valve's start-up (both
// selectors initialised, then driven to their set points), reports the confirmed positions (queries,
// position events, an SSVUpdateSignal to the main) and arbitrates between the module and a remote partner
// that locks the valve through the module's remote service. The purge pump asks it for a temporary switch
// before a purge.
//
// One process, made and started by the module's main, which ends and deletes it; everything runs on its
// own thread.
class TorvilanSSV : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 128;
    static constexpr uint8_t CMD_SSV_INIT = 0;
    static constexpr uint8_t CMD_SSV_SELECT = 1;
    static constexpr uint8_t CMD_SSV_OVERCURRENT = 2;
    static constexpr uint8_t UNKNOWN_POSITION = 2;

    // Arbitration states.
    static constexpr int32_t NOT_PRESENT = 0;
    static constexpr int32_t REMOTE_ALLOWED = 1;
    static constexpr int32_t REMOTE_NOT_ALLOWED = 2;
    static constexpr int32_t REMOTE_LOCKED = 3;

    TorvilanSSV();
    ~TorvilanSSV() override;

    void sigHandler(SigBase* signal) override;
    void DefaultHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    static const char* stateName(int32_t state);

private:
    void onSlaveConnected();
    void sendMessage(uint8_t command, uint8_t selector, uint8_t channel);
    void receiveMessage(CanSlaveAppDataSig* signal);
    void receiveWhileLocked(uint8_t command, uint8_t selector, uint8_t channel, uint8_t present);
    void receiveWhileUnlocked(uint8_t command, uint8_t selector, uint8_t channel, uint8_t present);
    void updateActualPosition(uint8_t valve, uint8_t channel);
    void sigHandler(TotabSignal* command);
    void onInternalEvent(const EventSignal& event);
    void onRemoteCommand(RemoteTorvilanCommandSig* command);
    void onSwitchRequest(TorvilanSSVSignal* request);
    void checkState();
    void changeState(int32_t newState, const std::string& reason);
    void selectSetpoints();
    void toRemoteService(SigBase* signal) const;
    void dropPending();

    int32_t mCanSlaveProxyPid = -1;
    bool mInitError = false;
    bool mOvercurrentError = false;
    bool mStartupDone = false;
    uint8_t mSetpointA = 0;
    uint8_t mSetpointB = 0;
    uint8_t mActualA = UNKNOWN_POSITION;
    uint8_t mActualB = UNKNOWN_POSITION;
    std::deque<CanSlaveAppDataSig*> mSendQueue;
    RemoteTorvilanCommandSig* mpRemoteCommandSig = nullptr;
    int32_t mRemoteServicePid = -1;
    int32_t mMainPid = -1;
    std::string mLockHolder;
    bool mMessagePending = false;
    RemoteTorvilanCommandSig* mpRemoteLockSig = nullptr;
    RemoteTorvilanCommandSig* mpRemoteUnlockSig = nullptr;
    bool mRemoteLockRequest = false;
    bool mRemoteUnlockRequest = false;
    int32_t mState = REMOTE_ALLOWED;
    bool mPresent = true;
    TorvilanSSVSignal* mpSwitchRequestSig = nullptr;
};
