#include "FanHandlerSignal.h"

#include "Fan.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(FanHandlerSignal, SigBase, SignalType::KIND_SIGNAL, "FanHandlerSignal")

FanHandlerSignal::FanHandlerSignal() = default;

FanHandlerSignal::FanHandlerSignal(int32_t index, int32_t duty, int32_t detection)
    : index(index), duty(duty), detection(detection)
{
}

FanHandlerSignal::FanHandlerSignal(int32_t index, Fan* fan) : index(index), duty(0), detection(0), fan(fan) {}

// A fan that never reached a handler goes with the signal.
FanHandlerSignal::~FanHandlerSignal()
{
    delete fan;
}

Fan* FanHandlerSignal::takeFan()
{
    Fan* taken = fan;
    fan = nullptr;
    return taken;
}
