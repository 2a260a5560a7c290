#pragma once

#include <cstdint>
#include <memory>

#include "CuProcess.h"

class CanSlaveUpdater;
class FwUpdateHandle;
class TotabSignal;
class VeltoBibop;

// The LOAD command unit "LD": a controller streams an update image through it, and each received buffer
// goes, in order, to the core's updater and is confirmed only once the updater has parsed it. In the
// module's own core (local) the updater is the firmware-update process and the boot-programming
// commands reach the bus device; in a hosted slave's core it is the slave updater and those commands
// are refused. Answers the five "LOAD:" commands.
//
// Runs on its own thread; while the updater parses a buffer the unit answers nothing else.
class LoadCuProcess : public CuProcess
{
public:
    // The status of a boot-programming operation that failed.
    static constexpr int32_t REPLY_BUS_FAILED = 751;
    static constexpr int32_t REPLY_NOT_ON_THIS_CORE = 506;
    // The boot-programming message that switches the device to its transferred firmware.
    static constexpr uint8_t BOOT_TRANSFER_COMMAND = 144;

    // Panics "LoadCuProcess: hunting DynamicMiscBase failed" without the core's "DynamicMiscBase".
    explicit LoadCuProcess(bool local);
    ~LoadCuProcess() override;

    void sigHandler(SigBase* signal) override;
    // Phase 2: the commands.
    void DefaultInitHandler(InitSignal* signal) override;
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;

    int32_t getUpdaterPid() const { return updaterPid; }

private:
    void handleCommand(TotabSignal* signal);
    // A boot-programming command of the local unit: status 0 acknowledged, else 751.
    void runOnDevice(TotabSignal* signal, int status);
    int bootTransfer();

    std::unique_ptr<FwUpdateHandle> updateHandle;
    int32_t updaterPid = -1;
    VeltoBibop* bibop = nullptr;
    std::unique_ptr<CanSlaveUpdater> slaveUpdater;
    bool local;
};
