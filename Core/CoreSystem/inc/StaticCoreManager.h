#pragma once

#include "CoreManager.h"

class StaticCorePlatform;

// The manager of the one static core. Its core object is the static core main; after INIT phase 1 it
// hands the names and pids of the static core's processes to the core management, which passes them on
// to the dynamic cores. While its thread runs it holds a reference on the static core's platform
// services, so that they outlive the static core object, which the thread destroys. Everything of it
// runs on its own thread.
class StaticCoreManager : public CoreManager
{
public:
    StaticCoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction factoryFunction,
                      const std::string& modelPattern);
    ~StaticCoreManager() override;

    // CoreManager::Init, then one more platform reference when the core was built (without a core the
    // platform services were never started).
    void onThreadStart() override;
    // Gives the platform reference back, if one was taken.
    void onThreadEnd() override;

    void initPhase(int32_t phase, CoreManagementInitSignal* signal) override;
    void registerWithTrace() override;
    CoreBase* createCore(const std::string& coreName) override;

private:
    // The platform whose reference the thread holds, given back to the same one; null while none is
    // held (touched on the manager's thread only).
    StaticCorePlatform* platformReference = nullptr;
};

// A new manager of the static core; the caller owns it.
CoreManager* createStaticCoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction factoryFunction,
                                     const std::string& modelPattern);
