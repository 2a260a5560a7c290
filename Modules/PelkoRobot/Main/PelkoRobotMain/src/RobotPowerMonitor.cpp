/*
 * Turns converter readings into delay-sensor samples and supply voltages. fill pushes a raw
 * reading into an acquisition signal, consume moves a reading from a signal into one of two fields
 * chosen by channel id, and addPoint writes the chosen field out as a raw data point. The three
 * voltages are refreshed by consume, whichever channel it is called for, and the trace probe is
 * given their addresses in the constructor.
 */
#include "RobotPowerMonitor.h"

#include "AcquisitionChannelSignal.h"
#include "DiagADC.h"
#include "RawDataPointSignal.h"
#include "Rational.h"
#include "TraceSignalProbe.h"

namespace
{
// A supply: its converter channel and its counts per volt.
struct Supply
{
    uint8_t channel;
    Rational countsPerVolt;
};

constexpr Supply ROBOT_SUPPLY{35, Rational(22860 / 6, 24 / 6)};
constexpr Supply BOARD_SUPPLY{36, Rational(14910 / 6, 24 / 6)};
constexpr Supply DRIVER_SUPPLY{32, Rational(19133, 12)};

// The cast makes the product a double, so the division keeps its fraction. The robot supply has
// 3810 / 4 counts per volt, so 3810 counts give 3810 * 4 / 3810 = 4 V.
double volts(const Supply& supply)
{
    return DiagADC::GetChannel(supply.channel) * static_cast<double>(supply.countsPerVolt.Denominator()) /
           supply.countsPerVolt.Numerator();
}

const Rational TRACE_SCALE(10, 1);
}  // namespace

RobotPowerMonitor::RobotPowerMonitor()
{
    TraceSignalProbe* probe = TraceSignalProbe::instance();
    probe->addDoubleTracePoint("", "Robot-Power", &robotPower, TRACE_SCALE, "V");
    probe->addDoubleTracePoint("", "Board-Power", &boardPower, TRACE_SCALE, "V");
    probe->addDoubleTracePoint("", "Driver-Power", &driverPower, TRACE_SCALE, "V");
}

RobotPowerMonitor::~RobotPowerMonitor()
{
    // The probe was given the addresses of these fields, so the trace points must go before the
    // object does.
    TraceSignalProbe* probe = TraceSignalProbe::instance();
    for (const double* value : {&robotPower, &boardPower, &driverPower})
        probe->removeTracePoints(value);
}

void RobotPowerMonitor::fill(AcquisitionChannelSignal* signal)
{
    signal->push(static_cast<int32_t>(DiagADC::GetChannel(DELAY_SENSOR_ADC)));
}

void RobotPowerMonitor::consume(AcquisitionChannelSignal* signal)
{
    if (signal->getChannelId() == DELAY_SENSOR_CHANNEL)
        delaySensor = signal->next();
    else
        fastDelaySensor = signal->next() + 1;
    robotPower = volts(ROBOT_SUPPLY);
    boardPower = volts(BOARD_SUPPLY);
    driverPower = volts(DRIVER_SUPPLY);
}

void RobotPowerMonitor::addPoint(int32_t channel, RawDataPointSignal& points, const RawDataTimeStamp& stamp) const
{
    if (channel == DELAY_SENSOR_CHANNEL)
        points.AddInt32Point(DELAY_SENSOR_SOURCE, stamp, delaySensor);
    else
        points.AddInt32Point(FAST_DELAY_SENSOR_SOURCE, stamp, fastDelaySensor);
}
