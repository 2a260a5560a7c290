#include "ServiceClient.h"

#include <sstream>

#include "Clock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TickAllowance.h"
#include "TickSignal.h"
#include "TimerClient.h"
#include "TimerService.h"
#include "Trace.h"
#include "TraceOS.h"

ServiceClient::ServiceClient(SigConsumer* consumer, int32_t pid, TickAllowance* allowance)
    : consumer(consumer), pid(pid), joined(Clock::MonotonicCounter()), allowance(allowance)
{
}

ServiceClient::~ServiceClient() = default;

void ServiceClient::sendTick() const
{
    TRACE_INT(TimerService::traceScope(), toString().c_str());
    auto* tick = new TickSignal();
    tick->setConsumer(consumer);
    // While the clients trace their schedule, each tick's lines are written as it comes; while the OS
    // statistics record, the living ticks they count are those of clients that fall behind, not those
    // that wait quietly.
    const bool mayWait =
        !TraceScopeWantsLevel(TimerClient::scheduleScope(), TRACE_LEVEL_BIT(1)) && !TraceOS::GetSwitch();
    if (allowance != nullptr && allowance->takeQuietly(mayWait))
        OSUtil::SendQuietly(tick, pid);
    else
        OSUtil::Send(tick, pid);
}

std::string ServiceClient::toString() const
{
    std::ostringstream text;
    text << "'" << OSUtil::GetProcessName(pid) << "' with Sig-Consumer=0x" << std::hex
         << reinterpret_cast<uintptr_t>(consumer);
    return text.str();
}
