#pragma once

#include "OpSeqDeviceGeneric.h"

#include <cstdint>

class ConcurrTrnspAct_Allocate;
class DeviceConcurrentTransport;

// The device that runs the allocation jobs of the concurrent transport and its allocation commands, on a
// channel of its own, so that allocating and releasing the robot never waits behind a transport job. The
// allocation state is the concurrent transport's; this device only drives it.
//
// Threads: runs on the host process of both devices; the allocation state has no lock.
class DeviceConcurrentTransportAllocation : public OpSeqDeviceGeneric
{
public:
    static constexpr const char* DEVICE_NAME = "DeviceConcurrentTransportAllocation";
    // The allocation commands.
    enum : int32_t
    {
        TOKEN_ALLOC_QUERY = 17400,
        TOKEN_ALLOC = 17401,
        TOKEN_DEALLOC = 17402,
        TOKEN_CLIENT_ID_QUERY = 17408,
        TOKEN_ALLOC_QUERY_LONG = 17409,
        TOKEN_ALLOC_RESET = 17410,
    };

    static DeviceConcurrentTransportAllocation& instance();
    ~DeviceConcurrentTransportAllocation() override;

    bool handleTotabSignal(TotabSignal* signal) override;
    void handleEvent(EventSignal* signal) override;
    // Unlike the transport's jobs, allocations do not join the system abort.
    void abortStart() override;
    void abortDone() override;
    void doAction(uint32_t channel, bool abortRequested) override;
    // A command's allocation job that comes back: the command-handle stack and the answer.
    void sigHandler(OpSeqAction* action) override;
    void finishAction(int32_t resultCode, uint32_t channel) override;

private:
    DeviceConcurrentTransportAllocation();

    void actionAllocation(ConcurrTrnspAct_Allocate& action, uint32_t channel);
    // Runs the command's allocation job; the command is answered when it comes back.
    void startCommandJob(TotabSignal* command, ConcurrTrnspAct_Allocate* action);
    void answerCommandJob(ConcurrTrnspAct_Allocate& action);

    DeviceConcurrentTransport& transport;
};
