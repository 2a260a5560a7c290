#include "PelkoRobot.h"

#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "AuxLedSwitchSig.h"
#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "CalibJobAutoCalibNotification.h"
#include "CalibJobNotification.h"
#include "BedControlNotificationSig.h"
#include "DeviceAutoCalib.h"
#include "DeviceConcurrentTransport.h"
#include "DeviceConcurrentTransportAllocation.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceBedControl.h"
#include "DeviceRobotCalibStore.h"
#include "DeviceRobotCalibration.h"
#include "RobotAutoCalibTransportJobs.h"
#include "DeviceTransport.h"
#include "DeviceZAxis.h"
#include "DeInitSignal.h"
#include "DynamicMiscMain.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FPGADriver.h"
#include "FanHandler.h"
#include "FractionConfigFeedBack.h"
#include "InitSignal.h"
#include "InterruptController.h"
#include "LEDHandler.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "PelkoRobotStm.h"
#include "RawDataPointSignal.h"
#include "RawDataStartStopSignal.h"
#include "Rational.h"
#include "RobotGroupSignals.h"
#include "RobotMotorRegistry.h"
#include "RobotPowerMonitor.h"
#include "RobotSamplerSlots.h"
#include "RobotSyntax.h"
#include "SolenoidValveActionNotAborting.h"
#include "SolenoidValveDeviceNotAborting.h"
#include "SolenoidValveNotAborting.h"
#include "ThetaMotor.h"
#include "OSUtilSignal.h"
#include "TagActivationCmdSig.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TracePointFPGABase.h"
#include "TraceSignalProbe.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"

#include <cmath>
#include <iomanip>
#include <limits>

namespace
{
// Registered by name before main, so that the shell finds them from the start.
TraceScope& robotScope = PelkoRobot::traceScope();
TraceScope rawDataScope("PelkoRobotRawData");
// Registered for the valve tests of the service; no line uses it.
TraceScope valveTestScope("PelkoRobotTestSOLE");

// The instance as the interrupt handler sees it, and the handler's calls that may still use it: the
// handler counts itself in before it reads the instance, so that the destructor, which clears the
// instance first, knows when no call uses the module any more.
std::atomic<PelkoRobot*> robotInstance{nullptr};
std::atomic<int32_t> interruptCalls{0};

constexpr int32_t INTERRUPT_UNIT = 1;
constexpr uint32_t INTERRUPT_SOURCE = 18;
constexpr uint32_t INTERRUPT_REGISTER = 0x4000010C;
constexpr uint32_t INTERRUPT_PENDING_CLEAR = 0xDFFFFFFF;

int robotInterrupt()
{
    interruptCalls.fetch_add(1);
    if (PelkoRobot* robot = robotInstance.load())
        robot->sampleInterrupt();
    interruptCalls.fetch_sub(1);
    return 1;
}

// The valve blocks of the module, in the order they are made: the valve device's index, the valve
// count, the control register (A, B and C follow it), divisor and scale, and the two drive values.
struct ValveBlock
{
    uint32_t device;
    uint8_t valves;
    uint32_t controlRegister;
    uint16_t divisor;
    uint16_t scale;
    int32_t driveA;
    int32_t driveB;
};

constexpr uint32_t VALVE_DEVICES = 4;
constexpr ValveBlock valveBlocks[] = {
    {1, 2, 0x40020F20, 50, 825, 65000, 16873},
    {2, 6, 0x40020F30, 50, 825, 65000, 16873},
    {0, 2, 0x40020F10, 50, 825, 65000, 16873},
    {3, 3, 0x40020E18, 20, 825, 26100, 1166},
};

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

// The axes: their numbers, names and register blocks, and the unit of their distance counters.
struct AxisDefinition
{
    int32_t axis;
    const char* name;
    uint32_t motorRegisters;
    uint32_t controllerRegisters;
    int32_t distanceUnit;
};
constexpr AxisDefinition THETA_AXIS{2, "THETA", 0x40000500, 0x40000190, 360};
constexpr AxisDefinition Y_AXIS{1, "YAXIS", 0x40000400, 0x40000150, 1000000};
constexpr AxisDefinition Z_AXIS{0, "ZAXIS", 0x40000300, 0x40000110, 1000000};
// The axes sample every 20 ms.
constexpr double AXES_PERIOD_MS = 20.0;
constexpr double AXES_PERIOD_S = AXES_PERIOD_MS / 1000.0;
// The motor tags are EEPROM tags on channel 2, their contents read into the drives' registers.
constexpr int32_t MOTOR_TAG_CHANNEL = 2;
constexpr int32_t MOTOR_TAG_ACTIVATION = 0;

// The Z axis's raw data and the channel kind of its points.
constexpr uint16_t Z_POS_SOURCE = 4002;
constexpr uint16_t Z_SPEED_SOURCE = 4005;
constexpr uint16_t Z_CURRENT_SOURCE = 4008;
constexpr uint16_t Z_TEMP_SOURCE = 4011;
constexpr int32_t Z_RAW_DATA_CHANNEL = 2;

// The combined ramp of the Y and theta axes: its registers and its tick.
constexpr BLDCCombinedRampMoveOpSeqDev::Registers RAMP_REGISTERS{0x40000600, 0x40000604, 0x40000608, 0x4000060C,
                                                                 0x40000610};
constexpr double RAMP_TICK_S = 0.00005;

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
      transport(&DeviceTransport::instance()),
      zAxisDevice(&DeviceZAxis::instance()),
      bedConfigMgr(DeviceBedConfigMgr::getInstance()),
      calibration(DeviceRobotCalibration::getInstance()),
      autoCalib(DeviceAutoCalib::getInstance()),
      acquisition(nullptr),
      traceProbe(TraceSignalProbe::instance())
{
    robotInstance = this;
    RobotAutoCalibTransportJobs::install();
    motorRegistry->robotPresent = 1;
    acquisition = AcquisitionController::instance();
    addDevice(&DeviceConcurrentTransport::instance());
    addDevice(&DeviceConcurrentTransportAllocation::instance());
    addDevice(transport);
    motorRegistry->zAxisDevice = zAxisDevice;
    addDevice(zAxisDevice);
    rampMoveDevice = std::make_unique<BLDCCombinedRampMoveOpSeqDev>(RAMP_REGISTERS, RAMP_TICK_S);
    motorRegistry->rampMoveDevice = rampMoveDevice.get();
    addDevice(rampMoveDevice.get());
    addDevice(bedConfigMgr);
    addDevice(calibration);
    addDevice(autoCalib);
    addDevice(DeviceRobotCalibStore::instance());
    addDevice(DeviceBedControl::instance());
    valveDevice = std::make_unique<SolenoidValveDeviceNotAborting>(VALVE_DEVICES);
    for (const ValveBlock& block : valveBlocks)
    {
        auto* valves = new SolenoidValveNotAborting(block.valves, block.controlRegister, block.divisor, block.scale);
        valves->setRegisterA(block.controlRegister + 4);
        valves->setRegisterB(block.controlRegister + 8);
        valves->setRegisterC(block.controlRegister + 12);
        valves->writeRegisterA(block.driveA);
        valves->writeRegisterB(block.driveB);
        valveDevice->setValve(block.device, valves);
    }
    valveDevice->start();
}

PelkoRobot::~PelkoRobot()
{
    // The interrupt of the FPGA's step comes on every pass: no call may use the module once it goes.
    robotInstance = nullptr;
    removeInterruptHandler();
    // The thread ends before the devices and the monitor go: nothing of the module runs any more.
    (void)OSUtil::KillProcess(GetPid());
    valveDevice.reset();
    powerMonitor.reset();
    // The devices that outlive the module forget it and its motors.
    zAxisDevice->motor = nullptr;
    motorRegistry->setMotors(nullptr, nullptr, nullptr);
    motorRegistry->zAxisDevice = nullptr;
    motorRegistry->rampMoveDevice = nullptr;
    yMotor.reset();
    thetaMotor.reset();
    zMotor.reset();
    rampMoveDevice.reset();
    TraceSignalProbe::destroyInstance();
    for (BedDevice* device : std::initializer_list<BedDevice*>{bedConfigMgr, calibration, autoCalib,
                                                              DeviceRobotCalibStore::instance(),
                                                              DeviceBedControl::instance()})
        device->leaveHost();
    for (OpSeqDeviceGeneric* device : std::initializer_list<OpSeqDeviceGeneric*>{
             &DeviceConcurrentTransport::instance(), &DeviceConcurrentTransportAllocation::instance(), transport,
             zAxisDevice})
        device->clearHostPid();
    motorRegistry->robotPresent = 0;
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
    case 4:
        initPhase4();
        break;
    case 5:
        initPhase5(signal);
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
    // The module's board temperature, 24.71 degrees: one registration for the program, which a robot of a
    // restarted core, or a module core that came first, has made already.
    DynamicMiscMain::registerModuleBoardTemperature();
    fpga = FPGADriver::instance();
    createMotors();
    powerMonitor = std::make_unique<RobotPowerMonitor>();
}

void PelkoRobot::createMotors()
{
    thetaMotor = std::make_unique<ThetaMotor>(THETA_AXIS.axis, THETA_AXIS.name, THETA_AXIS.motorRegisters,
                                              THETA_AXIS.controllerRegisters, GetPid(), AXES_PERIOD_MS);
    yMotor = std::make_unique<YAxisMotor>(Y_AXIS.axis, Y_AXIS.name, Y_AXIS.motorRegisters, Y_AXIS.controllerRegisters,
                                          GetPid(), AXES_PERIOD_MS);
    zMotor = std::make_unique<ZAxisMotor>(Z_AXIS.axis, Z_AXIS.name, Z_AXIS.motorRegisters, Z_AXIS.controllerRegisters,
                                          GetPid(), AXES_PERIOD_MS);
    const int32_t units[] = {THETA_AXIS.distanceUnit, Y_AXIS.distanceUnit, Z_AXIS.distanceUnit};
    int index = 0;
    for (BLDCMotorOpSeqDev* motor : motors())
    {
        // The devices keep the axes in their travel: the drives' own limits are open.
        motor->getDrive().writePositionLimits(std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max());
        motor->setupTotalDistanceDiagCounter(units[index++]);
        addDevice(motor);
    }
    zAxisDevice->setMotor(*zMotor);
    motorRegistry->setMotors(yMotor.get(), thetaMotor.get(), zMotor.get());
}

std::array<BLDCMotorOpSeqDev*, 3> PelkoRobot::motors() const
{
    return {thetaMotor.get(), yMotor.get(), zMotor.get()};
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
    calibration->registerLists();
    autoCalib->registerList();
    registerBedSyntax();
}

void PelkoRobot::defineAcquisition()
{
    acquisition->attachToChannel(AXES_CHANNEL.channel, thetaMotor.get());
    acquisition->attachToChannel(AXES_CHANNEL.channel, yMotor.get());
    // The Z axis samples on a channel of its own.
    zAxisDevice->configureAcquisition(*acquisition, true);
    acquisition->attachToChannel(AXES_CHANNEL.channel, rampMoveDevice.get());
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
    zAxisDevice->registerRawData(*acquisition, Z_POS_SOURCE, Z_SPEED_SOURCE, Z_CURRENT_SOURCE, Z_TEMP_SOURCE);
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
    for (BLDCMotorOpSeqDev* motor : motors())
        motor->registerTagWithHandler(MOTOR_TAG_CHANNEL, MOTOR_TAG_ACTIVATION);
}

void PelkoRobot::initPhase4()
{
    interruptInstalled = InterruptController::installHandler(INTERRUPT_UNIT, &robotInterrupt, INTERRUPT_SOURCE) != 0;
    fpga->SetRegister32(INTERRUPT_REGISTER, 0x80000000);
}

void PelkoRobot::removeInterruptHandler()
{
    if (interruptInstalled.exchange(false))
        InterruptController::removeHandler(INTERRUPT_UNIT, INTERRUPT_SOURCE);
    while (interruptCalls.load() != 0)
        OSUtil::Delay(1);
}

void PelkoRobot::DefaultDeInitHandler(DeInitSignal* signal)
{
    // The block's acquisition controller goes in a later phase: the FPGA's step, which goes on, must not
    // sample it any more.
    if (signal->getPhase() == 1)
        removeInterruptHandler();
    OpSeqDeviceProcess::DefaultDeInitHandler(signal);
}

void PelkoRobot::sampleInterrupt()
{
    acquisition->tick(-1);
    fpga->AndToRegister32(INTERRUPT_REGISTER, INTERRUPT_PENDING_CLEAR);
    traceProbe->sample();
    sampleSamplerSlots();
}

void PelkoRobot::initPhase5(InitSignal* signal)
{
    const int32_t tagHandlerPid = signal->getPid("TagHandler");
    for (BLDCMotorOpSeqDev* motor : motors())
        motor->registerTag(1, tagHandlerPid);
}

void PelkoRobot::initPhase6()
{
    OSUtil::SetTimer(STARTUP_DELAY_MS, STARTUP_TIMER, 1, nullptr);
}

int PelkoRobot::route(SigBase* signal)
{
    // The axes' devices name themselves the consumers of their channels' signals, which would take the
    // signals past the module: the module collects them itself, every client of the channel included,
    // and makes their points.
    if (signalCast<AcquisitionChannelSignal>(signal) != nullptr)
        return dispatchSignal(signal);
    return OpSeqDeviceProcess::route(signal);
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
        bedConfigMgr->onBedControlNotification(notification);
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

int32_t PelkoRobot::switchValve(TotabSignal* signal)
{
    const int32_t valve = signal->getInt(0, 0);
    if (valve < 0 || valve >= static_cast<int32_t>(VALVE_DEVICES))
        return REPLY_BAD_PARAMETER;
    const int32_t job = signal->getInt(2, 0) != 0 ? SolenoidValveActionNotAborting::JOB_OPEN
                                                  : SolenoidValveActionNotAborting::JOB_CLOSE;
    // The action goes to the valve device's process; the command does not wait for the valve.
    (new SolenoidValveActionNotAborting(valve, job, static_cast<uint8_t>(signal->getInt(1, 0))))->execute();
    return REPLY_OK;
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
    // The answer of the tag handler to an activation of a motor's tag: the motor's tag events follow.
    for (BLDCMotorOpSeqDev* motor : {static_cast<BLDCMotorOpSeqDev*>(yMotor.get()),
                                     static_cast<BLDCMotorOpSeqDev*>(thetaMotor.get()),
                                     static_cast<BLDCMotorOpSeqDev*>(zMotor.get())})
        if (motor != nullptr && motor->getTag().getTagName() == signal->getTagName())
        {
            TRACE_STREAM(traceScope(), 1,
                         "PelkoRobot: tag " << signal->getTagName() << " of " << motor->getName()
                                            << ", result " << signal->getResult());
            signal->free();
            return;
        }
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
    if (channel == AXES_CHANNEL.channel)
    {
        addAxesPoints(*points, *stamp);
        powerMonitor->addPoint(FAST_DELAY_SENSOR_CHANNEL.channel, *points, *stamp);
    }
    else if (channel == Z_RAW_DATA_CHANNEL)
        zAxisDevice->provideRawData(*points, *stamp, channel);
    else
        powerMonitor->addPoint(channel, *points, *stamp);
    OSUtil::Send(points, rawDataManagerPid);
}

void PelkoRobot::addAxesPoints(RawDataPointSignal& points, const RawDataTimeStamp& stamp)
{
    const int32_t thetaCounts = thetaMotor->getActualPosition();
    const double degrees = thetaMotor->countsToPosition(thetaCounts);
    const double previousDegrees = thetaMotor->countsToPosition(thetaMotor->getPreviousActualPosition());
    TRACE_STREAM(rawDataScope, 1,
                 "T-Angle pos: " << thetaCounts << " -> " << std::fixed << std::setprecision(2) << degrees << "deg");
    points.AddInt32Point(4000, stamp, static_cast<int32_t>(std::trunc(degrees * 100 + 0.5)));
    points.AddInt32Point(4003, stamp,
                         static_cast<int32_t>(std::trunc((degrees - previousDegrees) / AXES_PERIOD_S * 100 + 0.5)));
    points.AddInt32Point(4006, stamp, thetaMotor->getDrive().getMotorCurrent_mA());
    points.AddInt32Point(4009, stamp, static_cast<int32_t>(std::trunc(thetaMotor->getMotorTemperature() * 100)));

    const int32_t yCounts = yMotor->getActualPosition();
    TRACE_STREAM(rawDataScope, 1, "Y-Axis pos : " << yCounts << " -> " << yMotor->countsToPosition(yCounts) << "um");
    points.AddInt32Point(4001, stamp, yCounts);
    points.AddInt32Point(4004, stamp,
                         static_cast<int32_t>(std::trunc((yCounts - yMotor->getPreviousActualPosition()) / AXES_PERIOD_S)));
    points.AddInt32Point(4007, stamp, yMotor->getDrive().getMotorCurrent_mA());
    points.AddInt32Point(4010, stamp, static_cast<int32_t>(std::trunc(yMotor->getMotorTemperature() * 100)));
}
