#include "LEDHandlerCanSlave.h"

#include "CanSlaveAppSig.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "Trace.h"

LEDHandlerCanSlave::LEDHandlerCanSlave() = default;

LEDHandlerCanSlave::~LEDHandlerCanSlave() = default;

void LEDHandlerCanSlave::setState(int32_t state)
{
    wishedState = state;
    showCurrent();
}

void LEDHandlerCanSlave::showCurrent()
{
    if (!sequenceRunning())
        show(wishedState);
}

void LEDHandlerCanSlave::show(int32_t state)
{
    TRACE_STREAM(traceScope(), 1, "LED color is " << state);
    auto* data = new uint8_t[1]{static_cast<uint8_t>(state)};
    OSUtil::Send(new CanSlaveAppDataSig(APP_GROUP, COMMAND_SHOW, data, 1), proxyPid);
}

void LEDHandlerCanSlave::initPhase(InitSignal& signal)
{
    if (signal.getPhase() == 1)
        proxyPid = signal.getPid("CanSlaveProxy");
    else if (signal.getPhase() == 2)
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), APP_GROUP), proxyPid);
}

bool LEDHandlerCanSlave::handleOwnSignal(SigBase* signal)
{
    auto* connected = signalCast<CanSlaveAppConSig>(signal);
    if (connected == nullptr)
        return false;
    connected->free();
    startStartup();
    return true;
}
