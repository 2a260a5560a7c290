#include "Clock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "ProcessWait.h"
#include "QueueElement.h"
#include "ReceiveQueue.h"
#include "RunnableObject.h"
#include "SigBase.h"
#include "SigFast.h"
#include "SigSyncAck.h"
#include "SignalDelivery.h"
#include "SignalObserver.h"

namespace
{
const int SYNC_ACK_ONLY[] = {1, static_cast<int>(SigSyncAck::CLASS_ID)};
const int FAST_OR_SYNC_ACK[] = {2, static_cast<int>(SigFast::CLASS_ID), static_cast<int>(SigSyncAck::CLASS_ID)};

// Takes the next element that passes the filter from the caller's queue, waiting as the time-out
// says. A wait that finds nothing while a kill is pending ends the caller.
QueueElement* takeElement(ProcessRecord& record, const int* filter, int32_t timeoutMs)
{
    // Only a receive with a time limit reads the clock.
    const uint64_t deadline = timeoutMs > 0 ? Clock::DeadlineAfterMs(static_cast<uint32_t>(timeoutMs)) : 0;
    ProcessWait::HaltWhileStopped();
    QueueElement* element = nullptr;
    if (timeoutMs == 0)
    {
        element = record.queue.TryTake(filter);
    }
    else if (timeoutMs < 0 && ProcessWait::IsFinishing())
    {
        // Nothing is delivered to an ending process: what is not queued now never comes.
        element = record.queue.TryTake(filter);
        if (element == nullptr)
            ProcessWait::EndUnanswerableWait();
    }
    else if (record.queue.Take(filter, timeoutMs < 0 ? nullptr : &deadline, ProcessWait::KillToken(), element) ==
             ReceiveQueue::WaitResult::KillPending)
    {
        ProcessWait::EndProcess();
    }
    // Stopped while it waited: the element waits with the process until it is started again.
    if (element != nullptr && record.isStopped() && !ProcessWait::HaltWhileStopped())
    {
        QueueElement::Discard(element, record.pid);
        ProcessWait::EndProcess();
    }
    return element;
}

// Send and SendQuietly.
void post(SigBase* signal, int32_t destination, bool wake)
{
    SignalObserver::SignalSent(signal, destination);
    if (signal == nullptr)
        return;
    if (destination == 0 || destination == -1)
    {
        signal->free();
        return;
    }
    if (signal->isSentSynchronously() && signal->getSyncWaiter() == destination)
    {
        signal->setSyncWaiter(0);
        signal->setFlags(signal->getFlags() & ~SigBase::FLAG_SYNCHRONOUS);
        auto* answer = new SigSyncAck();
        answer->InsertSignal(signal);
        signal = answer;
    }
    signal->setOwner(-1, destination);
    SignalDelivery::Post(QueueElement::MakePointer(signal), destination, 0, wake);
}
}  // namespace

void OSUtil::Send(SigBase* signal, int32_t destination)
{
    post(signal, destination, true);
}

void OSUtil::SendQuietly(SigBase* signal, int32_t destination)
{
    post(signal, destination, false);
}

void OSUtil::Reply(SigBase* signal)
{
    signal->swapConsumers();
    Send(signal, signal->getSender());
}

SigBase* OSUtil::Receive(const int* filter, int32_t timeoutMs)
{
    ProcessRecord* record = ProcessTable::Current();
    if (record == nullptr)
        return nullptr;
    for (;;)
    {
        QueueElement* element = takeElement(*record, filter, timeoutMs);
        if (element == nullptr)
            return nullptr;
        int32_t sender = element->sender;
        SigBase* signal = QueueElement::TakeSignal(element);
        // A copy whose class cannot be made is dropped; the receive goes on with the next element.
        if (signal == nullptr)
            continue;
        signal->setOwner(record->pid, 0);
        if (auto* answer = signalCast<SigSyncAck>(signal))
        {
            signal = answer->takeSignal();
            answer->setSender(sender);
            answer->free();
            if (signal == nullptr)
                continue;
        }
        signal->setSender(sender);
        return signal;
    }
}

namespace
{
// The synchronous send of both entries. bySignal: the signal goes out by its own Send and a fast
// signal's route answer never ends the wait; else by the OS send, and a route answer 1 ends it.
int sendSynchronously(SigBase*& signal, int32_t destination, RunnableObject* fastHandler, int32_t timeoutMs,
                      bool bySignal)
{
    const uint64_t deadline = Clock::DeadlineAfterMs(timeoutMs < 0 ? 0 : static_cast<uint32_t>(timeoutMs));
    SigBase* sent = signal;
    sent->setFlags(sent->getFlags() | SigBase::FLAG_SYNCHRONOUS);
    sent->setSyncWaiter(OSUtil::GetCurrentPid());
    if (bySignal)
        sent->Send(destination);
    else
        OSUtil::Send(sent, destination);
    signal = nullptr;

    int32_t left = timeoutMs;
    while (timeoutMs == -1 || left > 0)
    {
        SigBase* received = OSUtil::Receive(fastHandler == nullptr ? SYNC_ACK_ONLY : FAST_OR_SYNC_ACK, left);
        if (received == nullptr)
            return OSUtil::SYNC_TIMEOUT;
        if (auto* fast = signalCast<SigFast>(received))
        {
            SigBase* inner = fast->takeSignal();
            if (inner != nullptr)
                inner->setSender(fast->getSender());
            // Freed before the handler runs, so that a kill that unwinds the handler leaves nothing behind.
            fast->free();
            int routed = inner != nullptr ? fastHandler->route(inner) : 0;
            if (routed == 1 && !bySignal)
                return OSUtil::SYNC_STOPPED_BY_HANDLER;
        }
        else if (received == sent)
        {
            signal = received;
            return OSUtil::SYNC_RETURNED;
        }
        else
        {
            // The late answer of an earlier synchronous send that timed out: it is an ordinary signal
            // of the process and waits in its queue for the run loop.
            const int32_t own = OSUtil::GetCurrentPid();
            received->setOwner(-1, own);
            SignalDelivery::Post(QueueElement::MakePointer(received), own, received->getSender());
        }
        if (timeoutMs > 0)
            left = static_cast<int32_t>(Clock::MsUntil(deadline));
    }
    return OSUtil::SYNC_TIMEOUT;
}
}  // namespace

int OSUtil::SendSynchronousSignal(SigBase*& signal, int32_t destination, RunnableObject* fastHandler,
                                  int32_t timeoutMs)
{
    return sendSynchronously(signal, destination, fastHandler, timeoutMs, false);
}

int OSUtil::SendSynchronousSignalBySignal(SigBase*& signal, int32_t destination, RunnableObject* fastHandler,
                                          int32_t timeoutMs)
{
    return sendSynchronously(signal, destination, fastHandler, timeoutMs, true);
}

void OSUtil::SendFast(SigBase* signal, int32_t destination)
{
    auto* fast = new SigFast();
    fast->InsertSignal(signal);
    Send(fast, destination);
}

void OSUtil::SendPlain(uint8_t* buffer, int32_t destination)
{
    SignalObserver::SignalSent(nullptr, destination);
    if (buffer != nullptr)
        SignalDelivery::Post(QueueElement::FromPlainBuffer(buffer), destination, 0);
}

uint8_t* OSUtil::NewPlainElement(uint32_t payloadSize, uint32_t classWord)
{
    QueueElement* element = QueueElement::MakePlain(payloadSize, classWord);
    element->sender = GetCurrentPid();
    return element->payload();
}

void OSUtil::FreePlainElement(uint8_t* buffer)
{
    if (buffer != nullptr)
        QueueElement::Free(QueueElement::FromPlainBuffer(buffer));
}
