/*
 * Publishes the Z-axis's position, speed, current and temperature as raw-data signals with a 20 ms
 * period. registerRawData announces the signals and keeps their ids in rawDataIds,
 * configureAcquisition puts the motor on the acquisition channel, and provideRawData files one
 * point per signal under the stored ids. Registration therefore has to come before the first
 * points.
 */
#include "AcquisitionController.h"
#include "DeviceZAxis.h"
#include "OpSeqDeviceGeneric.h"
#include "Rational.h"
#include "RawDataPointSignal.h"
#include "ZAxisMotor.h"

#include <string>

namespace
{
constexpr int32_t RAW_DATA_CHANNEL = 2;
constexpr int32_t RAW_DATA_KIND = 2;
// 20 ms on the acquisition controller's 5 ms base; room for 20 values, a pool of 50 signals, reported
// through the raw-data timer.
constexpr uint32_t CHANNEL_CYCLE = 4;
constexpr uint32_t CHANNEL_INT_CAPACITY = 20;
constexpr uint32_t CHANNEL_POOL = 50;
// Must stay equal to CHANNEL_CYCLE (4 x 5 ms) and to the 1/50 s below, or the computed speed is
// scaled wrongly.
constexpr double SAMPLE_SECONDS = 0.02;
const Rational SAMPLE_INTERVAL(1, 50);
}  // namespace

void DeviceZAxis::registerRawData(AcquisitionController& acquisition, uint16_t posId, uint16_t speedId,
                                  uint16_t currentId, uint16_t tempId)
{
    struct Signal
    {
        uint16_t id;
        const char* suffix;
        const char* unit;
        int64_t countsPerUnit;
    };
    // The order fixes the indices that provideRawData uses. Temperature is declared with 100
    // counts per deg, so 36.5 deg travels as 3650.
    const Signal signals[] = {
        {posId, "-Pos", "um", 1}, {speedId, "-Speed", "um/sec", 1}, {currentId, "-Current", "mA", 1},
        {tempId, "-Temp", "deg", 100}};
    int index = 0;
    for (const Signal& signal : signals)
    {
        acquisition.RegisterRawDataSignal(signal.id, std::string(getName()) + signal.suffix, signal.unit,
                                          SAMPLE_INTERVAL, Rational(signal.countsPerUnit), true);
        rawDataIds[index++] = signal.id;
    }
}

void DeviceZAxis::configureAcquisition(AcquisitionController& acquisition, bool define)
{
    if (motor == nullptr)
        return;
    if (define)
        acquisition.defineChannel(RAW_DATA_CHANNEL, CHANNEL_CYCLE, 0, motor->getHostPid(), 0, CHANNEL_INT_CAPACITY,
                                  CHANNEL_POOL, true, 0);
    acquisition.attachToChannel(RAW_DATA_CHANNEL, motor);
}

void DeviceZAxis::provideRawData(RawDataPointSignal& points, const RawDataTimeStamp& stamp, int32_t kind) const
{
    if (kind != RAW_DATA_KIND || motor == nullptr)
        return;
    const double position = motor->countsToPosition(motor->getActualPosition());
    const double previous = motor->countsToPosition(motor->getPreviousActualPosition());
    points.AddInt32Point(rawDataIds[0], stamp, static_cast<int32_t>(position));
    // Speed is the difference of the last two positions: 100 um further in 20 ms gives 5000
    // um/sec, and the cast drops fractions.
    points.AddInt32Point(rawDataIds[1], stamp, static_cast<int32_t>((position - previous) / SAMPLE_SECONDS));
    points.AddInt32Point(rawDataIds[2], stamp, actualCurrent());
    points.AddInt32Point(rawDataIds[3], stamp, static_cast<int32_t>(motor->getMotorTemperature() * 100));
}
