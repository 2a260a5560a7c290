#pragma once

#include <cstdint>

class AppProcess;
class CoreBase;
class DeInitSignal;
class InitSignal;

// The module's recipe for one core: its core type and the making and unmaking of the core's main
// process. The core's manager calls the operations on the core's own thread, in this order: preInit
// once the core object exists, createMain with the first INIT phase, postInit after INIT phase 6,
// preDeinit with the first DEINIT phase, destroyMain after DEINIT phase 6. Every step does nothing
// unless a module's factory fills it in.
class CoreFactory
{
public:
    explicit CoreFactory(int32_t coreType);
    virtual ~CoreFactory();
    CoreFactory(const CoreFactory&) = delete;
    CoreFactory& operator=(const CoreFactory&) = delete;

    // Answers whether the core's own pre-init step is to run.
    virtual bool preInit(CoreBase* core);
    virtual void createMain(CoreBase* core, InitSignal* initSignal);
    virtual void postInit(CoreBase* core, InitSignal* initSignal);
    virtual void preDeinit(CoreBase* core, DeInitSignal* deinitSignal);
    virtual void destroyMain(CoreBase* core, DeInitSignal* deinitSignal);

    int32_t getCoreType() const { return coreType; }
    AppProcess* getMainProcess() const { return mainProcess; }

protected:
    int32_t coreType;
    // The main process that createMain made; none before.
    AppProcess* mainProcess;
};

// Makes the factory of a core; the caller owns the result.
using CoreFactoryFunction = CoreFactory* (*)();
