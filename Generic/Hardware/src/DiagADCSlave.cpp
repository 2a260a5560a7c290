#include "DiagADCSlave.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "Trace.h"

#include <memory>

namespace
{
TraceScope slaveScope("DiagADCSlave");

constexpr uint8_t COMMAND_CHANNELS = 0;
constexpr uint8_t COMMAND_VALUES = 1;
}  // namespace

DiagADCSlave::DiagADCSlave(const std::set<uint8_t>& wanted, bool externalTrigger)
    : AppTInt("DiagADC", PERIOD_MS, 8000, 0), channels(wanted.begin(), wanted.lower_bound(CHANNEL_LIMIT)),
      externalTrigger(externalTrigger)
{
}

DiagADCSlave::~DiagADCSlave() { terminate(); }

uint16_t DiagADCSlave::readChannel(uint8_t channel) const
{
    if (!isChannel(channel))
    {
        PANIC("unexpected channel");
        return 0;
    }
    return values[channel].load(std::memory_order_relaxed);
}

void DiagADCSlave::registerUnit(uint8_t, uint32_t, uint8_t, uint32_t, uint8_t)
{
    PANIC("new units not allowed");
}

void DiagADCSlave::trigger()
{
    if (acknowledged)
        OSUtil::Send(new CanSlaveAppDataSig(GROUP, COMMAND_VALUES, nullptr, 0), proxyPid);
}

void DiagADCSlave::tick()
{
    if (!externalTrigger)
        trigger();
}

void DiagADCSlave::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        proxyPid = signal->getPid("CanSlaveProxy");
    else if (signal->getPhase() == 2)
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), proxyPid);
    AppTInt::DefaultInitHandler(signal);
}

void DiagADCSlave::sigHandler(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        uint32_t mask = 0;
        for (uint8_t channel : channels)
            mask |= 1u << channel;
        auto* bytes = new uint8_t[4]{static_cast<uint8_t>(mask >> 24), static_cast<uint8_t>(mask >> 16),
                                     static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(mask)};
        OSUtil::Send(new CanSlaveAppDataSig(GROUP, COMMAND_CHANNELS, bytes, 4), proxyPid);
    }
    else if (auto* data = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(data);
        if (data->getCommand() == COMMAND_CHANNELS)
            acknowledged = true;
        else if (data->getCommand() == COMMAND_VALUES)
            takeData(*data);
        else
            TRACE_STREAM(slaveScope, 1, "DiagADC: unexpected signal, command " << int(data->getCommand()) << " dropped");
    }
    else
        AppTInt::sigHandler(signal);
}

void DiagADCSlave::takeData(const CanSlaveAppDataSig& data)
{
    if (data.getDataLength() != 2 * channels.size())
    {
        TRACE_STREAM(slaveScope, 1,
                     "DiagADC: unexpected length " << int(data.getDataLength()) << " for " << channels.size()
                                                   << " channels, dropped");
        return;
    }
    uint8_t bytes[CanSlaveAppDataSig::MAX_DATA_LENGTH];
    data.copyData(bytes, sizeof bytes);
    size_t i = 0;
    for (uint8_t channel : channels)
    {
        values[channel].store(static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]), std::memory_order_relaxed);
        ++i;
    }
}
