/*
 * Gives tests signals and processes whose handling they can observe. A RecordingProcess notes each
 * signal under a mutex, then handles it and counts it, while a test waits on that count and reads
 * the notes through Received.
 */
#include "OSUtil.h"
#include "ProcessTestSupport.h"

#include <string>
#include <thread>

std::atomic<int> ProbeSig::alive{0};

TYPED_OBJECT_DEFINE(ProbeSig, SigBase, SignalType::KIND_SIGNAL, ProbeSig::CLASS_ID, "ProbeSig",
                    &newTypedObject<ProbeSig>)
TYPED_OBJECT_DEFINE(OtherSig, SigBase, SignalType::KIND_SIGNAL, OtherSig::CLASS_ID, "OtherSig",
                    &newTypedObject<OtherSig>)
TYPED_OBJECT_DEFINE(NoFactorySig, SigBase, SignalType::KIND_SIGNAL, "NoFactorySig")

void ProbeSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SigBase::SerializeData(mode, cursor, remaining);
    serializeI32(value, mode, cursor, remaining);
}

RecordingProcess::~RecordingProcess() = default;

void RecordingProcess::onThreadStart()
{
    started = true;
    if (onStart)
        onStart();
}

void RecordingProcess::run()
{
    ran = true;
    RunnableObject::run();
}

void RecordingProcess::onThreadEnd()
{
    ended = true;
}

void RecordingProcess::sigHandler(SigBase* signal)
{
    auto* probe = signalCast<ProbeSig>(signal);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The entry is made before onSignal or free, since the signal may be gone afterwards. A
        // signal that is not a ProbeSig is recorded with value -1.
        received.push_back({signal->getType().getClassId(), probe != nullptr ? probe->value : -1, signal->getSender()});
    }
    // The mutex is released by now, so onSignal may call Received without a deadlock. When set, it
    // takes over the freeing of the signal.
    if (onSignal)
        onSignal(signal);
    else
        signal->free();
    // Counted last, so that WaitForCount(1) answers true only after onSignal has returned, while
    // ReceivedCount may already say 1 before that.
    ++handled;
}

std::vector<ReceivedSignal> RecordingProcess::Received()
{
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

size_t RecordingProcess::ReceivedCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return received.size();
}

bool RecordingProcess::WaitForCount(size_t count, CallSite where)
{
    return WaitUntil([this, count] { return handled >= count; }, std::to_string(count) + " handled signals", where);
}

ScopedProcess::ScopedProcess(RunnableObject& owner, const char* name, int32_t block, bool start)
    : pid(OSUtil::CreateProcess(&owner, name, 4000, 25, block, 0))
{
    if (start)
        OSUtil::StartProcess(pid);
}

ScopedProcess::~ScopedProcess()
{
    (void)OSUtil::KillProcess(pid);  // another process, no time limit: never false
}

void RunAsExternalProcess(const char* name, int32_t pid, int32_t block, const std::function<void()>& body)
{
    std::thread thread([&] {
        RegisterExternalProcess(name, pid, block);
        body();
        UnregisterExternalProcess(pid);
    });
    // The thread's lambda captures by reference, so it must end before this function returns.
    thread.join();
}
