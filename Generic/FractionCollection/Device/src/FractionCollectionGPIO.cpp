#include "FractionCollectionGPIO.h"

#include "EventController.h"
#include "FractionTrigger.h"
#include "GPIOParametersComplete.h"
#include "SignalType.h"
#include "ExternalTriggerSources.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(FractionCollectionGPIO, FractionCollectionExternalTriggerSource, SignalType::KIND_OTHER,
                    "FractionCollectionGPIO")

namespace
{
TraceScope& gpioScope = ExternalTriggerSources::traceScope();

constexpr int32_t EVENT_BEGIN = 4792;
constexpr int32_t EVENT_END = 4793;
}  // namespace

FractionCollectionGPIO::FractionCollectionGPIO(int32_t targetPid, uint16_t key, const std::string& name)
    : FractionCollectionExternalTriggerSource(targetPid, key, KIND_GPIO, name)
{
}

void FractionCollectionGPIO::eventFromRemoteGPIO(int32_t runTime, int32_t state,
                                                 const GPIOParametersComplete& settings) const
{
    TRACE_STREAM(gpioScope, 1,
                 "FractionCollectionGPIO::eventFromRemoteGPIO(): " << getName() << " " << (state != 0 ? "BoP" : "EoP")
                                                                   << " runTime " << runTime << "msec");
    if (settings.getOn() != 1)
        return;
    EventController::sendEvent('V', state == 1 ? EVENT_BEGIN : EVENT_END, runTime);
    sendTrigger(state == 1 ? FractionTrigger::TRIG_TYPE_GPIO_BOF : FractionTrigger::TRIG_TYPE_GPIO_PRE_EOF, runTime,
                settings.getDelayMode() != 0 && runTime != 0 ? 1 : 0, 0);
}
