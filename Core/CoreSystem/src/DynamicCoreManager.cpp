/*
 * Adapts CoreManager to dynamic cores and offers two functions that create such managers, one of
 * them for hosted cores. A manager passes the init phases on to its core, registers the core's
 * block with the trace and builds the core itself. It reaches the core classes through makers in
 * service slots, so a maker must be installed before createCore runs for its core types.
 */
#include "DynamicCoreManager.h"

#include "Assertion.h"
#include "CoreManagementInitSignals.h"
#include "DynamicCoreBaseMaker.h"
#include "DynamicCoreMainMaker.h"
#include "InitSignal.h"
#include "ServiceSlot.h"
#include "TraceOutProcess.h"
#include "TraceServer.h"

DynamicCoreManager::DynamicCoreManager(const std::string& managerName, int32_t block,
                                       CoreFactoryFunction factoryFunction, const std::string& model,
                                       const std::string& serial)
    : CoreManager(managerName, block, factoryFunction, model, serial), local(true)
{
}

DynamicCoreManager::~DynamicCoreManager()
{
    // Ended here, while the object is still a dynamic core manager: its thread may be in a handler of
    // this class, or ending, until then.
    endProcess();
}

void DynamicCoreManager::initPhase(int32_t phase, CoreManagementInitSignal* signal)
{
    // The pids are merged before the phase runs, so phase 1 already works with the directory from
    // the signal; other phases never touch the signal.
    if (phase == 1)
        getInitSignal()->mergePids(signal->getDirectory());
    runCoreInitPhase(phase);
}

void DynamicCoreManager::registerWithTrace()
{
    // A hosted core's stored trace configuration is not restored.
    TraceServer::RegisterBlock(getBlock(), getCoreName().c_str(), TraceServer::BLOCK_CORE, !local);
    // The core's lines go to the program's trace output, as the static core's do.
    if (const int32_t output = GetTraceToMsVSDebugWndPid(); output != 0 && TraceServer::GetOutPID() == 0)
        TraceServer::SetOutPID(output);
}

CoreBase* DynamicCoreManager::createCore(const std::string& coreName)
{
    // An empty serial reaches the maker as a null pointer.
    const char* serialOrNone = getSerial().empty() ? nullptr : getSerial().c_str();
    // Without a factory the type is 0, which no case takes, so the call ends in the panic of the
    // default branch.
    const int32_t coreType = getFactory() != nullptr ? getFactory()->getCoreType() : 0;
    switch (coreType)
    {
    case 3:
    case 5:
        if (DynamicCoreBaseMaker* maker = ServiceSlot<DynamicCoreBaseMaker>::Get())
            return maker->create(coreName, coreType, getModel(), serialOrNone);
        // Reached only when the slot is empty, because a found maker has already returned its
        // result.
        PANIC("DynamicCoreBase not installed");
        return nullptr;
    case 4:
    case 6:
    case 7:
    case 8:
        if (DynamicCoreMainMaker* maker = ServiceSlot<DynamicCoreMainMaker>::Get())
            return maker->create(coreName, coreType, getModel(), serialOrNone);
        PANIC("DynamicCoreMain not installed");
        return nullptr;
    default:
        PANIC("unexpected core type");
        return nullptr;
    }
}

CoreManager* createDynamicCoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction factoryFunction,
                                      const std::string& model)
{
    return new DynamicCoreManager(managerName, block, factoryFunction, model, "");
}

CoreManager* createHostedCoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction createFunction,
                                     const std::string& type, const std::string& serial)
{
    auto* manager = new DynamicCoreManager(managerName, block, createFunction, type, serial);
    // Marked before the pointer is handed out, so no caller sees a hosted manager without the
    // mark.
    manager->setHosted();
    return manager;
}
