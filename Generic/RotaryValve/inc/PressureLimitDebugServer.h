#pragma once

#include <cstdint>
#include <random>
#include <set>

#include "AppProcess.h"

class RemotePressLimitEventWrapperSig;
class TimeOverSignal;

// A stand-in partner of pressure-limit clusters for a bus without flow-delivering modules: it offers
// "HighPressLimit" itself, accepts every cluster, traces every event and answers each request to reduce
// the flow with a flow-done 10 to 25 whole seconds later, while the cluster is still connected.
//
// One process; its members are touched by its own thread only.
class PressureLimitDebugServer : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    explicit PressureLimitDebugServer(int32_t remotePid);
    ~PressureLimitDebugServer() override;

    // Registers the service once the thread runs.
    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;

private:
    void onEvent(const RemotePressLimitEventWrapperSig& event);
    void onTimer(const TimeOverSignal& expiry);

    const int32_t mRemotePid;
    std::set<uint16_t> mClients;
    std::minstd_rand mRandom;
};
