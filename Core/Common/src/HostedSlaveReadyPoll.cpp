/*
 * Asks a slave application again and again whether it is ready and calls onReady once it says so.
 * The owner calls registerWith first, which sets the pid the queries go to, and then offers its
 * incoming signals to take. The confirmation of the registration starts the timer, each expiry
 * sends one query, and a non-zero first answer byte ends the poll.
 */
#include "HostedSlaveReadyPoll.h"

#include "CanSlaveAppSig.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "TimeOverSignal.h"
#include "TraceForced.h"

#include <utility>

HostedSlaveReadyPoll::HostedSlaveReadyPoll(uint8_t group, uint32_t cookie, const char* refusal,
                                           std::function<void()> onReady, uint8_t maximumBytes)
    : group(group), cookie(cookie), refusal(refusal), onReady(std::move(onReady)), maximumBytes(maximumBytes)
{
}

void HostedSlaveReadyPoll::registerWith(int32_t proxy, int32_t owner)
{
    proxyPid = proxy;
    OSUtil::Send(new CanSlaveAppRegSig(owner, group), proxyPid);
}

void HostedSlaveReadyPoll::start()
{
    // A second confirmation must not set a second timer, as the first could then no longer be
    // killed.
    if (timer == nullptr)
        timer = OSUtil::SetTimer(POLL_MS, cookie, -1, nullptr);
}

bool HostedSlaveReadyPoll::take(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        start();
        return true;
    }
    if (auto* expiry = signalCast<TimeOverSignal>(signal); expiry != nullptr && expiry->getCookie() == cookie)
    {
        signal->free();
        // An expiry already on its way when the poll ended asks nothing.
        if (timer != nullptr)
            OSUtil::Send(new CanSlaveAppDataSig(group, POLL_COMMAND, nullptr, 0), proxyPid);
        return true;
    }
    if (auto* answer = signalCast<CanSlaveAppDataSig>(signal); answer != nullptr && answer->getGroup() == group)
    {
        onAnswer(*answer);
        signal->free();
        return true;
    }
    // Not consumed: the signal still belongs to the caller.
    return false;
}

void HostedSlaveReadyPoll::onAnswer(const CanSlaveAppDataSig& answer)
{
    if (answer.getDataLength() == 0 || answer.getDataLength() > maximumBytes)
    {
        TRACE_FORCE_STREAM(refusal);
        return;
    }
    uint8_t ready = 0;
    (void)answer.copyData(&ready, 1);
    // A late answer after the end of the poll must not call onReady again.
    if (ready == 0 || timer == nullptr)
        return;
    // Stopped before the callback, so that a poll restarted from within onReady keeps its new
    // timer.
    stop();
    onReady();
}

void HostedSlaveReadyPoll::stop()
{
    if (timer == nullptr)
        return;
    OSUtil::KillTimer(timer);
    timer = nullptr;
}
