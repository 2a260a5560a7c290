#pragma once

#include "EventController.h"
#include "FunctionProcess.h"
#include "OSUtilReceive.h"
#include "OpSeqActionGeneric.h"
#include "RunnableObject.h"
#include "SignalHandle.h"
#include "TraceOS.h"
#include "WaitUntil.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A job action that goes to the process hostPid (and the receiver object there, when one is given).
// Used by the thread that holds it.
class TestJobAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(TestJobAction)

public:
    static constexpr int32_t JOB_TEST = 7;

    void execute() override
    {
        OpSeqActionExecuted::execute();
        sendToDevice(hostPid, receiver, "TestDevice");
    }
    int32_t getActionCode() override { return JOB_TEST; }
    std::string printParams(const std::string& indent) override { return "TestJobAction" + printState(indent); }

    int32_t hostPid = 0;
    SigConsumer* receiver = nullptr;
    // What a LeafDevice answers; HOLD keeps the action until the device is released.
    static constexpr int32_t HOLD = -1;
    int32_t result = 0;
};

// A process that runs test job actions: each is finished at once with its result, or held until a
// ProbeSig releases it (then finished with the probe's value). It counts the actions it was given. Its
// handler runs on its own thread; the test's thread reads the counts and sends the releases.
class LeafDevice : public RunnableObject
{
public:
    explicit LeafDevice(int32_t block, const char* name = "LeafDevice");
    ~LeafDevice() override;

    void sigHandler(SigBase* signal) override;
    // A new action for this device with the given result.
    TestJobAction* NewAction(int32_t result = 0);
    // Finishes the held action with the result (from any thread).
    void Release(int32_t result = 0);

    int32_t pid;
    std::atomic<int> received{0};
    std::atomic<int> held{0};

private:
    std::vector<TestJobAction*> holding;
};

// Counts the live objects of every typed class (TraceOS::GetLiveCount) while it lives. Made on the
// test's thread.
class LiveCounting
{
public:
    LiveCounting() { TraceOS::SetSwitch(true); }
    ~LiveCounting() { TraceOS::SetSwitch(false); }
    static int32_t Of(uint32_t classId) { return TraceOS::GetLiveCount(classId); }
};

// Runs body in a new process of block (0: the caller's) and waits until it has returned.
inline void RunInProcess(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("OpSeqTestRunner", body, block);
    WaitUntil([&] { return runner.Finished(); });
}

// The next signal of the calling process's queue, waited for at most the test bound.
inline SigBase* ReceiveAny()
{
    static const int any[] = {0};
    return OSUtil::Receive(any, WAIT_UNTIL_BOUND_MS);
}
