#pragma once

#include "InitSignal.h"
#include "OpSeqDeviceGeneric.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqTestSupport.h"
#include "TraceForced.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TestDevice;

// The forced lines written meanwhile by any process, captured for the object's lifetime instead of
// going to the trace server. Made and read on the test's thread.
class ForcedLines
{
public:
    ForcedLines()
    {
        Storage().clear();
        SetTraceForcedReceiver(&Record);
    }
    ~ForcedLines() { SetTraceForcedReceiver(nullptr); }
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> guard(Mutex());
        return Storage();
    }

private:
    static void Record(const char*, int, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(Mutex());
        Storage().push_back(text);
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Storage()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};


// A job for a TestDevice. plan: a result (>= 0) to finish with at once; HOLD: wait for a release
// event; SUB: run sub (then finish with RE_ABORTED when an abort was requested, else with the
// sub-action's reply). tag names the action in the device's log. Used by the thread that holds it.
class TestDeviceAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(TestDeviceAction)

public:
    static constexpr int32_t HOLD = -1;
    static constexpr int32_t SUB = -2;

    void execute() override;
    std::string printParams(const std::string& indent) override { return "TestDeviceAction" + printState(indent); }

    TestDevice* device = nullptr;
    int32_t plan = 0;
    OpSeqAction* sub = nullptr;
};

// A job device whose doAction follows the plan of its actions and logs every call as
// "<tag>@<channel>:<state><'!' when an abort was requested>". An EventSignal to its host with the first
// letter of the device's name as type, number channel and parameter result finishes the channel's
// front action. Runs on its host's thread; any
// thread may read the log.
class TestDevice : public OpSeqDeviceGeneric
{
public:
    TestDevice(bool queueForeignRequests, uint32_t channels, const char* name = "TestDevice", bool lockable = true);

    void doAction(uint32_t channel, bool abortRequested) override;
    void handleEvent(EventSignal* signal) override;

    TestDeviceAction* NewAction(int32_t tag, int32_t plan, uint32_t channel = 0);
    std::vector<std::string> Log();

private:
    std::mutex mutex;
    std::vector<std::string> log;
};

// A requester process: an action sent to it that has never been executed is executed there, every
// action that comes back is recorded as "<param>:<reply>" and deleted, and every other signal is passed
// on to forwardTo with its own Send (so that it reaches the device process after the requests sent
// before it); a signal that comes back from there is recorded by its class name. Its handler runs on
// its own thread; any thread may read what it recorded.
class Requester : public RunnableObject
{
public:
    explicit Requester(int32_t block);
    ~Requester() override;

    void sigHandler(SigBase* signal) override;
    // Hands the action to the process, which executes it.
    void Execute(OpSeqAction* action);
    std::vector<std::string> Returned();
    bool WaitForCount(size_t count);
    std::vector<std::string> SignalsBack();

    int32_t pid;
    std::atomic<int32_t> forwardTo{0};

private:
    std::mutex mutex;
    std::vector<std::string> returned;
    std::vector<std::string> signalsBack;
};

// A device process in a block (its own, or the one given), with its devices added and INIT phase 1
// run, and a requester; the block's sequencing devices go with it. Used on the test's thread.
class DeviceHost
{
public:
    explicit DeviceHost(std::vector<OpSeqDeviceGeneric*> devices, const char* name = "TestDeviceProcess",
                        int32_t inBlock = 0, bool withLocking = false, bool runInit = true);
    ~DeviceHost();

    // Sends an EventSignal that finishes the front action of the channel of the device whose name
    // begins with type.
    void Release(uint32_t channel, int32_t result, char type = 'T');
    // Sends an abort signal of the class to the process.
    void Abort(SigBase* signal);

    int32_t block;
    bool ownBlock;
    std::unique_ptr<OpSeqDeviceProcess> process;
    std::unique_ptr<Requester> requester;
    InitSignal* init = nullptr;
};
