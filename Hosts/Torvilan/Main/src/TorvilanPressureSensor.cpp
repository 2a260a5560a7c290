#include "TorvilanPressureSensor.h"

#include "SigBase.h"

TorvilanPressureSensor::TorvilanPressureSensor() : AppProcess("TorvilanPressureSensor", PRIORITY, STACK_SIZE, 1) {}

TorvilanPressureSensor::~TorvilanPressureSensor() = default;

void TorvilanPressureSensor::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}

void TorvilanPressureSensor::DefaultHandler(SigBase* signal)
{
    signal->free();
}
