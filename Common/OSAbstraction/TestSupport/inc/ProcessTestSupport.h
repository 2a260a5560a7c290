#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CallSite.h"
#include "RunnableObject.h"
#include "SigBase.h"
#include "SignalType.h"
#include "TypedObject.h"
#include "WaitUntil.h"

// Signals and process objects shared by the tests of processes, hunts and signal passing.

// A signal with one value that travels in the stream, and a count of the living objects. Only the thread
// that holds it touches it; any thread may read the count.
class ProbeSig : public SigBase
{
    TYPED_OBJECT(ProbeSig)

public:
    static constexpr uint32_t CLASS_ID = 1011;

    explicit ProbeSig(int32_t value = 0) : value(value) { ++alive; }
    ~ProbeSig() override { --alive; }
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int32_t value;
    static std::atomic<int> alive;
};

// A second class with a factory. Only the thread that holds it touches it: its maker until it is sent,
// then its receiver.
class OtherSig : public SigBase
{
    TYPED_OBJECT(OtherSig)

public:
    static constexpr uint32_t CLASS_ID = 1012;
};

// A class whose record has no factory: it cannot travel as a copy.
class NoFactorySig : public SigBase
{
    TYPED_OBJECT(NoFactorySig)
};

// What a RecordingProcess was given. A value: each object is used by one thread at a time.
struct ReceivedSignal
{
    uint32_t classId;
    int32_t value;  // ProbeSig's value, else -1
    int32_t sender;
};

// A process object that records what its handler receives and frees it. A test may replace the handling
// of each signal (the hook then owns the signal) and of the thread start. Its handler runs on its own
// process's thread; any thread may read what it recorded.
class RecordingProcess : public RunnableObject
{
public:
    ~RecordingProcess() override;

    void onThreadStart() override;
    void run() override;
    void onThreadEnd() override;
    void sigHandler(SigBase* signal) override;

    std::vector<ReceivedSignal> Received();
    size_t ReceivedCount();
    // Waits (WaitUntil) until the handler is done with count signals: a hook has returned from each, so
    // what it recorded of them can be read.
    bool WaitForCount(size_t count, CallSite where = CallSite::current());

    std::function<void(SigBase*)> onSignal;
    std::function<void()> onStart;
    std::atomic<bool> started{false};
    std::atomic<bool> ran{false};
    std::atomic<bool> ended{false};

private:
    std::mutex mutex;
    std::vector<ReceivedSignal> received;
    std::atomic<size_t> handled{0};
};

// Creates and starts a process of owner, and kills it (waiting without limit) when it goes. Used on the
// test's thread.
class ScopedProcess
{
public:
    ScopedProcess(RunnableObject& owner, const char* name, int32_t block = 0, bool start = true);
    ~ScopedProcess();
    int32_t pid;
};

// Runs body on a foreign thread registered as external process pid in block, and waits for it.
void RunAsExternalProcess(const char* name, int32_t pid, int32_t block, const std::function<void()>& body);
