#pragma once

#include "AppProcess.h"
#include "CallSite.h"
#include "SigBase.h"
#include "SignalType.h"
#include "TypedObject.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A plain signal of the tests, counting its living objects.
class AppTestSig : public SigBase
{
    TYPED_OBJECT(AppTestSig)

public:
    explicit AppTestSig(int32_t value = 0) : value(value) { ++alive; }
    ~AppTestSig() override { --alive; }

    int32_t value;
    static std::atomic<int> alive;
};

// What an AppTestProcess's handler was given, with the process's bookkeeping at that moment.
struct HandledSignal
{
    std::string className;
    int32_t abortCount;
    bool deInitSeen;
    uint32_t reason;     // of an abort or broadcast signal, else 0
    int32_t requester;   // of an abort or broadcast signal, else 0
    int32_t sentBy;      // of an abort or broadcast signal, else 0
};

// An application process of the tests. Its handler records every signal and gives it to onSignal,
// which takes it by answering true; every other signal goes to the system handling. Start it after
// setting the hooks; it is killed (waiting for its end) when it goes.
class AppTestProcess : public AppProcess
{
public:
    explicit AppTestProcess(const char* name, int joinFlag = 0, bool fastAbort = true);
    ~AppTestProcess() override;

    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;

    std::vector<HandledSignal> Handled();
    std::vector<std::string> HandledNames();
    // Waits until the handler has been given count signals.
    bool WaitForCount(size_t count, CallSite where = CallSite::current());

    std::function<bool(SigBase*)> onSignal;

    using AppProcess::DeInitSeen;

private:
    bool fastAbort;
    std::mutex mutex;
    std::vector<HandledSignal> handled;
};
