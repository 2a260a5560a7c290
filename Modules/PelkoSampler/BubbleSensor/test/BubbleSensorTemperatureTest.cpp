/*
 * Checks the path of the two head temperatures: consuming a channel 10 sample updates both head
 * channels, and a later request for that channel's points turns the stored values into two
 * raw-data points. The sensor is used directly, with no driver and no acquisition controller.
 */
#include "AcquisitionChannel.h"
#include "AcquisitionChannelSignal.h"
#include "BubbleSensor.h"
#include "BubbleSensorChannel.h"
#include "RawDataPointInt32.h"
#include "RawDataPointSignal.h"
#include "RawDataTimeStamp.h"
#include "TempSensDS1820.h"

#include <gtest/gtest.h>

#include <memory>

// Channel 10 reads both heads' 1-Wire temperatures (simulated: 248.5 to 251.4 degrees) in milli-degrees;
// its points carry them with the stamp given, and only channel 10's request adds them.
TEST(BubbleSensorTemperatureTest, ChannelTenReadsBothHeadsAndItsPointsCarryThemWithTheGivenStamp)
{
    BubbleSensor sensor(0x40000000, nullptr, 2000.0);
    AcquisitionChannel channel(BubbleSensor::TEMPERATURE_CHANNEL);
    AcquisitionChannelSignal sample(&channel, 16);
    sensor.consume(&sample);
    const int32_t needle = sensor.needleChannel().getTemperature();
    const int32_t valve = sensor.valveChannel().getTemperature();
    for (int32_t temperature : {needle, valve})
    {
        EXPECT_GE(temperature, 248500);
        EXPECT_LE(temperature, 251400);
    }
    // An index that belongs to no head reads as 0.
    EXPECT_EQ(BubbleSensor::readTemperature(-1), 0);

    RawDataTimeStamp stamp;
    stamp.SetTicks(77);
    RawDataPointSignal points;
    sensor.addRawDataPoints(points, stamp, 9);
    EXPECT_EQ(points.ItemCount(), 0u);
    sensor.addRawDataPoints(points, stamp, BubbleSensor::TEMPERATURE_CHANNEL);
    // The assertion ends the test on a wrong count, so the loop below does not take items from an
    // empty signal.
    ASSERT_EQ(points.ItemCount(), 2u);
    const struct
    {
        uint16_t source;
        int32_t value;
    } expected[] = {{4033, needle}, {4034, valve}};
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.source);
        // The unique_ptr takes ownership of the item. Taking from the front also checks the order:
        // needle (4033) before valve (4034).
        std::unique_ptr<RawDataItem> item = points.TakeFirstItem();
        const auto& point = static_cast<const RawDataPointInt32&>(*item);
        EXPECT_EQ(point.GetSourceNumber(), e.source);
        EXPECT_EQ(point.GetValue(), e.value);
        EXPECT_EQ(point.GetTicks(), 77);
    }
    TempSensDS1820::destroy();
}
