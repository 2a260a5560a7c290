#pragma once

#include "InterruptControllerBase.h"

#include <atomic>
#include <memory>
#include <vector>

class SimulatedInterruptTimeoutProcess;
class SimulatedInterruptUnit;

// The interrupt controller of this host. requestInterrupt calls the source's handler at once on the
// calling thread. init also makes, in the calling core, the interrupt-level processes "SimIRQ0" to
// "SimIRQ3" (units 0 to 3), "SimSINT" (units 4 to 6) and "SimWINT" (units 7 to 12), which run the
// handlers of the SimulatedInterruptSignal sent to them, and "SimulatedInterruptTimeoutProcess", which
// delivers such signals when they are due; outside a core (a test's) it makes none of them.
//
// Before init, installHandler and removeHandler panic "SimulatedInterruptController not initialized";
// a request then answers 0 without a panic, because the FPGA's step may run before the core starts the
// controller. A source above 31 panics "invalid source", installing on a source that has a handler
// "source already active" (the new one is taken), removing from one without "source not active"; each
// refused call answers 0, the others 1.
class SimulatedInterruptController final : public InterruptControllerBase
{
public:
    SimulatedInterruptController();
    ~SimulatedInterruptController() override;

    void init() override;
    int installHandler(int32_t unit, Handler handler, uint32_t source) override;
    int removeHandler(int32_t unit, uint32_t source) override;
    int requestInterrupt(uint32_t source, int32_t argument) override;
    bool isInitialised() const override { return initialised.load(); }

    // The pid of the process of the unit (0 to 12), -1 when it has none.
    int32_t getUnitPid(int32_t unit) const;
    // The pid of the unit process that serves the source's handler, 0 when it has none.
    int32_t getSourcePid(uint32_t source) const;
    // The process of the deferred signals; null before init or outside a core.
    SimulatedInterruptTimeoutProcess* getTimeoutProcess() const { return timeoutProcess.get(); }

private:
    struct Source
    {
        std::atomic<Handler> handler{nullptr};
        std::atomic<int32_t> unitPid{0};
    };

    // Whether the controller is initialised and the source valid; panics when not.
    bool checked(uint32_t source) const;
    void createProcesses();

    std::unique_ptr<SimulatedInterruptTimeoutProcess> timeoutProcess;
    std::atomic<int32_t> unitPid[InterruptController::UNIT_COUNT];
    std::vector<std::unique_ptr<SimulatedInterruptUnit>> unitProcesses;
    Source sources[InterruptController::SOURCE_COUNT];
    std::atomic<bool> initialised{false};
};
