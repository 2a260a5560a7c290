#include "BoardTemperature.h"

#include <atomic>

namespace
{
constexpr int32_t CORE_TYPE_STATIC = 2;
constexpr int32_t CORE_TYPE_MODULE = 4;
constexpr double ROOM_TEMPERATURE = 25.0;

std::atomic<double>& simulatedValue()
{
    static std::atomic<double> value{ROOM_TEMPERATURE};
    return value;
}
}  // namespace

bool BoardTemperature::isAvailable(int32_t coreType)
{
    return coreType == CORE_TYPE_STATIC || coreType == CORE_TYPE_MODULE;
}

double BoardTemperature::getValue()
{
    return simulatedValue();
}

void BoardTemperature::setSimulatedValue(double degrees)
{
    simulatedValue() = degrees;
}
