#include "ServiceClient.h"

#include <sstream>

#include "Clock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TickSignal.h"
#include "TimerService.h"
#include "Trace.h"

ServiceClient::ServiceClient(SigConsumer* consumer, int32_t pid)
    : consumer(consumer), pid(pid), joined(Clock::MonotonicCounter())
{
}

ServiceClient::~ServiceClient() = default;

void ServiceClient::sendTick() const
{
    TRACE_INT(TimerService::traceScope(), toString().c_str());
    auto* tick = new TickSignal();
    tick->setConsumer(consumer);
    OSUtil::Send(tick, pid);
}

std::string ServiceClient::toString() const
{
    std::ostringstream text;
    text << "'" << OSUtil::GetProcessName(pid) << "' with Sig-Consumer=0x" << std::hex
         << reinterpret_cast<uintptr_t>(consumer);
    return text.str();
}
