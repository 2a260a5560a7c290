/*
 * Runs a two-channel bubble sensor in the acquisition cycle: it stores motor position and state
 * with each sample, lets both channels look for edges and uses the events to measure the pump's
 * volume per turn or to set a motor stop target. fill() and takeSample() exchange the values in
 * one fixed order. SetControlParams() has to accept settings before StartMonitor() can use them;
 * StartMonitor() resets the run's state in active and StopMonitor() sends the summary. While
 * monitoring, a new processed event leads through ProcessEvents() to calibration and then to
 * control, which needs a valid volume rate.
 */
#include "BubbleSensor.h"

#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "BubbleSensorChannel.h"
#include "BubbleSensorSimulation.h"
#include "BubbleSensorTrace.h"
#include "CAVariant.h"
#include "DefaultFloatText.h"
#include "FPGADriver.h"
#include "MotorLink.h"
#include "OLStepperEncDrive.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OLStepperTargetUpdate.h"
#include "Rational.h"
#include "RawDataPointSignal.h"
#include "RawDataVariantSource.h"
#include "TempSensDS1820.h"
#include "Trace.h"
#include "VolumeModel.h"
#include "VolumeModelState.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t NEEDLE_LED_OFFSET = 0x20F40;
constexpr uint32_t VALVE_LED_OFFSET = 0x20F44;
// The channel's period in ticks of the controller's 5 ms.
constexpr uint32_t SAMPLE_CYCLE = 1;
const Rational SAMPLE_INTERVAL(1, 200);
constexpr uint32_t CHANNEL_INT_CAPACITY = 16;
constexpr uint32_t CHANNEL_POOL = 50;
// The temperature channel: 500 ms in ticks of 5 ms.
constexpr uint32_t TEMPERATURE_CYCLE = 100;
const Rational TEMPERATURE_INTERVAL(1, 2);
// The 1-Wire master of the heads' temperature sensors: interrupt source, data and control register.
constexpr uint8_t ONE_WIRE_INTERRUPT_SOURCE = 27;
constexpr uint32_t ONE_WIRE_DATA_REGISTER = 0x40020F50;
constexpr uint32_t ONE_WIRE_CONTROL_REGISTER = 0x40020F54;
// The window lengths (ms) the sensor takes; a head's filters are bounded by the longest one's samples.
constexpr double SHORTEST_WINDOW_MS = 100.0;
constexpr double LONGEST_WINDOW_MS = 5000.0;
static_assert(NoiseEstimatorParams::MAX_LENGTH == LONGEST_WINDOW_MS / BSTPVMark::SAMPLE_PERIOD_MS);

const char* timingText(bool inTime)
{
    return inTime ? "in time" : "NOT IN TIME";
}

const char* activeText(bool active)
{
    return active ? "active" : "INACTIVE";
}

const char* capturedText(bool captured)
{
    return captured ? "captured" : "NOT CAPTURED";
}
}  // namespace

// The window is rounded up to whole samples. windowLength has to be declared before
// samplesPerWindow, because members are initialised in the order of their declaration and not of
// this list.
BubbleSensor::BubbleSensor(uint32_t registerBase, FPGADriver* driver, double wantedWindow)
    : fpga(driver), windowLength(std::clamp(wantedWindow, SHORTEST_WINDOW_MS, LONGEST_WINDOW_MS)),
      needleLedRegister(registerBase + NEEDLE_LED_OFFSET), valveLedRegister(registerBase + VALVE_LED_OFFSET),
      samplesPerWindow(static_cast<int>(std::ceil(windowLength / BSTPVMark::SAMPLE_PERIOD_MS))),
      sim(std::make_unique<BubbleSensorSimulation>())
{
    // The two numbers are the ids of the channel's raw and processed event sources;
    // registerRawData() has to register the same ones.
    needle = std::make_unique<BubbleSensorChannel>("Needle", BSTPVMark::SAMPLE_PERIOD_MS, 4028, 4030, samplesPerWindow);
    valve = std::make_unique<BubbleSensorChannel>("Valve", BSTPVMark::SAMPLE_PERIOD_MS, 4029, 4031, samplesPerWindow);
    s1 = needle.get();
    s2 = valve.get();
    controlChannel = valve.get();
}

BubbleSensor::~BubbleSensor() = default;

void BubbleSensor::configureTemperatureSensors()
{
    TempSensDS1820::instance().configure(ONE_WIRE_INTERRUPT_SOURCE, ONE_WIRE_DATA_REGISTER, ONE_WIRE_CONTROL_REGISTER);
}

void BubbleSensor::destroyTemperatureSensors()
{
    TempSensDS1820::destroy();
}

void BubbleSensor::enableTemperatureSensors()
{
    TempSensDS1820& sensors = TempSensDS1820::instance();
    sensors.enableChannel(NEEDLE_TEMPERATURE_LINE, true);
    sensors.enableChannel(VALVE_TEMPERATURE_LINE, true);
}

// Gives thousandths of a degree, so 25.5 becomes 25500, and the cast cuts off any finer fraction.
// Line -1 is answered with 0 without asking the sensors.
int32_t BubbleSensor::readTemperature(int16_t line)
{
    if (line == -1)
        return 0;
    return static_cast<int32_t>(TempSensDS1820::instance().getTemperature(static_cast<uint16_t>(line)) * 1000);
}

void BubbleSensor::defineAcquisition(AcquisitionController& acquisition, int32_t receiver)
{
    acquisition.defineChannel(SAMPLE_CHANNEL, SAMPLE_CYCLE, 0, receiver, 0, CHANNEL_INT_CAPACITY, CHANNEL_POOL, true, 0);
    acquisition.defineChannel(TEMPERATURE_CHANNEL, TEMPERATURE_CYCLE, 0, receiver, 0, CHANNEL_INT_CAPACITY, CHANNEL_POOL,
                              true, 0);
    acquisition.attachToChannel(SAMPLE_CHANNEL, this);
    acquisition.attachToChannel(TEMPERATURE_CHANNEL, this);
}

void BubbleSensor::registerRawData(AcquisitionController& acquisition)
{
    acquisition.RegisterRawDataSignal(4025, "Bubble sensor needle intensity", "cnts", SAMPLE_INTERVAL, Rational(1), true);
    acquisition.RegisterRawDataSignal(4026, "Bubble sensor valve intensity", "cnts", SAMPLE_INTERVAL, Rational(1), true);
    acquisition.RegisterRawDataSignal(4027, "Bubble sensor pump volume position", "ul", SAMPLE_INTERVAL, Rational(100), true);
    const char* const names[] = {"Bubble sensor needle edge det raw", "Bubble sensor valve edge det raw",
                                 "Bubble sensor needle edge det processed", "Bubble sensor valve edge det processed"};
    // The order of the names fixes the roles: indexes 0 and 1 are the raw sources of needle and
    // valve, 2 and 3 the processed ones. The channels get plain pointers while eventSources keeps
    // the ownership.
    for (uint16_t index = 0; index < 4; ++index)
        eventSources[index].reset(acquisition.registerVariantSource(static_cast<uint16_t>(4028 + index), names[index]));
    resultSource.reset(acquisition.registerVariantSource(RESULT_EVENT_SOURCE, "Bubble sensor result events"));
    needle->setEventSources(eventSources[0].get(), eventSources[2].get());
    valve->setEventSources(eventSources[1].get(), eventSources[3].get());
    acquisition.RegisterRawDataSignal(4033, "Bubble sensor needle temp", "C", TEMPERATURE_INTERVAL, Rational(1000), true);
    acquisition.RegisterRawDataSignal(4034, "Bubble sensor valve temp", "C", TEMPERATURE_INTERVAL, Rational(1000), true);
}

// The values must fit the scales given in registerRawData(): temperatures are already in
// thousandths, and the volume is multiplied by 100 here, so 12.34 ul is stored as 1234.
void BubbleSensor::addRawDataPoints(RawDataPointSignal& points, const RawDataTimeStamp& stamp, int32_t kind) const
{
    if (kind == TEMPERATURE_CHANNEL)
    {
        points.AddInt32Point(4033, stamp, needle->getTemperature());
        points.AddInt32Point(4034, stamp, valve->getTemperature());
        return;
    }
    if (kind != SAMPLE_CHANNEL)
        return;
    const RawDataTimeStamp& centre = needle->getWindow().mark(needle->getNewerCentre()).timeStamp;
    points.AddInt32Point(4025, centre, static_cast<int32_t>(std::floor(needle->getNewerMean() + 0.5)));
    points.AddInt32Point(4026, centre, static_cast<int32_t>(std::floor(valve->getNewerMean() + 0.5)));
    points.AddInt32Point(4027, stamp, static_cast<int32_t>(std::floor(active.State_VolumePassed_nom_ul * 100 + 0.5)));
}

bool BubbleSensor::setLEDIntensities(double needleValue, double valveValue)
{
    if (isMonitoring())
        return false;
    needleIntensity = std::clamp(needleValue, 0.0, 1.0);
    valveIntensity = std::clamp(valveValue, 0.0, 1.0);
    setLEDIntensity(needleLedRegister, needleIntensity);
    setLEDIntensity(valveLedRegister, valveIntensity);
    return true;
}

void BubbleSensor::getLEDIntensities(double& needleValue, double& valveValue) const
{
    needleValue = needleIntensity;
    valveValue = valveIntensity;
}

void BubbleSensor::setLEDIntensity(uint32_t address, double intensity)
{
    // Full intensity maps to 65535 and fractions are rounded down, so 0.5 gives 32767. The
    // intensity must already lie in 0..1.
    const uint32_t pwm = static_cast<uint32_t>(std::floor(intensity * 65535));
    TRACE_PRINTF(bubbleSensorTrace(), 1, "BubbleSensor: set LED intensity [0x%X]=%s%%, pwm=%u/65535", address,
                 DefaultFloatText(intensity * 100).c_str(), pwm);
    if (fpga != nullptr)
        fpga->SetRegister32(address, pwm);
}

// Refused while monitoring, because the channel's setParams() rebuilds its geometry and clears its
// events, and the captured event indexes in active would then point into emptied lists.
bool BubbleSensor::setNeedleChannelParams(const BubbleChannelParams& params)
{
    if (isMonitoring())
        return false;
    needle->setParams(params);
    return true;
}

bool BubbleSensor::setValveChannelParams(const BubbleChannelParams& params)
{
    if (isMonitoring())
        return false;
    valve->setParams(params);
    return true;
}

const BubbleChannelParams& BubbleSensor::getNeedleChannelParams() const
{
    return needle->getParams();
}

const BubbleChannelParams& BubbleSensor::getValveChannelParams() const
{
    return valve->getParams();
}

bool BubbleSensor::setNoiseEstimatorParams(const NoiseEstimatorParams& params)
{
    if (isMonitoring())
        return false;
    needle->setNoiseEstimatorParams(params);
    valve->setNoiseEstimatorParams(params);
    return true;
}

const NoiseEstimatorParams& BubbleSensor::getNoiseEstimatorParams() const
{
    return needle->getNoiseEstimatorParams();
}

// Collects the problems of a record as flags in record.status, where 0 means usable. Without a
// motor link the later tests have nothing to read, so that case returns at once; the others add
// up.
void BubbleSensor::checkControlParams(BSCP& record) const
{
    record.status = 0;
    const MotorLink* link = record.motorLink;
    if (link == nullptr)
    {
        record.status = BSCP::INVALID_MOTOR_LINK_REF;
        return;
    }
    if (link->motor == nullptr)
        record.status = BSCP::INVALID_MOTOR_LINK_REF;
    if (record.calibration && record.SensorVolumeDistance_ul <= 0)
        record.status |= BSCP::INVALID_MEASUREMENT_DISTANCE;
    if (!record.control)
        return;
    if (link->SetSpeed_RPM_Plateau <= 0)
        record.status |= BSCP::INVALID_MOTOR_LINK_SETSPEED;
    if (!record.calibration && record.Control_VolumePerTurn_ul <= 0)
        record.status |= BSCP::INVALID_CONTROL_VOLUME_RATE;
    // The volume that passes while an edge is being detected must lie before the stop.
    const BubbleChannelParams& params = record.controlSensorValve ? valve->getParams() : needle->getParams();
    // An edge is judged at the middle of the detection window, about EDWL / 2 + AWSS ms behind the
    // newest sample. With EDWL 200 and AWSS 20 that is 120 ms; at 100 ul per turn and 60 RPM 12 ul
    // pass meanwhile, so an event-to-stop distance of 12 ul is still rejected and anything greater
    // passes.
    const double delay = params.EDWL * 0.5 + params.AWSS;
    double volumePerTurn = record.Control_VolumePerTurn_ul;
    if (record.calibration)
        volumePerTurn = link->getState() ? link->getState()->getModel().getParams().volumePerTurn : 0;
    if (record.EventToStopVolumeDistance_ul <= volumePerTurn * link->SetSpeed_RPM_Plateau / 60 * delay / 1000)
        record.status |= BSCP::INVALID_CONTROL_DISTANCE;
}

// Returns false only when monitoring is running. A record that fails the check also returns true,
// so the caller has to look at record.status.
bool BubbleSensor::SetControlParams(BSCP& record)
{
    TRACE_STREAM(bubbleSensorTrace(), 1, "BubbleSensor::SetControlParams():");
    if (isMonitoring())
    {
        record.status = BSCP::INVALID_ACCESS;
        return false;
    }
    checkControlParams(record);
    // Only an accepted record replaces the active one as a whole. After a rejected one the former
    // settings stay in force, apart from simulationMode, which is taken over in both cases.
    if (record.status == 0)
    {
        active = record;
        active.eventProcessing = 0;
        monitoredMotor.store(active.motorLink->motor);
    }
    active.simulationMode = record.simulationMode;
    TRACE_STREAM(bubbleSensorTrace(), 1, active.describeParams());
    TRACE_STREAM(bubbleSensorTrace(), 1, active.describeStatus());
    return true;
}

void BubbleSensor::StartMonitor()
{
    TRACE_STREAM(bubbleSensorTrace(), 1, "BubbleSensor::StartMonitor():");
    if (isMonitoring() || active.status != 0)
    {
        TRACE_STREAM(bubbleSensorTrace(), 1, " ERROR, already active!");
        return;
    }
    TRACE_STREAM(bubbleSensorTrace(), 1, " Ok, started.");
    // Events found before the start must go, since the channels evaluate samples outside a run
    // too. The capture indexes below are reset along with the lists they point into.
    needle->clearEvents();
    valve->clearEvents();
    active.State_VolumePassed_nom_ul = 0;
    active.calibrationActivated = active.calibration;
    active.State_Meas_SensorEventsCaptured = false;
    active.calibrationResult = false;
    active.State_Meas_VolumePerTurn_ul = 0;
    active.State_Meas_EventIdx_Captured_S1 = -1;
    active.State_Meas_EventIdx_Captured_S2 = -1;
    active.controlActivated = active.control;
    active.State_Control_EventIdx_Captured = -1;
    active.controlExecuted = false;
    active.inTime = false;
    // S1 and S2 are roles and not fixed channels: with s1IsNeedle the needle is S1, otherwise the
    // valve is. Calibration later expects the S1 event at the smaller volume.
    s1 = active.s1IsNeedle ? needle.get() : valve.get();
    s2 = active.s1IsNeedle ? valve.get() : needle.get();
    controlChannel = active.controlSensorValve ? valve.get() : needle.get();
    if (active.control)
    {
        controlModel.reset();
        if (active.calibration)
        {
            active.transportNeedleToValve = active.s1IsNeedle;
            // Holds control back until evaluateCalibration() has found a usable volume per turn;
            // without calibration the rate from the settings counts as valid from the start.
            active.State_Control_VolumeRateValid = false;
        }
        else
        {
            active.State_Control_VolumeRateValid = true;
        }
    }
    if (active.simulationMode)
        sim->Start();
    // Set after the run's state has been reset: fill() copies this flag into the samples, and
    // takeSample() starts evaluating when it reads a 1.
    monitoring.store(1);
    active.eventProcessing = 1;
}

// Ends the run and sends a summary. The result carries the stamp of the last sample taken, while
// the volume is computed from the motor's position at this moment.
void BubbleSensor::StopMonitor()
{
    TRACE_STREAM(bubbleSensorTrace(), 1, "BubbleSensor::StopMonitor():");
    if (!isMonitoring())
    {
        TRACE_STREAM(bubbleSensorTrace(), 1, " ERROR, already inactive!");
        return;
    }
    TRACE_STREAM(bubbleSensorTrace(), 1, " Ok, stopped.");
    sim->Stop();
    monitoring.store(0);
    active.eventProcessing = 0;
    if (active.motorLink != nullptr && active.motorLink->getState() != nullptr)
        active.State_VolumePassed_nom_ul = std::fabs(active.motorLink->getState()->volumeAt(motorPosition()));

    CAVariant result(VARIANT_OBJECT);
    result["Type"] = "Result";
    result["VolumePassed_nom_ul"] = DefaultFloatText(active.State_VolumePassed_nom_ul);
    result["Calibration"] = activeText(active.calibrationActivated);
    if (active.calibrationActivated)
    {
        result["Calib_SensorEvents"] = capturedText(active.State_Meas_SensorEventsCaptured);
        result["Calib_VolumePerTurn_ul"] = DefaultFloatText(active.State_Meas_VolumePerTurn_ul);
    }
    result["Control"] = activeText(active.controlActivated);
    if (active.controlActivated)
    {
        result["Control_VolumePerTurn_ul"] = DefaultFloatText(active.Control_VolumePerTurn_ul);
        result["Control_SensorEvents"] = capturedText(active.controlExecuted);
        result["Control_InTime"] = timingText(active.inTime);
    }
    sendResult(result, lastMark);
}

// Takes encoder counts when the drive has an encoder and step counts otherwise. Without a motor
// the position is 0.
int32_t BubbleSensor::motorPosition() const
{
    OLStepperMotorOpSeqDev* motor = monitoredMotor.load();
    if (motor == nullptr)
        return 0;
    OLStepperEncDrive& drive = motor->getDrive();
    return drive.hasEncoder() ? drive.readEncoder() : drive.readSteps();
}

// Writes the five values in the order in which takeSample() reads them, so both have to change
// together. The two leading zeros hold the places of the needle and valve intensities. Monitoring
// and simulator state travel with the sample, so that it is evaluated under the state in which it
// was filled.
void BubbleSensor::fill(AcquisitionChannelSignal* signal)
{
    if (signal->getChannelId() != SAMPLE_CHANNEL)
        return;
    signal->push(int32_t{0});
    signal->push(int32_t{0});
    signal->push(motorPosition());
    signal->push(static_cast<int32_t>(monitoring.load()));
    signal->push(static_cast<int32_t>(sim->getState()));
}

void BubbleSensor::consume(AcquisitionChannelSignal* signal)
{
    if (signal->getChannelId() == SAMPLE_CHANNEL)
        takeSample(signal);
    else
        takeTemperatures();
}

void BubbleSensor::takeTemperatures()
{
    needle->setTemperature(readTemperature(NEEDLE_TEMPERATURE_LINE));
    valve->setTemperature(readTemperature(VALVE_TEMPERATURE_LINE));
    TRACE_STREAM(bubbleSensorTemperatureTrace(), 1,
                 "Temperature Bubble-sensors:" << " Needle = " << needle->getTemperature() << " m deg C"
                                               << " Valve  = " << valve->getTemperature() << " m deg C");
}

// Turns one sample into a mark and passes it to both channels, even outside a run, which keeps
// their windows and noise estimates up to date. Volumes and event evaluation also need the
// sample's monitoring flag and a motor link with a state.
void BubbleSensor::takeSample(AcquisitionChannelSignal* signal)
{
    int32_t needleValue = signal->next();
    int32_t valveValue = signal->next();
    lastPositionCounts = signal->next();
    lastSampleMonitoring = signal->next();
    const int simulationState = signal->next();

    BSTPVMark mark;
    if (const RawDataTimeStamp* stamp = signal->GetTimeStamp())
    {
        mark.timeStamp = *stamp;
        // Comes before the channels get the sample, so the end of a run goes out ahead of the
        // events this sample may produce.
        endRuns(*stamp);
    }
    mark.MPPC = lastPositionCounts;
    sim->GetSimulationData(simulationState, lastPositionCounts, needleValue, valveValue);
    const bool measuring = lastSampleMonitoring == 1 && active.motorLink != nullptr && active.motorLink->getState();
    if (measuring)
    {
        mark.measuredVolume = std::fabs(active.motorLink->getState()->volumeAt(lastPositionCounts));
        mark.measuredVolumeValid = true;
    }
    lastMark = mark;
    needle->processSample(mark, static_cast<uint32_t>(needleValue));
    valve->processSample(mark, static_cast<uint32_t>(valveValue));
    if (!measuring)
        return;
    const double volume = mark.measuredVolume;
    active.State_Meas_MaskingActive_S1 = volume < active.MaskingVolume_ul_S1;
    active.State_Meas_MaskingActive_S2 = volume < active.MaskingVolume_ul_S2;
    active.State_Control_MaskingActive = volume < active.MaskingVolume_ul;
    active.State_VolumePassed_nom_ul = volume;
    if (needle->hasNewProcessedEvent() || valve->hasNewProcessedEvent())
        ProcessEvents();
}

// Calibration goes first because it can make the volume rate valid, and control may then act
// within the same call. takeSample() gets here only with a motor link that has a state, and both
// evaluations rely on that without checking.
void BubbleSensor::ProcessEvents()
{
    if (active.calibrationActivated)
        evaluateCalibration();
    if (active.controlActivated && active.State_Control_VolumeRateValid)
        evaluateControl();
}

namespace
{
// The position in the list of the first event from the masking volume on whose type the mode captures.
int firstCaptured(const std::deque<BubbleSensorEvent>& events, int mode, double maskingVolume, bool control)
{
    // The limit itself counts as passed: with a masking volume of 10 and matching events at 4, 10
    // and 15 ul the result is 1. Without a match it is -1.
    for (size_t i = 0; i < events.size(); ++i)
    {
        const double volume = control ? events[i].mark.controlVolume : events[i].mark.measuredVolume;
        if (volume >= maskingVolume && BSCP::eventModeMatches(mode, events[i].type))
            return static_cast<int>(i);
    }
    return -1;
}
}  // namespace

// Compares the nominal volume between the captured S1 and S2 events with the known volume between
// the sensors and corrects the nominal volume per turn by that ratio. An index that has been found
// is kept and not searched again.
void BubbleSensor::evaluateCalibration()
{
    const std::deque<BubbleSensorEvent>& events1 = s1->getProcessedEvents();
    const std::deque<BubbleSensorEvent>& events2 = s2->getProcessedEvents();
    if (active.State_Meas_EventIdx_Captured_S1 < 0)
        active.State_Meas_EventIdx_Captured_S1 = firstCaptured(events1, active.EventMode_S1, active.MaskingVolume_ul_S1, false);
    if (active.State_Meas_EventIdx_Captured_S2 < 0)
        active.State_Meas_EventIdx_Captured_S2 = firstCaptured(events2, active.EventMode_S2, active.MaskingVolume_ul_S2, false);
    const int index1 = active.State_Meas_EventIdx_Captured_S1;
    const int index2 = active.State_Meas_EventIdx_Captured_S2;
    if (active.State_Meas_SensorEventsCaptured || index1 < 0 || index2 < 0 ||
        index1 >= static_cast<int>(events1.size()) || index2 >= static_cast<int>(events2.size()))
        return;
    const BubbleSensorEvent& event2 = events2[static_cast<size_t>(index2)];
    const double difference = event2.mark.measuredVolume - events1[static_cast<size_t>(index1)].mark.measuredVolume;
    if (difference == 0)
        return;
    // Set before the sign is looked at, so a reversed order, S2 before S1, ends the calibration
    // without a volume per turn; calibrationResult stays false and control that waits for the rate
    // does not run.
    active.State_Meas_SensorEventsCaptured = true;
    active.calibrationResult = difference > 0;
    if (difference < 0)
        return;
    MotorLink* link = active.motorLink;
    // With 100 ul per turn in the model, 50 ul between the sensors and a measured difference of 40
    // ul, the result is 50 * 100 / 40 = 125 ul per turn.
    active.State_Meas_VolumePerTurn_ul =
        active.SensorVolumeDistance_ul * link->getState()->getModel().getParams().volumePerTurn / std::fabs(difference);
    // A rate outside the link's limits is still reported as the calibration result but not
    // released for control.
    if (active.control && link->limits.checkVolumePerTurn(active.State_Meas_VolumePerTurn_ul))
    {
        active.State_Control_VolumeRateValid = true;
        active.Control_VolumePerTurn_ul = active.State_Meas_VolumePerTurn_ul;
    }
    CAVariant variant(VARIANT_OBJECT);
    variant["Type"] = "Event-Calibration";
    variant["Calib_VolumePosition_ul"] = DefaultFloatText(event2.mark.measuredVolume);
    variant["Calib_VolumePerTurn_ul"] = DefaultFloatText(active.State_Meas_VolumePerTurn_ul);
    sendResult(variant, event2.mark);
    TRACE_STREAM(bubbleSensorTrace(), 1, "BubbleSensor::ProcessEvents():");
    TRACE_STREAM(bubbleSensorTrace(), 1,
                 " Calibration: captured events, VolumePerTurn_ul=" << DefaultFloatText(active.State_Meas_VolumePerTurn_ul));
}

// Works out the stop position from the first matching event and hands it to the motor, at most
// once per run.
void BubbleSensor::evaluateControl()
{
    MotorLink* link = active.motorLink;
    // Built at the first evaluation, because only then is the volume per turn settled. Type, start
    // position and side come from the motor's own state, so both models differ only in the volume
    // per turn.
    if (!controlModel)
    {
        const VolumeModelState& current = *link->getState();
        VolumeModelParams params = current.getModel().getParams();
        params.volumePerTurn = active.Control_VolumePerTurn_ul;
        controlModel = std::make_unique<VolumeModelState>(current.getType(), params, current.getStartPosition(),
                                                          current.getSide());
    }
    std::deque<BubbleSensorEvent>& events = controlChannel->processedEventsForControl();
    // Events that arrived before the rate was known have no control volume yet, so the whole list
    // is gone through, and the valid flag keeps finished ones from being computed again.
    for (BubbleSensorEvent& event : events)
    {
        if (event.mark.controlVolumeValid)
            continue;
        event.mark.controlVolume = std::fabs(controlModel->volumeAt(event.mark.MPPC));
        event.mark.controlVolumeValid = true;
    }
    if (active.State_Control_EventIdx_Captured < 0)
        active.State_Control_EventIdx_Captured = firstCaptured(events, active.EventMode, active.MaskingVolume_ul, true);
    const int index = active.State_Control_EventIdx_Captured;
    if (active.controlExecuted || index < 0 || index >= static_cast<int>(events.size()))
        return;
    const BubbleSensorEvent& event = events[static_cast<size_t>(index)];
    // An event at 30 ul with 20 ul from event to stop gives 50 ul, passed to the model as 50 for
    // transport from needle to valve and as -50 for the other way.
    const double distance = active.EventToStopVolumeDistance_ul + event.mark.controlVolume;
    const int target = controlModel->positionFor(distance * (active.transportNeedleToValve ? 1 : -1));
    if (link->moveControl != nullptr)
        link->moveControl->updateTarget(target);
    link->StopPositionSet = true;
    link->StopPosition = target;
    active.controlExecuted = true;
    active.inTime = link->moveControl != nullptr && link->moveControl->isApplied();

    CAVariant variant(VARIANT_OBJECT);
    variant["Type"] = "Event-Control";
    variant["Control_VolumePosition_ul"] = DefaultFloatText(event.mark.controlVolume);
    variant["Control_VolumePerTurn_ul"] = DefaultFloatText(active.Control_VolumePerTurn_ul);
    variant["Control_InTime"] = timingText(active.inTime);
    sendResult(variant, event.mark);
    TRACE_STREAM(bubbleSensorTrace(), 1, "BubbleSensor::ProcessEvents():");
    TRACE_STREAM(bubbleSensorTrace(), 1,
                 " Control: captured event-to-stop, Control_VolumePerTurn_ul=" << DefaultFloatText(active.Control_VolumePerTurn_ul));
    TRACE_STREAM(bubbleSensorTrace(), 1, "  timing: " << timingText(active.inTime));
    TRACE_STREAM(bubbleSensorTrace(), 2, "  event BSTPVMark.MPPC=" << event.mark.MPPC);
    TRACE_STREAM(bubbleSensorTrace(), 2, "  positionAbsFutureStop=" << target);
    TRACE_STREAM(bubbleSensorTrace(), 2, "  getActualPosReg=" << motorPosition());
}

// Sends an end once for each rise of the last ended run; later stamps with the same number are
// ignored. If the number jumps by several, only the newest is sent.
void BubbleSensor::endRuns(const RawDataTimeStamp& stamp)
{
    if (stamp.GetLastEndedRun() <= lastEndedRun)
        return;
    lastEndedRun = stamp.GetLastEndedRun();
    for (const std::unique_ptr<RawDataVariantSource>& source : eventSources)
        if (source)
            source->SendEnd(static_cast<int32_t>(lastEndedRun));
    if (resultSource)
        resultSource->SendEnd(static_cast<int32_t>(lastEndedRun));
}

// Sends nothing until registerRawData() has created the source. The point carries the mark's
// stamp, so an event is dated to its edge and not to the moment of detection.
void BubbleSensor::sendResult(const CAVariant& variant, const BSTPVMark& mark)
{
    if (resultSource)
        resultSource->SendPoint(variant, std::make_unique<RawDataTimeStamp>(mark.timeStamp));
}
