// The sensors of a leak-extension board are leak sensors A1.
#include "LeakSensorA1.h"
#include "LeakSensorMaker.h"
#include "ServiceSlot.h"

#include <utility>

namespace
{
class LeakSensorA1Maker final : public LeakSensorMaker
{
public:
    LeakSensor* makeSensor(std::function<double()> ambientTemperature, std::function<double()> ptcCurrent,
                           std::function<void(bool)> powerSwitch) override
    {
        auto* sensor = new LeakSensorA1(std::move(ambientTemperature), std::move(ptcCurrent), false);
        sensor->setSwitchFunction(std::move(powerSwitch));
        return sensor;
    }
    // Said on the sensor's process (the extension board's status poll): taken at once.
    void markPresent(LeakSensor& sensor) override
    {
        auto& plugged = static_cast<LeakSensorA1&>(sensor);
        plugged.markChanged();
        plugged.takeChange();
    }
};

LeakSensorA1Maker maker;
const ServiceSlot<LeakSensorMaker>::Registrar registrar(maker);
}  // namespace
