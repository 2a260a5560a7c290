#include "SimulatedInterruptController.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "OSUtil.h"
#include "SimulatedInterruptTimeoutProcess.h"
#include "SimulatedInterruptUnit.h"

namespace
{
// The unit processes in their order of creation, with the units each serves.
struct UnitProcess
{
    const char* name;
    int32_t firstUnit;
    int32_t lastUnit;
};
constexpr UnitProcess UNIT_PROCESSES[] = {
    {"SimIRQ0", 0, 0}, {"SimIRQ1", 1, 1}, {"SimIRQ2", 2, 2}, {"SimIRQ3", 3, 3}, {"SimSINT", 4, 6}, {"SimWINT", 7, 12},
};
}  // namespace

SimulatedInterruptController::SimulatedInterruptController()
{
    for (std::atomic<int32_t>& pid : unitPid)
        pid.store(-1);
}

SimulatedInterruptController::~SimulatedInterruptController()
{
    // Each process ends before its object goes, so that its thread never meets a half-destroyed object.
    for (std::unique_ptr<SimulatedInterruptUnit>& process : unitProcesses)
    {
        (void)OSUtil::KillProcess(process->GetPid(), OSUtil::WAIT_INFINITE);
        process.reset();
    }
    unitProcesses.clear();
    timeoutProcess.reset();
}

void SimulatedInterruptController::init()
{
    if (CoreConfiguration::Exists() && unitProcesses.empty())
        createProcesses();
    initialised.store(true);
}

void SimulatedInterruptController::createProcesses()
{
    for (const UnitProcess& each : UNIT_PROCESSES)
    {
        auto process = std::make_unique<SimulatedInterruptUnit>(each.name);
        process->Start();
        for (int32_t unit = each.firstUnit; unit <= each.lastUnit; ++unit)
            unitPid[unit].store(process->GetPid());
        unitProcesses.push_back(std::move(process));
    }
    timeoutProcess = std::make_unique<SimulatedInterruptTimeoutProcess>();
    timeoutProcess->Start();
}

bool SimulatedInterruptController::checked(uint32_t source) const
{
    if (!initialised.load())
    {
        PANIC("SimulatedInterruptController not initialized");
        return false;
    }
    if (source >= InterruptController::SOURCE_COUNT)
    {
        PANIC("invalid source");
        return false;
    }
    return true;
}

int SimulatedInterruptController::installHandler(int32_t unit, Handler handler, uint32_t source)
{
    if (!checked(source))
        return 0;
    if (sources[source].handler.exchange(handler) != nullptr)
        PANIC("source already active");
    sources[source].unitPid.store(getUnitPid(unit));
    return 1;
}

int SimulatedInterruptController::removeHandler(int32_t, uint32_t source)
{
    if (!checked(source))
        return 0;
    if (sources[source].handler.exchange(nullptr) == nullptr)
        PANIC("source not active");
    sources[source].unitPid.store(0);
    return 1;
}

int SimulatedInterruptController::requestInterrupt(uint32_t source, int32_t)
{
    if (!initialised.load() || !checked(source))
        return 0;
    const Handler handler = sources[source].handler.load();
    return handler != nullptr ? handler() : 0;
}

int32_t SimulatedInterruptController::getUnitPid(int32_t unit) const
{
    return unit >= 0 && unit < InterruptController::UNIT_COUNT ? unitPid[unit].load() : -1;
}

int32_t SimulatedInterruptController::getSourcePid(uint32_t source) const
{
    return source < InterruptController::SOURCE_COUNT ? sources[source].unitPid.load() : 0;
}
