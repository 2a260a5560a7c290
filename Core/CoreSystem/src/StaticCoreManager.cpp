#include "StaticCoreManager.h"

#include "Assertion.h"
#include "CoreManagementInitSignals.h"
#include "CoreManagerHooks.h"
#include "InitSignal.h"
#include "TraceServer.h"

StaticCoreManager::StaticCoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction factoryFunction,
                                     const std::string& modelPattern)
    : CoreManager(managerName, block, factoryFunction, modelPattern, "")
{
}

StaticCoreManager::~StaticCoreManager()
{
    // Ended here, while the object is still a static core manager, so that its own thread end runs.
    endProcess();
}

void StaticCoreManager::onThreadStart()
{
    CoreManager::onThreadStart();
    // The static core object started the platform services when it was built; this reference keeps
    // them until the thread has ended.
    if (hasCore() && getCoreManagerHooks().startPlatform)
    {
        getCoreManagerHooks().startPlatform();
        platformReferenceHeld = true;
    }
}

void StaticCoreManager::onThreadEnd()
{
    if (platformReferenceHeld && getCoreManagerHooks().stopPlatform)
        getCoreManagerHooks().stopPlatform();
    platformReferenceHeld = false;
    CoreManager::onThreadEnd();
}

void StaticCoreManager::initPhase(int32_t phase, CoreManagementInitSignal* signal)
{
    runCoreInitPhase(phase);
    if (phase == 1)
        signal->addAll(getInitSignal()->getPidMap());
}

void StaticCoreManager::registerWithTrace()
{
    TraceServer::RegisterBlock(getBlock(), getCoreName().c_str(), TraceServer::BLOCK_SHARED, false);
}

CoreBase* StaticCoreManager::createCore(const std::string& coreName)
{
    const CoreManagerHooks& hooks = getCoreManagerHooks();
    if (!hooks.createStaticCoreMain)
    {
        PANIC("StaticCoreMain not installed");
        return nullptr;
    }
    return hooks.createStaticCoreMain(coreName);
}

CoreManager* createStaticCoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction factoryFunction,
                                     const std::string& modelPattern)
{
    return new StaticCoreManager(managerName, block, factoryFunction, modelPattern);
}
