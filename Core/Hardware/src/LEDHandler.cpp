#include "LEDHandler.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "DynamicCoreParts.h"
#include "EventSignal.h"
#include "SignalHandle.h"
#include "Trace.h"

namespace
{
TraceScope ledScope("LEDHandler");

class LEDHandlerMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return LEDHandler::create(); }
};

LEDHandlerMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("LEDHandler", maker);
}  // namespace

LEDHandler* LEDHandler::create()
{
    switch (CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0)
    {
    case 4:
    case 6:
    case 7:
    case 8:
        return new LEDHandler();
    default:
        PANIC("Core type not allowed");
        return nullptr;
    }
}

LEDHandler::LEDHandler() : AppProcess("LEDHandler", PRIORITY, STACK_SIZE, 1) {}

LEDHandler::~LEDHandler() = default;

void LEDHandler::sigHandler(SigBase* signal)
{
    auto* event = signalCast<EventSignal>(signal);
    if (event == nullptr)
    {
        handleSystemSignal(signal);
        return;
    }
    SignalHandle<EventSignal> held(event);
    const int32_t number = held->getEventId();
    if (number >= EVENT_FIRST_STATE && number <= EVENT_LAST_STATE)
        setState(number - EVENT_FIRST_STATE);
    else if (number == EVENT_BLINK)
    {
        blinking = held->getParameter() != 0;
        TRACE_STREAM(ledScope, 1, "LEDHandler: blinking " << (blinking ? "on" : "off"));
    }
}

void LEDHandler::setState(int32_t newState)
{
    state = newState;
    TRACE_STREAM(ledScope, 1, "LEDHandler: state " << newState);
}
