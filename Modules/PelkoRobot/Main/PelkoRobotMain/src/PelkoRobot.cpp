#include "PelkoRobot.h"

#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "AuxLedSwitchSig.h"
#include "BoardTemperature.h"
#include "CalibJobAutoCalibNotification.h"
#include "CalibJobNotification.h"
#include "BedControlNotificationSig.h"
#include "DeviceAutoCalib.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceBedControl.h"
#include "DeviceRobotCalibStore.h"
#include "DeviceRobotCalibration.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FPGADriver.h"
#include "FanHandler.h"
#include "FractionConfigFeedBack.h"
#include "InitSignal.h"
#include "LEDHandler.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "PelkoRobotStm.h"
#include "RawDataPointSignal.h"
#include "RawDataStartStopSignal.h"
#include "Rational.h"
#include "RobotGroupSignals.h"
#include "RobotMotorRegistry.h"
#include "RobotPowerMonitor.h"
#include "RobotSyntax.h"
#include "OSUtilSignal.h"
#include "TagActivationCmdSig.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TracePointFPGABase.h"
#include "TraceSignalProbe.h"

namespace
{
TraceScope rawDataScope("PelkoRobotRawData");
// Registered for the valve tests of the service; no line uses it.
TraceScope valveTestScope("PelkoRobotTestSOLE");

std::atomic<PelkoRobot*> robotInstance{nullptr};

constexpr double BOARD_TEMPERATURE = 24.71;

// The acquisition channels of the module, on the 5 ms base: the axes every 20 ms, the delay sensor every
// 25 ms and its fast value every 5 ms; each with room for 25 values (1 for the sensor's), a pool of 50
// signals, reported through the raw-data timer.
struct ChannelDefinition
{
    int32_t channel;
    uint32_t cycle;
    uint32_t intCapacity;
};
constexpr ChannelDefinition AXES_CHANNEL{1, 4, 25};
constexpr ChannelDefinition DELAY_SENSOR_CHANNEL{RobotPowerMonitor::DELAY_SENSOR_CHANNEL, 5, 1};
constexpr ChannelDefinition FAST_DELAY_SENSOR_CHANNEL{RobotPowerMonitor::FAST_DELAY_SENSOR_CHANNEL, 1, 1};
constexpr uint32_t CHANNEL_POOL = 50;

// A raw-data signal of the module.
struct RawDataDefinition
{
    uint16_t source;
    const char* name;
    const char* unit;
    Rational interval;
    Rational countsPerUnit;
};

const Rational AXES_INTERVAL(1, 50);
// Y counts run against the micrometres.
const Rational Y_COUNTS_PER_UM(-65536 / 16, 40000 / 16);

const RawDataDefinition axesRawData[] = {
    {4000, "Theta-Axis-Pos", "Grad", AXES_INTERVAL, Rational(100)},
    {4003, "Theta-Axis-Speed", "Grad/sec", AXES_INTERVAL, Rational(100)},
    {4006, "Theta-Axis-Current", "mA", AXES_INTERVAL, Rational(1)},
    {4009, "Theta-Axis-Temp", "deg", AXES_INTERVAL, Rational(100)},
    {4001, "Y-Axis-Pos", "um", AXES_INTERVAL, Y_COUNTS_PER_UM},
    {4004, "Y-Axis-Speed", "um/sec", AXES_INTERVAL, Y_COUNTS_PER_UM},
    {4007, "Y-Axis-Current", "mA", AXES_INTERVAL, Rational(1)},
    {4010, "Y-Axis-Temp", "deg", AXES_INTERVAL, Rational(100)},
};

const RawDataDefinition delaySensorRawData[] = {
    {RobotPowerMonitor::DELAY_SENSOR_SOURCE, "Delay Sensor", "1", Rational(1, 40), Rational(1)},
    {RobotPowerMonitor::FAST_DELAY_SENSOR_SOURCE, "Delay Sensor Fast", "1", Rational(5, 1000), Rational(1)},
};

// The trace-signal probe of the block as a raw-data source: 5 ms ticks in the FPGA's register window,
// signals from 5000, and two sets of five signals, every 5 ms and every 200 ms.
constexpr uint32_t PROBE_WINDOW = 0x40000000;
constexpr uint32_t PROBE_WINDOW_SIZE = 0x200000;
constexpr int32_t PROBE_FIRST_SIGNAL = 5000;

// The fraction valve's control register as a trace point.
constexpr uint32_t FRACTION_VALVE_REGISTER = 0x40020F20;
constexpr uint32_t FRACTION_VALVE_MASK = 255;

// The module's fan runs at 62 %; the robot's second fan stands.
constexpr uint8_t FAN0_DUTY = 62;
// The robot's second fan.
constexpr uint32_t FAN1_PWM_REGISTER = 0x40000066;
constexpr uint32_t FAN1_TACHO_REGISTER = 0x4000006A;

struct EventTrigger
{
    int32_t event;
    int32_t trigger;
    const char* trace;
};

const EventTrigger eventTriggers[] = {
    {128, 4, "PelkoRobot::eventSigHandler( IEV_PELKO_DISTRIBUTE_STARTUP_DONE_TRIGGER )"},
    {129, 93, "PelkoRobot::eventSigHandler( IEV_PELKO_DISTRIBUTE_RESET_CMD_TRIGGER )"},
    {134, 565, "PelkoRobot::eventSigHandler( IEV_PELKO_DISTRIBUTE_ROBOT_READY )"},
    {135, 564, "PelkoRobot::eventSigHandler( IEV_PELKO_DISTRIBUTE_ROBOT_NOT_READY )"},
};

// The drawers with a light and the LED of each (3 - drawer).
constexpr int32_t FIRST_LIT_DRAWER = 1;
constexpr int32_t LAST_LIT_DRAWER = 3;
constexpr int32_t DRAWER_LIGHT_WIDTH = 255;

void answer(TotabSignal* signal, int32_t code)
{
    signal->setAck(code == PelkoRobot::REPLY_OK ? 1 : 0);
    signal->setReplyCode(code);
    signal->ReturnToSender();
}
}  // namespace

TraceScope& PelkoRobot::traceScope()
{
    static TraceScope scope("PelkoRobot");
    return scope;
}

PelkoRobot* PelkoRobot::instance()
{
    return robotInstance.load();
}

PelkoRobot::PelkoRobot()
    : OpSeqDeviceProcess("PelkoRobot", true, PRIORITY),
      motorRegistry(&RobotMotorRegistry::instance()),
      bedConfigMgr(DeviceBedConfigMgr::getInstance()),
      calibration(DeviceRobotCalibration::getInstance()),
      autoCalib(DeviceAutoCalib::instance()),
      acquisition(nullptr),
      traceProbe(TraceSignalProbe::instance())
{
    robotInstance = this;
    motorRegistry->robotPresent = 1;
    acquisition = AcquisitionController::instance();
    addDevice(bedConfigMgr);
    addDevice(calibration);
    addDevice(autoCalib);
    addDevice(DeviceRobotCalibStore::instance());
    addDevice(DeviceBedControl::instance());
}

PelkoRobot::~PelkoRobot()
{
    // The thread ends before the devices and the monitor go: nothing of the module runs any more.
    (void)OSUtil::KillProcess(GetPid());
    powerMonitor.reset();
    TraceSignalProbe::destroyInstance();
    for (BedDevice* device : std::initializer_list<BedDevice*>{bedConfigMgr, calibration, autoCalib,
                                                              DeviceRobotCalibStore::instance(),
                                                              DeviceBedControl::instance()})
        device->leaveHost();
    motorRegistry->robotPresent = 0;
    robotInstance = nullptr;
}

void PelkoRobot::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        initPhase1(signal);
        break;
    case 2:
        initPhase2(signal);
        break;
    case 3:
        initPhase3();
        break;
    case 6:
        initPhase6();
        break;
    default:
        break;
    }
    OpSeqDeviceProcess::DefaultInitHandler(signal);
}

void PelkoRobot::initPhase1(InitSignal* signal)
{
    // The module's timers count in 100 ms steps.
    OSUtil::SetTimeBase(100);
    rawDataManagerPid = signal->getPid("RawDataManagerProcess");
    BoardTemperature::registerSource([] { return BOARD_TEMPERATURE; });
    fpga = FPGADriver::instance();
    powerMonitor = std::make_unique<RobotPowerMonitor>();
}

void PelkoRobot::initPhase2(InitSignal* signal)
{
    definePelkoRobotStm(signal->getPid("EventController"));
    defineAcquisition();
    registerRawData();
    traceProbe->configure(signal->getPid("RawDataManagerProcess"), signal->getPid("RawDataTimerProcess"), Rational(5),
                          PROBE_WINDOW, PROBE_WINDOW_SIZE, PROBE_FIRST_SIGNAL, 1);
    traceProbe->defineSignals(5, 5);
    traceProbe->defineSignals(5, 200);
    traceProbe->addTracePoint(
        new TracePointFPGA32("FracColValve", *fpga, FRACTION_VALVE_REGISTER, FRACTION_VALVE_MASK, 0, Rational(1)));
    FanHandler::addFpgaFan(1, FAN1_PWM_REGISTER, FAN1_TACHO_REGISTER, true);
    RobotSyntax::registerRobotSyntax();
    calibration->setupPhase2();
    autoCalib->setupPhase2();
    registerBedListings();
    registerBedSyntax();
}

void PelkoRobot::defineAcquisition()
{
    for (const ChannelDefinition& channel : {AXES_CHANNEL, DELAY_SENSOR_CHANNEL, FAST_DELAY_SENSOR_CHANNEL})
    {
        if (channel.channel != AXES_CHANNEL.channel)
            acquisition->attachToChannel(channel.channel, powerMonitor.get());
        acquisition->defineChannel(channel.channel, channel.cycle, 0, GetPid(), 0, channel.intCapacity, CHANNEL_POOL,
                                   true, 0);
    }
}

void PelkoRobot::registerRawData()
{
    for (const RawDataDefinition& data : axesRawData)
        acquisition->RegisterRawDataSignal(data.source, data.name, data.unit, data.interval, data.countsPerUnit, true);
    for (const RawDataDefinition& data : delaySensorRawData)
        acquisition->RegisterRawDataSignal(data.source, data.name, data.unit, data.interval, data.countsPerUnit, true);
}

void PelkoRobot::initPhase3()
{
    FanHandler::setDuty(0, FAN0_DUTY);
    FanHandler::setErrorDetection(1, false);
    FanHandler::setDuty(1, 0);
    fpga->SetRegister32(0x40020E14, 200);
    fpga->SetRegister32(0x40020E08, 0x7FFF);
    fpga->OrToRegister32(0x40020E04, 1);
    fpga->OrToRegister32(0x40020E0C, 1);
}

void PelkoRobot::initPhase6()
{
    OSUtil::SetTimer(STARTUP_DELAY_MS, STARTUP_TIMER, 1, nullptr);
}

void PelkoRobot::sigHandler(SigBase* signal)
{
    if (auto* channel = signalCast<AcquisitionChannelSignal>(signal))
        makeRawDataPoints(channel);
    else if (auto* tag = signalCast<TagActivationCmdSig>(signal))
        sigHandler(tag);
    else if (auto* startStop = signalCast<RawDataStartStopSignal>(signal))
        startStop->free();
    else if (auto* timer = signalCast<TimeOverSignal>(signal))
    {
        if (timer->getCookie() == STARTUP_TIMER)
            EventController::sendTrigger(TRIGGER_STARTUP_DELAY_DONE);
        timer->free();
    }
    else if (auto* notification = signalCast<BedControlNotificationSig>(signal))
        bedConfigMgr->handleNotification(notification);
    else if (auto* feedBack = signalCast<FractionConfigFeedBack>(signal))
        bedConfigMgr->sigHandler(feedBack);
    else if (auto* calibJob = signalCast<CalibJobNotification>(signal))
        calibration->handleCalibJobNotification(calibJob);
    else if (auto* autoCalibJob = signalCast<CalibJobAutoCalibNotification>(signal))
        autoCalib->addCalibJob(autoCalibJob);
    else if (auto* event = signalCast<EventSignal>(signal))
        eventSigHandler(event);
    else
        OpSeqDeviceProcess::sigHandler(signal);
}

void PelkoRobot::sigHandler(TotabSignal* signal)
{
    handleTotabSignal(signal);
}

void PelkoRobot::handleTotabSignal(TotabSignal* signal)
{
    TRACE_STREAM(traceScope(), 1, "PelkoRobot::handleTotabSignal(): " << signal->getInstruction());
    switch (signal->getToken())
    {
    case TOKEN_SOLE_SWITCH:
        answer(signal, switchValve(signal));
        return;
    case TOKEN_LIGHT_DRAWER:
        answer(signal, switchDrawerLight(signal));
        return;
    default:
        break;
    }
    TRACE_STREAM(traceScope(), 1, "PelkoRobot - unhandled Totab: " << signal->getInstruction());
    if (offerToDevices(signal))
        return;
    // Registered for the module, taken by no device of it (yet): refused, and the module goes on.
    TRACE_STREAM(traceScope(), 1, "PelkoRobot: no device takes " << signal->getInstruction());
    answer(signal, REPLY_NOT_HANDLED);
}

int32_t PelkoRobot::switchValve(TotabSignal*)
{
    return REPLY_NOT_HANDLED;
}

int32_t PelkoRobot::switchDrawerLight(TotabSignal* signal)
{
    const int32_t drawer = signal->getInt(0, 0);
    if (drawer < FIRST_LIT_DRAWER || drawer > LAST_LIT_DRAWER)
        return REPLY_BAD_PARAMETER;
    const int32_t state = signal->getInt(1, 0) != 0 ? AuxLedSwitchSig::STATE_ON : AuxLedSwitchSig::STATE_OFF;
    LEDHandler::switchAuxLed(LAST_LIT_DRAWER - drawer, state, DRAWER_LIGHT_WIDTH);
    return REPLY_OK;
}

void PelkoRobot::eventSigHandler(EventSignal* signal)
{
    for (const EventTrigger& entry : eventTriggers)
        if (entry.event == signal->getEventId())
        {
            sendRobotTrigger(entry.trigger);
            TRACE_STREAM(traceScope(), 1, entry.trace);
        }
    distributeEvent(signal);
}

void PelkoRobot::sigHandler(TagActivationCmdSig* signal)
{
    TRACE_STREAM(traceScope(), 1, "PelkoRobot::sigHandler(TagActivationCmdSig *)");
    if (DeviceBedControl::instance()->handleTagActivationCmdSig(signal))
        return;
    PANIC(("PelkoRobot::sigHandler(TagActivationCmdSig*): not found " + signal->getTagName()).c_str());
    signal->free();
}

void PelkoRobot::makeRawDataPoints(AcquisitionChannelSignal* signal)
{
    // The signal goes back to its channel's pool when collected: its channel and stamp are taken first.
    const int32_t channel = signal->getChannelId();
    const std::shared_ptr<const RawDataTimeStamp> stamp = signal->sharedTimeStamp();
    acquisition->collectChannelSignal(signal);
    if (!stamp)
    {
        TRACE_STREAM(rawDataScope, 1, "PelkoRobot: channel " << channel << " without time stamp, no points");
        return;
    }
    auto* points = new RawDataPointSignal();
    powerMonitor->addPoint(channel == AXES_CHANNEL.channel ? FAST_DELAY_SENSOR_CHANNEL.channel : channel, *points,
                           *stamp);
    OSUtil::Send(points, rawDataManagerPid);
}
