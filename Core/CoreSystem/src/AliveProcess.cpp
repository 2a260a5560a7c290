#include "AliveProcess.h"

#include "GPInfoSignal.h"
#include "HostPostIndicator.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"

#include <atomic>
#include <cstring>

namespace
{
// The rounds of "AliveHigh", one program-wide 8-bit counter.
std::atomic<uint8_t> highRounds{0};
}  // namespace

AliveProcess::AliveProcess(const char* name, uint8_t priority, int32_t periodMs)
    : AppProcess(name, priority, STACK_SIZE, 0), lit(false), period(periodMs), high(std::strcmp(name, "AliveHigh") == 0)
{
}

void AliveProcess::onThreadStart()
{
    AppProcess::onThreadStart();
    OSUtil::Send(new GPInfoSignal(0, 0, ""), GetPid());
}

void AliveProcess::sigHandler(SigBase* signal)
{
    if (signalCast<GPInfoSignal>(signal) == nullptr)
    {
        handleSystemSignal(signal);
        return;
    }
    int32_t delay = period;
    bool switchIndicator = true;
    if (high)
    {
        delay = period / HIGH_ROUNDS;
        const uint8_t rounds = static_cast<uint8_t>(highRounds.fetch_add(1) + 1);
        switchIndicator = rounds % HIGH_ROUNDS == 0;
    }
    if (switchIndicator)
    {
        if (lit)
            HostLed3Off();
        else
            HostLed3On();
        lit = !lit;
    }
    OSUtil::Send(signal, GetPid());
    OSUtil::Delay(static_cast<uint32_t>(delay));
}

uint8_t AliveProcess::GetRounds()
{
    return highRounds;
}
