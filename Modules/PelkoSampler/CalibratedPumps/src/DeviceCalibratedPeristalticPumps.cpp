/*
 * Builds the two metering pumps and their bubble sensor, connects them to data acquisition and
 * closes their jobs with a reply and, on failure, an event. In each acquisition tick fill pushes
 * the encoder registers; consume takes them back on the device's thread, and addRawDataPoints
 * turns them, the motor positions and the modelled volumes into points. Both sides walk the pumps
 * in the same order, which is all that ties a value to its pump. The constructor also records the
 * start-up settings under the name "(init)".
 */
#include "DeviceCalibratedPeristalticPumps.h"

#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "BubbleSensor.h"
#include "BubbleSensorSimulation.h"
#include "DeviceCalibratedPeristalticPumpAction.h"
#include "DeviceCalibratedPeristalticPumpsTrace.h"
#include "EventController.h"
#include "FPGADriver.h"
#include "MeteringPump.h"
#include "OLStepperMotorOpSeqDev.h"
#include "Rational.h"
#include "RawDataPointSignal.h"
#include "RegistryEntries.h"
#include "CARegEntry.h"
#include "CAVariant.h"
#include "SignalType.h"
#include "Trace.h"
#include "VolumeModelState.h"

#include <cmath>

// No factory is given, unlike for the action: the constructor is private and instance() makes the
// only object.
TYPED_OBJECT_DEFINE(DeviceCalibratedPeristalticPumps, OpSeqDeviceGeneric, SignalType::KIND_OTHER,
                    "DeviceCalibratedPeristalticPumps")

namespace
{
// Calling pumpsTrace during static initialisation creates the scope before main, not at the first
// traced line.
[[maybe_unused]] TraceScope& scopeBeforeMain = pumpsTrace();

constexpr const char* NAME = "DeviceCalibratedPeristalticPumps";
// The channel's period in ticks of the controller's base period of 5 ms: 1/50 s.
constexpr uint32_t CHANNEL_CYCLE = 4;
// Counted in integers. The device's own fill takes four of them, position and status for each of
// two pumps.
constexpr uint32_t CHANNEL_INT_CAPACITY = 20;
constexpr uint32_t CHANNEL_POOL = 50;
constexpr uint32_t SENSOR_REGISTER_BASE = 0x40000000;
constexpr double SENSOR_WINDOW_MS = 2000.0;

// Not owned: it points into the device's unique_ptr, and is null until the device is constructed
// and again once it is destroyed.
BubbleSensor* theSensor = nullptr;

MeteringPump::Config precisionPump()
{
    return MeteringPump::Config{3,
                                "METERING_PREC_PERI-PUMP",
                                0x40020900,
                                0x40020940,
                                0x40020944,
                                4000,
                                800,
                                {4019, 4020, 4021, 4022},
                                &RegistryEntries::SAMPLER_CalPeriPump_Precision_VolumerPerTurn_Nom,
                                &RegistryEntries::SAMPLER_CalPeriPump_Precision_PumpType};
}

// This pump has no encoder registers (both 0), so it gets no cyclic sources, and without a type
// entry its volume model type cannot be set.
MeteringPump::Config highFlowPump()
{
    return MeteringPump::Config{4,
                                "METERING_HIGHFLOW_PERI-PUMP",
                                0x40020B00,
                                0,
                                0,
                                5600,
                                5600,
                                {4023, 4024, MeteringPump::NO_SOURCE, MeteringPump::NO_SOURCE},
                                &RegistryEntries::SAMPLER_CalPeriPump_HighFlow_VolumerPerTurn_Nom,
                                nullptr};
}
}  // namespace

TraceScope& pumpsTrace()
{
    // A local static exists from its first use on, so other files' static initialisers can call
    // this in whatever order they run.
    static TraceScope scope("DeviceCalibratedPeristalticPumps");
    return scope;
}

DeviceCalibratedPeristalticPumps* DeviceCalibratedPeristalticPumps::instance()
{
    // Built on the first call, which reads the registry and writes encoder registers; whatever the
    // constructor needs must be ready by then.
    static DeviceCalibratedPeristalticPumps device;
    return &device;
}

BubbleSensor* DeviceCalibratedPeristalticPumps::bubbleSensor()
{
    return theSensor;
}

DeviceCalibratedPeristalticPumps::DeviceCalibratedPeristalticPumps()
    : OpSeqDeviceGeneric(false, 2, NAME, true, false), fpga(FPGADriver::instance())
{
    // The ids are the array indices, and pump(id) uses them without a range check.
    pumps[PUMP_PRECISION] = std::make_unique<MeteringPump>(precisionPump(), fpga);
    pumps[PUMP_HIGHFLOW] = std::make_unique<MeteringPump>(highFlowPump(), fpga);
    bubble = std::make_unique<BubbleSensor>(SENSOR_REGISTER_BASE, fpga, SENSOR_WINDOW_MS);
    theSensor = bubble.get();

    sensorVolumeDistance = RegistryEntries::SAMPLER_BSVolDist_ul.Get().GetDouble();
    // The settings start as a copy of what the sensor has in effect, so applying them unchanged
    // alters nothing but the volume distance.
    bubble->getLEDIntensities(settings.ledNeedle, settings.ledValve);
    settings.control = bubble->getActiveParams();
    // The registry's distance replaces the one just copied, so this line has to follow the copy of
    // the active parameters.
    settings.control.SensorVolumeDistance_ul = sensorVolumeDistance;
    settings.needle = bubble->getNeedleChannelParams();
    settings.valve = bubble->getValveChannelParams();
    settings.noise = bubble->getNoiseEstimatorParams();
    settings.name = "(init)";
    // Stored only after every field is filled in, since the map keeps its own copy.
    settingsRegisters[settings.name] = settings;
    simSettings.params = bubble->simulation().getParams();
    simSettings.name = "(init)";
    simRegisters[simSettings.name] = simSettings;

    for (const std::unique_ptr<MeteringPump>& pump : pumps)
    {
        if (pump->positionRegister != 0 && pump->statusRegister != 0 && fpga != nullptr)
        {
            // Only a pump with both registers is reset, and only if there is a driver.
            fpga->SetRegister32(pump->positionRegister, 0);
            fpga->SetRegister32(pump->statusRegister, 0);
        }
    }
}

DeviceCalibratedPeristalticPumps::~DeviceCalibratedPeristalticPumps()
{
    // Cleared before the members are destroyed, so bubbleSensor() does not hand out a pointer to a
    // deleted sensor.
    theSensor = nullptr;
}

void DeviceCalibratedPeristalticPumps::defineAcquisition(AcquisitionController& acquisition, int32_t receiverPid)
{
    // The sensor's channels are defined before channel 7; the motors and this device then share
    // channel 7.
    bubble->defineAcquisition(acquisition, receiverPid);
    acquisition.defineChannel(ACQUISITION_CHANNEL, CHANNEL_CYCLE, 0, receiverPid, 0, CHANNEL_INT_CAPACITY, CHANNEL_POOL,
                              true, 0);
    for (const std::unique_ptr<MeteringPump>& pump : pumps)
        acquisition.attachToChannel(ACQUISITION_CHANNEL, pump->motor.get());
    acquisition.attachToChannel(ACQUISITION_CHANNEL, this);
}

void DeviceCalibratedPeristalticPumps::fill(AcquisitionChannelSignal* signal)
{
    for (const std::unique_ptr<MeteringPump>& pump : pumps)
    {
        // A pump without registers still pushes two zeros, which keeps the four positions in the
        // signal fixed.
        signal->push(pump->readPosition());
        signal->push(static_cast<int32_t>(pump->readStatus()));
    }
}

void DeviceCalibratedPeristalticPumps::consume(AcquisitionChannelSignal* signal)
{
    for (const std::unique_ptr<MeteringPump>& pump : pumps)
    {
        // The order must match fill: position, then status, pump by pump.
        pump->lastEncoderPosition = signal->next();
        pump->lastEncoderStatus = signal->next();
    }
}

void DeviceCalibratedPeristalticPumps::registerRawData(AcquisitionController& acquisition)
{
    bubble->registerRawData(acquisition);
    // Four base ticks of 5 ms make 20 ms, hence 1/50 s; a change of CHANNEL_CYCLE must be made
    // here too.
    const Rational interval(1, 50);
    for (const std::unique_ptr<MeteringPump>& pump : pumps)
    {
        acquisition.RegisterRawDataSignal(static_cast<uint16_t>(pump->sources[0]), pump->name, "counts", interval, Rational(1), true);
        // The 100 matches the factor in addRawDataPoints, which sends hundredths of a microlitre:
        // 12.34 ul is sent as 1234.
        acquisition.RegisterRawDataSignal(static_cast<uint16_t>(pump->sources[1]), pump->name, "ul", interval, Rational(100), true);
        // NO_SOURCE is tested before the cast, which would turn -1 into source 65535. The
        // conditions must stay the same as in addRawDataPoints, so that points are sent only for
        // registered sources.
        if (pump->positionRegister != 0 && pump->sources[2] != MeteringPump::NO_SOURCE)
            acquisition.RegisterRawDataSignal(static_cast<uint16_t>(pump->sources[2]), pump->name + "_cyclic", "counts",
                                              interval, Rational(1), true);
        if (pump->statusRegister != 0 && pump->sources[3] != MeteringPump::NO_SOURCE)
            acquisition.RegisterRawDataSignal(static_cast<uint16_t>(pump->sources[3]), pump->name + "_cyclic", "status",
                                              interval, Rational(1), true);
    }
}

void DeviceCalibratedPeristalticPumps::addRawDataPoints(RawDataPointSignal& points, const RawDataTimeStamp& stamp,
                                                        int32_t channel)
{
    if (channel != ACQUISITION_CHANNEL)
    {
        bubble->addRawDataPoints(points, stamp, channel);
        return;
    }
    for (const std::unique_ptr<MeteringPump>& pump : pumps)
    {
        const int32_t position = pump->motorPosition();
        const VolumeModelState* state = pump->link.getState();
        // Without a current volume model the volume is reported as 0, while the counts are still
        // sent.
        const double volume = state != nullptr ? state->volumeAt(position) : 0;
        points.AddInt32Point(static_cast<uint16_t>(pump->sources[0]), stamp, position);
        // Adding 0.5 before floor rounds to the nearest hundredth, halves upwards, for negative
        // volumes too: -1.5 gives -1.
        points.AddInt32Point(static_cast<uint16_t>(pump->sources[1]), stamp,
                             static_cast<int32_t>(std::floor(100 * volume + 0.5)));
        if (pump->positionRegister != 0 && pump->sources[2] != MeteringPump::NO_SOURCE)
            points.AddInt32Point(static_cast<uint16_t>(pump->sources[2]), stamp, pump->lastEncoderPosition);
        if (pump->statusRegister != 0 && pump->sources[3] != MeteringPump::NO_SOURCE)
            points.AddInt32Point(static_cast<uint16_t>(pump->sources[3]), stamp, pump->lastEncoderStatus);
    }
}

void DeviceCalibratedPeristalticPumps::initPhase2(InitSignal* signal)
{
    // The base goes first; the counters and lists are added to a device it has already set up.
    OpSeqDeviceGeneric::initPhase2(signal);
    for (const std::unique_ptr<MeteringPump>& pump : pumps)
        pump->createDiagCounter();
    registerLists();
}

void DeviceCalibratedPeristalticPumps::initPhase3(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase3(signal);
    BubbleSensor::enableTemperatureSensors();
}

// Ends the channel's job: stores the code in the action, raises the event that fits a failure and
// then lets the base finish. A channel with no action, or with one of another type, goes straight
// to the base.
void DeviceCalibratedPeristalticPumps::finishAction(int32_t code, uint32_t channel)
{
    auto* action = signalCast<DeviceCalibratedPeristalticPumpAction>(getCurrentAction(channel));
    if (action != nullptr)
    {
        action->setReply(code);
        TRACE_STREAM(pumpsTrace(), 1, "Finished " << DeviceCalibratedPeristalticPumpAction::jobName(action->job)
                                                << ", Reply=" << code << " "
                                                << DeviceCalibratedPeristalticPumpAction::resultText(code));
        action->setParam(code);
        int32_t errorEvent = 0;
        // The specific groups are tested before the catch-all: 12 and 18 give the drive event, 13
        // and 14 the measurement event, 15 to 17 the control event, and any other code but 0, such
        // as 5, EVENT_FAILED. The control test is a range, so those three codes must stay
        // consecutive.
        if (code == DeviceCalibratedPeristalticPumpAction::RE_ERROR_DRIVE ||
            code == DeviceCalibratedPeristalticPumpAction::RE_ERROR_DRIVE_INDEX)
            errorEvent = EVENT_DRIVE_FAILED;
        else if (code == DeviceCalibratedPeristalticPumpAction::RE_ERROR_MEAS_BUBBLES_NOT_DETECTED ||
                 code == DeviceCalibratedPeristalticPumpAction::RE_ERROR_MEAS_BUBBLES_NOT_SHARP)
            errorEvent = EVENT_MEASUREMENT_FAILED;
        else if (code >= DeviceCalibratedPeristalticPumpAction::RE_ERROR_CONTROL_BUBBLES_NOT_DETECTED &&
                 code <= DeviceCalibratedPeristalticPumpAction::RE_ERROR_CONTROL_NOT_IN_TIME)
            errorEvent = EVENT_CONTROL_FAILED;
        else if (code != 0)
            errorEvent = EVENT_FAILED;
        // The jobs are the device's own (their returns are only deleted): the device raises the event.
        if (errorEvent != 0)
            EventController::sendEvent('V', errorEvent, code);
    }
    // Comes last, so that the action already holds its reply and parameter when the base finishes
    // it.
    OpSeqDeviceGeneric::finishAction(code, channel);
}
