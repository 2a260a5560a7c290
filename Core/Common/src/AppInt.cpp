#include "AppInt.h"

#include "IntControlSignal.h"
#include "OSUtilFastSem.h"
#include "OSUtilReceive.h"
#include "Trace.h"

namespace
{
TraceScope defaultDispatcherScope("AppIntProcessDefaultDispatcher");
TraceScope defaultHandlerScope("AppIntProcessDefaultHandler");
TraceScope dispatchSignalScope("AppIntProcessDispatchSignal");
TraceScope preDispatchSignalScope("AppIntProcessPreDispatchSignal");
TraceScope prepareScope("AppIntProcessPrepare");
TraceScope terminateScope("AppIntProcessTerminate");

const AppIntProcessBase::Traces& baseTraces()
{
    static const AppIntProcessBase::Traces texts{"AppInt",           defaultDispatcherScope, defaultHandlerScope,
                                                 dispatchSignalScope, preDispatchSignalScope, prepareScope,
                                                 terminateScope};
    return texts;
}

// The longest wait for a signal before the loop looks at its state again.
constexpr int32_t RECEIVE_TIMEOUT_MS = 500;
}  // namespace

AppInt::AppInt(const char* name, uint16_t value, uint8_t index, uint32_t stackSize, int abortFlag)
    : AppIntProcessBase(name, stackSize, abortFlag, baseTraces()), value(value), index(index)
{
}

bool AppInt::isControlSignal(SigBase* signal) const
{
    return signalCast<IntControlSignal>(signal) != nullptr;
}

void AppInt::runLoop()
{
    while (looping())
    {
        while (SigBase* signal = OSUtil::Receive(nullptr, RECEIVE_TIMEOUT_MS))
        {
            deliver(signal);
            if (OSUtil::GetFastSemValue(GetPid()) > 0 || !looping())
                break;
        }
        if (!serveInterrupts())
            break;
    }
}
