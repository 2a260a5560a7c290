#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "EventController.h"

class CoreConfiguration;
class EventControllerInstance;
class EventTargetRecorder;
class InitSignal;
class RecordingProcess;
class ScopedProcess;

// A block made the way a dynamic core makes its event controller, with the system definition sent and
// prepared (INIT phases 1 to 3), stand-ins for every process the definition sends events to, and a
// recording of the host events (at the block's event target), the internal events and the completed
// commands. A module's own definition joins in the same registration phase, with stand-ins for its own
// receivers.
//
// Made, used and dropped on the test's thread; one at a time.
class SystemStmBlock
{
public:
    // What a command was answered with.
    struct Reply
    {
        int32_t ack = -1;
        int32_t replyCode = -1;
        std::vector<int32_t> outputs;
    };

    // Sends a module's definition to the controller, in the block, after the system definition.
    using Definition = std::function<void(int32_t eventControllerPid)>;
    // Makes and starts a module's real processes in the block, under its init signal, so that the INIT
    // phases reach them.
    using Processes = std::function<void(InitSignal& init)>;

    // missingReceiver: the one stand-in left out.
    explicit SystemStmBlock(int32_t coreType = 4, const std::string& missingReceiver = {});
    // The system definition of a core of type 4, then the module's, with stand-ins for its receivers too.
    SystemStmBlock(const Definition& moduleDefinition, const std::vector<std::string>& moduleReceivers,
                   const Processes& moduleProcesses = {});
    ~SystemStmBlock();
    SystemStmBlock(const SystemStmBlock&) = delete;
    SystemStmBlock& operator=(const SystemStmBlock&) = delete;

    // A trigger of the block, handled before this returns.
    void fire(int32_t trigger);
    // Conditions set directly, as other parts of the module set them, then handled.
    void setConditions(const std::vector<int32_t>& conditions);
    // A command from a command unit with the token and input values (argument 0 on) and outputs output
    // arguments; syncNumber non-zero attaches a completion sync with that number.
    Reply command(int32_t token, std::vector<int32_t> inputs = {}, int outputs = 0, int32_t syncNumber = 0);
    // The same command to the process pid, which owns it.
    Reply commandTo(int32_t pid, int32_t token, std::vector<int32_t> inputs = {}, int outputs = 0,
                    int32_t syncNumber = 0);
    // Runs body in a new process of the block and waits until it has returned.
    void run(const std::function<void()>& body) const;

    bool condition(int32_t number) const;
    std::string state(const std::string& machine) const;
    // Host events as "<type> <number> <parameter>", in order; from index first on.
    std::vector<std::string> hostEvents(size_t first = 0) const;
    size_t hostEventCount() const;
    // The numbers of the internal events the named receiver has been given, in order.
    std::vector<int32_t> internalEvents(const std::string& receiver) const;
    // Waits until the receiver has been given count internal events.
    bool waitForInternalEvents(const std::string& receiver, size_t count) const;
    // Waits until the receiver has been sent the event number.
    bool waitForInternalEvent(const std::string& receiver, int32_t number) const;
    // The sync numbers of the completed commands, in order.
    std::vector<int32_t> completions() const;
    bool waitForCompletions(size_t count) const;

    EventController& controller() const;

private:
    struct Receiver;

    SystemStmBlock(int32_t coreType, const std::string& missingReceiver, const Definition& moduleDefinition,
                   const std::vector<std::string>& moduleReceivers, const Processes& moduleProcesses);
    // Waits until the controller has handled everything sent to it before, and the receivers the internal
    // events it sent on the way.
    void settle() const;

    int32_t block;
    std::vector<std::unique_ptr<Receiver>> receivers;
    std::unique_ptr<Receiver> syncSink;
    std::unique_ptr<CoreConfiguration> configuration;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<EventControllerInstance> access;
    std::unique_ptr<EventTargetRecorder> hostTarget;
};
