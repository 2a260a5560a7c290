#pragma once

#include "CoreManager.h"

// The manager of a dynamic core of the module (local) or of a hosted slave core. Its core object is of
// the kind that the factory's core type asks for. In INIT phase 1 its processes first learn the names
// and pids of the static core's processes, which the core management brings along. Everything of it runs
// on its own thread.
class DynamicCoreManager : public CoreManager
{
public:
    DynamicCoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction factoryFunction,
                       const std::string& model, const std::string& serial);
    ~DynamicCoreManager() override;

    // Makes this the manager of a hosted slave core.
    void setHosted() { local = false; }
    bool isLocal() const { return local; }

    void initPhase(int32_t phase, CoreManagementInitSignal* signal) override;
    void registerWithTrace() override;
    CoreBase* createCore(const std::string& coreName) override;

private:
    bool local;
};

// A new manager of a dynamic core of the module; the caller owns it.
CoreManager* createDynamicCoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction factoryFunction,
                                      const std::string& model);
// A new manager of a hosted slave core; the caller owns it.
CoreManager* createHostedCoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction createFunction,
                                     const std::string& type, const std::string& serial);
