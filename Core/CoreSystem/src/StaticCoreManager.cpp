#include "StaticCoreManager.h"

#include "Assertion.h"
#include "CoreManagementInitSignals.h"
#include "InitSignal.h"
#include "ServiceSlot.h"
#include "StaticCoreMainMaker.h"
#include "StaticCorePlatform.h"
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
    if (!hasCore())
        return;
    platformReference = ServiceSlot<StaticCorePlatform>::Get();
    if (platformReference != nullptr)
        platformReference->start();
}

void StaticCoreManager::onThreadEnd()
{
    if (platformReference != nullptr)
        platformReference->stop();
    platformReference = nullptr;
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
    StaticCoreMainMaker* maker = ServiceSlot<StaticCoreMainMaker>::Get();
    if (maker == nullptr)
    {
        PANIC("StaticCoreMain not installed");
        return nullptr;
    }
    return maker->create(coreName);
}

CoreManager* createStaticCoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction factoryFunction,
                                     const std::string& modelPattern)
{
    return new StaticCoreManager(managerName, block, factoryFunction, modelPattern);
}
