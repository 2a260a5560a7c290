#include "TagDriverProxy.h"

#include "CanSlaveAppSig.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "Trace.h"

#include <algorithm>

TagDriverProxy::TagDriverProxy(const char* processName, uint8_t group, TraceScope& scope, const char* prefix,
                               CommandText lateCommand)
    : AppProcess(processName, PRIORITY, STACK_SIZE, 0),
      group(group),
      scope(scope),
      prefix(prefix),
      lateCommand(lateCommand),
      slaves(GetPid(), group, scope, prefix)
{
}

void TagDriverProxy::sigHandler(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
        signal->free();
    else if (auto* late = signalCast<CanSlaveAppDataSig>(signal))
    {
        traceLateReply(*late);
        signal->free();
    }
    else if (!handleOwnSignal(signal))
        handleSystemSignal(signal);
}

void TagDriverProxy::traceLateReply(const CanSlaveAppDataSig& reply) const
{
    if (lateCommand == CommandText::CHARACTER)
        TRACE_STREAM(scope, 1,
                     prefix << ", reply for timed-out job" << ", cmd = " << static_cast<char>(reply.getCommand()));
    else
        TRACE_STREAM(scope, 1,
                     prefix << ", reply for timed-out job" << ", cmd = " << static_cast<int32_t>(reply.getCommand()));
}

std::optional<TagDriverProxy::Bytes> TagDriverProxy::exchange(int32_t block, uint8_t command, const Bytes& request,
                                                              AnswerCheck answers, const ExchangeTrace& trace)
{
    const int32_t slavePid = slaves.SlaveOf(block);
    if (slavePid == TagSlaveMap::NO_SLAVE)
    {
        TRACE_STREAM(scope, 1, prefix << ", block not registered" << trace.tagText);
        return std::nullopt;
    }
    if (trace.sendingLevel != NO_LINE)
        TRACE_STREAM(scope, trace.sendingLevel,
                     prefix << ", sending " << trace.jobName << " to slave" << trace.tagText);
    auto* bytes = new uint8_t[request.size()];
    std::copy(request.begin(), request.end(), bytes);
    OSUtil::Send(new CanSlaveAppDataSig(group, command, bytes, static_cast<uint8_t>(request.size())), slavePid);
    const uint32_t start = OSUtil::GetMsTicks();
    for (;;)
    {
        // Wrap-safe on the 32-bit millisecond clock.
        const auto waited = static_cast<int32_t>(OSUtil::GetMsTicks() - start);
        SignalHandle<CanSlaveAppDataSig> answer =
            waited < REPLY_TIMEOUT_MS ? ReceiveSignal<CanSlaveAppDataSig>(REPLY_TIMEOUT_MS - waited)
                                      : SignalHandle<CanSlaveAppDataSig>();
        if (answer == nullptr)
        {
            TRACE_STREAM(scope, 1, prefix << ", " << trace.jobName << " timeout" << trace.tagText);
            return std::nullopt;
        }
        Bytes reply(answer->getDataLength());
        (void)answer->copyData(reply.data(), answer->getDataLength());
        if (answer->getCommand() != command || !answers(reply, request))
        {
            traceLateReply(*answer);
            continue;
        }
        TRACE_STREAM(scope, trace.receivedLevel, prefix << ", received " << trace.jobName << " from slave" << trace.tagText);
        return reply;
    }
}
