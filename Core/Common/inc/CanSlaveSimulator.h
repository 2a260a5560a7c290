#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "Mutex.h"

class CanSlaveSimulatorBase;
class IntervalTimer;
class VeltoRouterDataSig;

// The hardware of a hosted bus slave on the PC: the process "CanSlaveSimulator" of a hosted slave core
// (core types 5 and 6). It takes every application message that reaches the simulated slave from the
// slave's "VeltoSlaveSimulator_<unique number>" process, hands it to each registered simulator object in
// registration order, and ticks them every 100 ms. It owns its objects: the built-in ones for NVRAM
// (group 2), the version record (5), flash programming (7) and the fan (8), and those of the hosts.
//
// One per block. Its handlers run on its own thread; Register and GetIdentity may be called from any
// thread (the list of objects and the map of simulators have locks).
class CanSlaveSimulator : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint32_t TICK_MS = 100;

    // The waits of flash programming (milliseconds); a point where the simulator may be ended.
    using WaitFunction = std::function<void(uint32_t ms)>;

    // The slave of the type text and serial number of the hosted core; wait empty: OSUtil::Delay.
    CanSlaveSimulator(const std::string& typeText, const std::string& serialText, WaitFunction wait = {});
    ~CanSlaveSimulator() override;

    void sigHandler(SigBase* signal) override;
    // Phase 1: the built-in objects and the registration with the slave's simulator; phase 2: the tick.
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 1 stops the tick; phase 6 deletes every object.
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // Appends object to the simulator of the calling process's block, which owns it from then on; panics
    // "Block not found" (and deletes it) when the block has none.
    static void Register(CanSlaveSimulatorBase* object);

    // What the objects of a block learn of their slave.
    struct Identity
    {
        std::string typeText;
        std::string serialText;
        int32_t pid = -1;
        // The simulator's wait, for the objects' own waits on its thread.
        WaitFunction wait;
    };
    // The identity of block's simulator; false when the block has none.
    static bool GetIdentity(int32_t block, Identity& identity);

private:
    void dispatch(VeltoRouterDataSig* transfer);
    void tickObjects();
    std::vector<CanSlaveSimulatorBase*> objects();
    void deleteObjects();
    void add(CanSlaveSimulatorBase* object);

    const std::string typeText;
    const std::string serialText;
    WaitFunction wait;
    IntervalTimer* timer = nullptr;
    Mutex listLock;
    std::vector<std::unique_ptr<CanSlaveSimulatorBase>> registered GUARDED_BY(listLock);
};
