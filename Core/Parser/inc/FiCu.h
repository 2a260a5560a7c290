#pragma once

#include <cstdint>
#include <deque>

#include "CuBase.h"
#include "FileTransfer.h"
#include "SignalHandle.h"

class FiCuProcess;
class SWWatchdogLink;
class TavokSig;

// One FI socket of a controller: the file transfer of the socket over its one out buffer. A received
// unit is confirmed at once and answered with one unit (or gives its buffer back at once); units that
// arrive while the buffer is away wait in order.
//
// Threads: runs on the thread of its FiCuProcess.
class FiCu : public CuBase
{
public:
    FiCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
         int32_t outBuffers, FiCuProcess* process);
    // Ends a running transfer.
    ~FiCu() override;

    void handle(TavokSig* signal) override;
    // Looks the software watchdog up.
    void onOpen() override;
    // Drops the waiting units.
    void onClose() override;

    // The watchdog of the file-transfer units, shared by all of them.
    static SWWatchdogLink& watchdog();

private:
    void handleIndication(SignalHandle<TavokSig> unit);

    std::deque<SignalHandle<TavokSig>> waitingUnits;
    FiCuProcess* process;
    int32_t mOutBuffers;
    FileTransfer transfer;
};
