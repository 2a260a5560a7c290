#include "ValveTagSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ValveTagSignal, SigBase, SignalType::KIND_SIGNAL, "ValveTagSignal")

ValveTagSignal::ValveTagSignal() = default;

ValveTagSignal::ValveTagSignal(uint8_t valid) : valid(valid) {}

ValveTagSignal::~ValveTagSignal() = default;

void ValveTagSignal::setValveData(const std::string& part, uint8_t ports, uint8_t positions, int16_t offset,
                                  int16_t step, int16_t pressure)
{
    partNumber = part;
    portCount = ports;
    positionCount = positions;
    positionOffset = offset;
    positionStep = step;
    maxPressure = pressure;
}

void ValveTagSignal::getValveData(std::string& part, uint8_t& ports, uint8_t& positions, int16_t& offset,
                                  int16_t& step, int16_t& pressure) const
{
    part = partNumber;
    ports = portCount;
    positions = positionCount;
    offset = positionOffset;
    step = positionStep;
    pressure = maxPressure;
}

void ValveTagSignal::setPositionMap(const std::map<uint8_t, uint8_t>& other)
{
    if (&other != &map)
        map = other;
}

void ValveTagSignal::setExBytes(uint8_t a, uint8_t b)
{
    exByteA = a;
    exByteB = b;
}

void ValveTagSignal::getExBytes(uint8_t& a, uint8_t& b) const
{
    a = exByteA;
    b = exByteB;
}
