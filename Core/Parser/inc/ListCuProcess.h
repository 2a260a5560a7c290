#pragma once

#include <cstdint>

#include "CuProcess.h"
#include "ListSignalHandler.h"

class DeInitSignal;
class InitSignal;
class ListSignal;
class TotabSignal;

// The process "ListCuProcess" of a block: takes the instruction LIST, builds the list request, lets
// the producers fill it one job after the other and sends the finished answer on every LI socket of
// the controller that asked. It also keeps the listing keywords that the producers of its block
// declare, and passes events on to the method-data service.
//
// Threads: its handlers run on its own thread; RegisterListing of other threads reaches it through its
// queue.
class ListCuProcess : public CuProcess
{
public:
    static constexpr int32_t TOKEN_LIST = 0x3138;
    static constexpr int32_t REPLY_NOT_OPEN = 105;
    static constexpr int32_t REPLY_NO_JOB = 501;
    static constexpr int32_t MAX_OUTSTANDING = 255;
    // The smallest out size in which a message can be built.
    static constexpr uint16_t MIN_OUT_SIZE = 40;

    // Enters itself as the list process of its block.
    ListCuProcess();
    // Ends the thread, then leaves the block's entry.
    ~ListCuProcess() override;

    void sigHandler(SigBase* signal) override;
    // The handler's producers, the method-data service (phase 1), the LIST row (phase 2).
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    bool acceptBufferSizes(uint16_t outSize, uint16_t inSize) override;
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;

    // Sends the list on every open LI socket of the controller.
    void deliverList(const ListSignal& signal, int32_t controllerId);

private:
    void onTotab(TotabSignal* command);
    void onListSignal(ListSignal* signal);

    ListSignalHandler handler;
    int32_t methodDataPid = 0;
};
