#include "CommandHandler.h"

#include "CommandHandlerTrace.h"
#include "IntervalTimer.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"

// The handler starts no timer yet, so every expiry names a timer it does not know.
void CommandHandler::handleTimer(TimeOverSignal* signal)
{
    SignalHandle<TimeOverSignal> expiry(signal);
    TRACE_STREAM(timerScope(), 4, "TavokCmdTmr, invalid timer, id " << static_cast<const void*>(expiry->getTimer()));
}
