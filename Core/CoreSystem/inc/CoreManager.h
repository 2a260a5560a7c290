#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "CoreFactory.h"
#include "RunnableObject.h"
#include "SignalHandle.h"

class CoreBase;
class CoreManagementDeInitSignal;
class CoreManagementInitSignal;
class DeInitSignal;
class InitSignal;
class SigBase;

// The thread that runs one core. In the core's block it builds the core through the core's factory,
// carries out the INIT phases that the core management sends it one by one, then the DEINIT phases,
// and destroys the core; its thread then ends. Everything of the core happens on this thread.
//
// The thread start (Init) builds the core and runs the INIT phases; the run loop (run) runs the DEINIT
// phases. Each phase signal says up to which phase to run now: the phases not yet run up to it run in
// order, and the signal goes back to its sender (the one of phase 6 only once everything of the start,
// or of the stop, is done).
class CoreManager : public RunnableObject
{
public:
    static constexpr uint32_t STACK_SIZE = 8192;
    static constexpr int PRIORITY = 25;

    CoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction factoryFunction,
                const std::string& model, const std::string& serial);
    // Ends the thread if it still runs, then frees what a thread that did not finish left behind.
    ~CoreManager() override;

    void onThreadStart() override;
    void run() override;

    // Runs INIT phase p of the core for the core management's signal.
    virtual void initPhase(int32_t phase, CoreManagementInitSignal* signal) = 0;
    virtual void registerWithTrace();
    // Ends the block's registration with the trace server.
    void unregisterFromTrace();
    // Makes the core object; none when it cannot be made.
    virtual CoreBase* createCore(const std::string& coreName) = 0;

    // Creates the manager's process in the core's block and starts it.
    void launch();
    // True once the core is built and the manager waits for INIT phases.
    bool isReady() const { return ready; }
    int32_t getPid() const { return pid; }
    int32_t getBlock() const { return block; }
    // The manager name up to its first "Manager", or the whole name when it has none.
    std::string getCoreName() const;

protected:
    // The thread start: builds the core and runs the INIT phases.
    void Init();
    // Phase p of the init signal: the core's own handler first, then the block's processes.
    void runCoreInitPhase(int32_t phase);
    // DEINIT phase p: the block's processes first, then the core's own handler.
    void runCoreDeinitPhase(int32_t phase);
    // Ends the manager's thread, waiting without limit.
    void endProcess();

    // Whether the core object was made (createCore may have made none).
    bool hasCore() const { return core != nullptr; }
    const std::string& getModel() const { return model; }
    const std::string& getSerial() const { return serial; }
    CoreFactory* getFactory() const { return factory; }
    InitSignal* getInitSignal() const { return initSignal.get(); }

private:
    // Marks in the core's record, when the core made one, whether the core takes commands from outside.
    static void setServing(bool serving);
    // Makes the init signal the one with which new processes register, or withdraws it.
    void publishInitSignal(bool publish);
    // Deletes both init signals, the core and the factory, in this order.
    void destroyCore();

    std::atomic<bool> ready;
    CoreBase* core;
    CoreFactory* factory;
    SignalHandle<InitSignal> initSignal;
    SignalHandle<DeInitSignal> deinitSignal;
    std::string managerName;
    std::string model;
    std::string serial;
    int32_t pid;
    int32_t block;
    CoreFactoryFunction factoryFunction;
    // The phase request being worked on, until it is answered.
    SignalHandle<> pendingRequest;
    // Set while the init signal is the one with which new processes register.
    bool initSignalPublished;
};
