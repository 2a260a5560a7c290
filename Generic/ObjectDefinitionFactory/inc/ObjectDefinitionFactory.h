#pragma once

#include "OpSeqDeviceProcess.h"

#include <atomic>

class ODF_Action;
class ODF_Device;

// The object-definition factory: the process "ObjectDefinitionFactory" that runs its block's object
// database (an ODF_Device), takes the type and volume registrations, turns list requests into listing
// actions, runs transactions sent to it directly and registers the database's commands with a parser.
// One factory of a program is the hosting instance, which serves every block without a factory of its
// own. Built and destroyed on a thread of its block; its handlers run on its own thread; the static
// operations may be called from any process.
class ObjectDefinitionFactory : public OpSeqDeviceProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;

    // Registers the factory (as the hosting instance when registerCommandsAtInit is false), makes its
    // device and the block's serial, parallel and wait devices.
    explicit ObjectDefinitionFactory(bool registerCommandsAtInit);
    // Ends the thread, deletes the device, unregisters and destroys the block's standard devices.
    ~ObjectDefinitionFactory() override;

    // Sends the signal to the factory of the calling block, else to the hosting one.
    static void SendToHostingDevice(SigBase* signal);
    // Registers the commands on the hosting instance; a block with a factory of its own panics.
    static void RegisterCommandsAtHostingInstance();
    // Whether a factory serves the calling block.
    static bool IsServed();

    // The syntax rows with the parser and the listings with the list unit of the calling block.
    void RegisterCommands();
    ODF_Device* getDevice() const { return device; }

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

private:
    void handleListRequest(ListSignal* request);
    // A transaction by the direct route: run at once, then returned or deleted.
    void runDirect(ODF_Action* action);

    bool registerCommandsAtInit;
    // Set by the thread of a module core that registers the commands, read by the factory's thread.
    std::atomic<bool> commandsRegistered{false};
    ODF_Device* device;
};
