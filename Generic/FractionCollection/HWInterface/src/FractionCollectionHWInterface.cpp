/*
 * Queues hardware requests in a map sorted by signal number and sends them one at a time.
 * enqueueRequest, handleReply, handleHWReady, setHWPid and releaseRequests each change one
 * condition for sending and then try dispatchNext, which checks them all. A request leaves the map
 * when it is sent and outstandingSigId blocks the next until handleReply clears it. fractionOpen
 * follows begins and ends across these calls and decides whether an end still has a purpose.
 * Feedback to the configuration partner bypasses all of this and is only logged.
 */
#include "FractionCollectionHWInterface.h"

#include "DiagBuffer.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionConfigFeedBack.h"
#include "FractionEndSig.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"

namespace
{
constexpr int32_t NO_PID = -1;

std::unique_ptr<DiagBuffer> makeBuffer(const char* name, const char* format, int32_t rows, const char* header)
{
    auto buffer = std::make_unique<DiagBuffer>(name, format, rows);
    buffer->setHeader(header);
    buffer->enterString(header);
    return buffer;
}

bool isEnd(const FractionCollectionHWIFSig& signal)
{
    return signal.getSigType() == FractionCollectionHWIFSig::FRACTION_END_SIG;
}

// Call it only after isEnd has returned true, because the cast is not checked.
bool sentAlways(const FractionCollectionHWIFSig& signal)
{
    return static_cast<const FractionEndSig&>(signal).sendAlways != 0;
}
}  // namespace

FractionCollectionHWInterface::FractionCollectionHWInterface() = default;

FractionCollectionHWInterface::~FractionCollectionHWInterface()
{
    // Sent requests have already left the map, so only those still waiting are freed here.
    for (auto& [sigId, signal] : pending)
        signal->free();
}

double FractionCollectionHWInterface::clockTime(double time)
{
    // Milliseconds become seconds: 2500 ticks give 2.5.
    return time != 0.0 ? time : OSUtil::GetMsTicks() / 1000.0;
}

void FractionCollectionHWInterface::log(const FractionCollectionHWIFSig& signal, double time, int32_t action,
                                        int32_t pid, const std::string& reply)
{
    if (sigLog != nullptr)
        sigLog->enter(nullptr, time, signal.getSigType(), action, pid, signal.getSigId(), reply.c_str());
}

void FractionCollectionHWInterface::discard(FractionCollectionHWIFSig* signal, double time)
{
    // The log reads the signal's type and number, so it has to come before free.
    log(*signal, time, ACTION_DISCARDED, NO_PID);
    signal->free();
}

bool FractionCollectionHWInterface::enqueueRequest(FractionCollectionHWIFSig* signal, double time)
{
    const double now = clockTime(time);
    if (isEnd(*signal))
    {
        for (auto entry = pending.begin(); entry != pending.end(); ++entry)
        {
            if (entry->second->getSigType() != FractionCollectionHWIFSig::FRACTION_BEGIN_SIG)
                continue;
            // The begin never reached the hardware: neither goes out.
            FractionCollectionHWIFSig* begin = entry->second;
            // Erasing invalidates the iterator; the loop is left by the return below and never
            // advances it.
            pending.erase(entry);
            discard(begin, now);
            discard(signal, now);
            return false;
        }
        if (fractionOpen == 0 && !sentAlways(*signal))
        {
            discard(signal, now);
            return false;
        }
    }
    log(*signal, now, ACTION_QUEUED, NO_PID);
    pending.emplace(signal->getSigId(), signal);
    // The signal may be sent within this call, so the caller must not touch it after true is
    // returned. The time is passed on unconverted, since dispatchNext stores it in the signal as
    // it came.
    dispatchNext(time);
    return true;
}

void FractionCollectionHWInterface::dispatchNext(double time)
{
    if (hwReady != 1 || hwPid == NO_PID)
        return;
    const double now = clockTime(time);
    // A send sets outstandingSigId and so ends the loop; it goes round again only after an end was
    // dropped.
    while (outstandingSigId == 0 && !pending.empty() && held == 0)
    {
        auto first = pending.begin();
        FractionCollectionHWIFSig* signal = first->second;
        if (signal->getSigType() == FractionCollectionHWIFSig::FRACTION_BEGIN_SIG)
        {
            if (bofEofLog != nullptr)
                bofEofLog->enter(nullptr, ROW_BEGIN, now);
            // Set on sending, not on the reply, so an end queued while the begin is still
            // outstanding is accepted.
            fractionOpen = 1;
        }
        else if (isEnd(*signal))
        {
            if (fractionOpen != 0)
            {
                if (bofEofLog != nullptr)
                    bofEofLog->enter(nullptr, ROW_END, now);
            }
            else if (!sentAlways(*signal))
            {
                // Tested again because the state can change while an end waits: it is queued
                // behind an outstanding begin, the begin comes back failed, fractionOpen drops to
                // 0 and the end has nothing left to close.
                pending.erase(first);
                discard(signal, now);
                continue;
            }
        }
        log(*signal, now, ACTION_SENT, hwPid);
        // The caller's time itself: 0 when the request goes out because of a ready report, a new hardware
        // process or a release, the reply's time when it goes out because of a reply.
        signal->setRunTime(time);
        // The number and the map entry are dealt with before Send, which hands the signal over to
        // the other process.
        outstandingSigId = signal->getSigId();
        pending.erase(first);
        OSUtil::Send(signal, hwPid);
    }
}

void FractionCollectionHWInterface::handleReply(FractionCollectionHWIFSig* signal, double time)
{
    outstandingSigId = 0;
    const double now = clockTime(time);
    log(*signal, now, ACTION_REPLY, signal->getSender(), signal->replyText(true));
    // Any reply but DONE means that the begin opened no fraction. For an end, only ABORTED keeps
    // the fraction open, so that a later end can still go out.
    if (signal->getSigType() == FractionCollectionHWIFSig::FRACTION_BEGIN_SIG &&
        signal->getReply() != FractionCollectionHWIFSig::REPLY_DONE)
    {
        if (bofEofLog != nullptr)
            bofEofLog->enter(nullptr, ROW_BEGIN_FAILED, now);
        fractionOpen = 0;
    }
    else if (isEnd(*signal) && signal->getReply() != FractionCollectionHWIFSig::REPLY_ABORTED)
        fractionOpen = 0;
    // Runs after fractionOpen is updated, because the next request may be an end that depends on
    // it.
    dispatchNext(now);
}

void FractionCollectionHWInterface::logReply(FractionCollectionHWIFSig* signal)
{
    log(*signal, clockTime(0.0), ACTION_REPLY, signal->getSender(), signal->replyText(false));
}

void FractionCollectionHWInterface::handleHWReady(FractionCollectionHWIFSig* signal)
{
    logReply(signal);
    // The cast relies on the caller passing only ready signals. Any value but 1 stops sending,
    // while requests go on being queued.
    hwReady = static_cast<FractionCollectionHWReadySig*>(signal)->ready;
    if (hwReady == 1)
        dispatchNext(0.0);
}

void FractionCollectionHWInterface::setHWPid(int32_t pid)
{
    hwPid = pid;
    if (hwReady == 1)
        dispatchNext(0.0);
}

void FractionCollectionHWInterface::releaseRequests()
{
    // Cleared first, since dispatchNext sends nothing while held is set.
    held = 0;
    dispatchNext(0.0);
}

void FractionCollectionHWInterface::createDiagBuffers()
{
    // Assigning a new buffer deletes the one held before, so a repeated call starts with fresh
    // logs.
    bofEofLog = makeBuffer("FC_BoF_EoF", "%d,%6.3f", 100, "SecsSince1970, BoF/EoF, runTime");
    sigLog = makeBuffer("FC_HWIF_Sigs", "%6.3f,%d,%d,%d,%d,%s", 200,
                        "SecsSince1970, runTime, sigType, action, Pid, SigId[, reply]");
}

void FractionCollectionHWInterface::deleteDiagBuffers()
{
    // With the pointers null, logging is skipped and the queue works on as before.
    bofEofLog.reset();
    sigLog.reset();
}

void FractionCollectionHWInterface::sendFeedBack(FractionCollectionHWIFSig* signal)
{
    // Logged as sent but not counted as outstanding, so feedback neither waits for a reply nor
    // delays a request.
    log(*signal, clockTime(0.0), ACTION_SENT, configPartnerPid);
    OSUtil::Send(signal, configPartnerPid);
}

void FractionCollectionHWInterface::sendFillVolumeFeedBack(int32_t tray, int32_t rack, int32_t unit, int32_t row,
                                                           int32_t col, double fillVolume)
{
    // The partner is checked before the signal is created, so none is left without a receiver.
    if (configPartnerPid != NO_PID)
        sendFeedBack(new FractionConfigFeedBack(FractionConfigFeedBack::SET_FILL_VOLUME, tray, rack, unit, row, col,
                                                fillVolume));
}

void FractionCollectionHWInterface::sendConfigFeedBack(int32_t messageType, int32_t tray, int32_t rack, int32_t unit,
                                                       int32_t row, int32_t col)
{
    if (configPartnerPid != NO_PID)
        sendFeedBack(new FractionConfigFeedBack(messageType, tray, rack, unit, row, col, 0.0));
}
